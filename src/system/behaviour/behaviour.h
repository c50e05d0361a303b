// The behaviour's procedures: the two polled timers, the pose hold and one step of the scene.
#pragma once

#include <functional>

#include "platform/services.h"
#include "window/scene_state.h"

class Korvel_Order;

// Raises AdvanceA and AdvanceB for the timers whose interval (VarySpeedA, VarySpeedB) has strictly
// passed since their marks, renewing each firing timer's mark with a fresh reading of `clock`.
void CheckTimers(SceneState& state, platform::TickClock& clock);

// Holds the kick's current pose: draws frames with `renderFrame` until timer A fires, at least
// one, including the frame of the pass in which it fires. A firing left over from before does
// not count.
void HoldPose(SceneState& state, platform::TickClock& clock, const std::function<void()>& renderFrame);

// One step of the scene: the spin, the babe's step (which may run her whole kick, holding its poses
// on the screen), the move, the bounce tests and a requested change of direction.
void UpdateScene(Korvel_Order& order);

// The babe's step of UpdateScene: tracking with the kick, the front-layer routine and the reaction
// to a click.
void BabeStep(Korvel_Order& order);
