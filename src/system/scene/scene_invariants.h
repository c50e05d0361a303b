// A check of everything that must hold in the scene state between any two steps of the system.
#pragma once

#include <string>

class Korvel_Order;

// Every broken invariant of `order`'s scene, one line each, or an empty string when all hold.
// Meant for a window object once start-up has set its initial values (the splash included).
std::string BrokenInvariants(const Korvel_Order& order);
