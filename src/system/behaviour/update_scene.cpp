// One step of the scene: spin, the babe's step, move, bounce tests and the change of direction.
#include "behaviour/ball_motion.h"
#include "shell/korvel_order.h"

void Korvel_Order::UpdateScene() {
  UpdateSceneMemory& memory = updateMemory;

  if (AdvanceA == kTrue) SpinBall(*this);
  // The babe step may run the whole kick sequence, which sets the ball's values itself.
  if (AdvanceB == kTrue) BabeStep();
  MoveBall(*this, memory.BallStep);
  TestBounces(*this, memory.RightLimit, memory.BottomLimit);

  if (ChangeDirection == kTrue) {
    ChangeDirection = kFalse;
    platform.random.Randomize();
    const Single r = platform.random.Rnd();
    memory.BallStep = BallStepFor(r);
    VarySpeedA = SpinIntervalFor(memory.BallStep);
    // The spin turns back against its last wrap; until the first wrap it stays forwards.
    SpinState[0] = SpinState[1];
    const LayerPreset& preset = LayerPresetOf(Korvel);
    BallSize = preset.ballSize;
    memory.RightLimit = preset.rightLimit;
    memory.BottomLimit = preset.bottomLimit;
  }
}
