// The scene's procedure: the composition of one frame.
#pragma once

class Korvel_Order;

// Draws one frame: the five sprites in the order Korvel chooses, the texts and the blinking badge;
// flips it, clears the back buffer and processes the window's pending messages. Trapped.
void RenderFrame(Korvel_Order& order);
