// One step of the scene: spin, the babe's step, move, bounce tests and the change of direction.
#include "behaviour/ball_motion.h"
#include "behaviour/behaviour.h"
#include "window/korvel_order.h"

void UpdateScene(Korvel_Order& order) {
  UpdateSceneMemory& memory = order.updateMemory;

  if (order.AdvanceA == kTrue) SpinBall(order);
  // The babe step may run the whole kick sequence, which sets the ball's values itself.
  if (order.AdvanceB == kTrue) BabeStep(order);
  MoveBall(order, memory.BallStep);
  TestBounces(order, memory.RightLimit, memory.BottomLimit);

  if (order.ChangeDirection == kTrue) {
    order.ChangeDirection = kFalse;
    order.platform.random.Randomize();
    const Single r = order.platform.random.Rnd();
    memory.BallStep = BallStepFor(r);
    order.VarySpeedA = SpinIntervalFor(memory.BallStep);
    // The spin turns back against its last wrap; until the first wrap it stays forwards.
    order.SpinState[0] = order.SpinState[1];
    const LayerPreset& preset = LayerPresetOf(order.Korvel);
    order.BallSize = preset.ballSize;
    memory.RightLimit = preset.rightLimit;
    memory.BottomLimit = preset.bottomLimit;
  }
}
