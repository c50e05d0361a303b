// The run: start-up, the main loop and, through the window object, the one way out.
#pragma once

#include "window/scene_state.h"

class Korvel_Order;

// The whole run: InitializeDirectX, LoadSurfaces, a first frame, then the main loop. It never
// returns normally; every run ends through RestoreWindowsGUI.
void Load(Korvel_Order& order);

// Takes the display and sets the scene's start values, then shows the splash; the background
// takes the splash picture's place afterwards. Trapped.
void InitializeDirectX(Korvel_Order& order);

// Until LoopUntilWeDrop is cleared: the timers, one step of the scene and one frame.
void RunMainLoop(Korvel_Order& order);

// The display take-over of InitializeDirectX: the device, exclusive full-screen on the virtual screen,
// and the flipping chain of a primary surface with one back buffer.
void TakeDisplay(Korvel_Order& order);

// The values start-up gives the scene before the splash.
void SetStartValues(SceneState& state);
