// The ball's spin, move, bounce tests, new speed and layer preset, as pure steps on the scene state.
#pragma once

#include "scene/scene_layout.h"
#include "window/scene_state.h"

// The preset of layer `korvel` (0 front .. 3 behind the rocks) from kLayerPresets; raises
// std::out_of_range otherwise.
const LayerPreset& LayerPresetOf(Integer korvel);

// The pixels per pass for a random r in [0, 1): (r + 0.3) x 9 in double, rounded half to even; 3 to 12.
Byte BallStepFor(Single r);

// Timer A's interval for a ball step: a faster ball spins faster (90 ms for 3 down to 0 for 12).
Variant SpinIntervalFor(Byte ballStep);

// One frame of spin in the current direction, wrapping 14 -> 0 (remembered as a forward wrap) or
// 0 -> 14 (a backward wrap); consumes timer A's firing.
void SpinBall(SceneState& scene);

// Moves the ball's corner by `ballStep` on each axis along its diagonal.
void MoveBall(SceneState& scene, Byte ballStep);

// Turns the ball inwards on each axis where it lies beyond a limit (strictly: -5 on the left and
// top, the given limits on the right and bottom), requesting a change of direction for each turn.
// The position is not clamped.
void TestBounces(SceneState& scene, Variant rightLimit, Variant bottomLimit);
