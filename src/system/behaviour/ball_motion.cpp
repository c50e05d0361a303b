// The pure steps of the ball's motion.
#include "behaviour/ball_motion.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

constexpr Integer kLastBallFrame = kBallFrames - 1;

}  // namespace

const LayerPreset& LayerPresetOf(Integer korvel) {
  if (korvel < 0 || static_cast<std::size_t>(korvel) >= kLayerPresets.size()) {
    throw std::out_of_range("no layer preset for Korvel = " + std::to_string(korvel));
  }
  return kLayerPresets[static_cast<std::size_t>(korvel)];
}

Byte BallStepFor(Single r) {
  // The single r is widened before the sum, so the sum and product are those of double precision.
  const double product = (static_cast<double>(r) + 0.3) * 9.0;
  return static_cast<Byte>(RoundHalfEven(product));
}

Variant SpinIntervalFor(Byte ballStep) { return 120 - 10 * static_cast<Variant>(ballStep); }

void SpinBall(SceneState& scene) {
  if (scene.SpinState[0] == kFalse) {
    ++scene.aFrame;
    scene.AdvanceA = kFalse;
    if (scene.aFrame > kLastBallFrame) {
      scene.aFrame = 0;
      scene.SpinState[1] = kTrue;
    }
  } else {
    --scene.aFrame;
    scene.AdvanceA = kFalse;
    if (scene.aFrame < 0) {
      scene.aFrame = kLastBallFrame;
      scene.SpinState[1] = kFalse;
    }
  }
}

void MoveBall(SceneState& scene, Byte ballStep) {
  if (scene.zUp == kTrue) scene.aTop -= ballStep;
  if (scene.zDown == kTrue) scene.aTop += ballStep;
  if (scene.zLeft == kTrue) scene.aLeft -= ballStep;
  if (scene.zRight == kTrue) scene.aLeft += ballStep;
}

void TestBounces(SceneState& scene, Variant rightLimit, Variant bottomLimit) {
  // Four independent tests: in a corner both axes turn in the same pass.
  if (scene.aLeft < kNearEdgeLimit) {
    scene.zLeft = kFalse;
    scene.zRight = kTrue;
    scene.ChangeDirection = kTrue;
  }
  if (scene.aLeft > rightLimit) {
    scene.zLeft = kTrue;
    scene.zRight = kFalse;
    scene.ChangeDirection = kTrue;
  }
  if (scene.aTop < kNearEdgeLimit) {
    scene.zUp = kFalse;
    scene.zDown = kTrue;
    scene.ChangeDirection = kTrue;
  }
  if (scene.aTop > bottomLimit) {
    scene.zUp = kTrue;
    scene.zDown = kFalse;
    scene.ChangeDirection = kTrue;
  }
}
