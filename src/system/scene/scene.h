// The scene's procedures: the splash screen and the composition of one frame.
#pragma once

class Korvel_Order;

// Shows the splash picture and its texts for 2000 frames, processing no input. Trapped.
void ShowSplash(Korvel_Order& order);

// Draws one frame: the five sprites in the order Korvel chooses, the texts and the blinking badge;
// flips it, clears the back buffer and processes the window's pending messages. Trapped.
void RenderFrame(Korvel_Order& order);
