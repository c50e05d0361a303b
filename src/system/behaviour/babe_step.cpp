// The babe's step: tracking with the kick, the front-layer routine and the reaction to a click.
#include "behaviour/babe_rules.h"
#include "behaviour/ball_motion.h"
#include "behaviour/behaviour.h"
#include "behaviour/kick_poses.h"
#include "scene/scene.h"
#include "window/korvel_order.h"

namespace {

constexpr Integer kFrontTopFrame = 10;
constexpr Integer kFirstReactionFrame = 19;
constexpr Integer kLastReactionFrame = 22;
constexpr Integer kFrameAfterReaction = 2;
constexpr Integer kReactionStartSpeedB = 100;
constexpr Integer kReactionSpeedBStep = 10;


void KickSequence(Korvel_Order& order) {
  // Busy for the whole kick: the hotspot refuses everything while the poses are held.
  order.ClickState[2] = kTrue;
  for (const KickPose& pose : kKickPoses) {
    order.aFrame = pose.aFrame;
    order.bFrame = pose.bFrame;
    if (pose.varySpeedA) order.VarySpeedA = *pose.varySpeedA;
    if (pose.ballSize) order.BallSize = *pose.ballSize;
    order.aTop += pose.topChange;
    order.aLeft += pose.leftChange;
    HoldPose(order, order.platform.clock, [&order] { RenderFrame(order); });
  }

  order.zUp = kFalse;
  order.zDown = kTrue;
  order.zRight = kTrue;
  order.zLeft = kFalse;
  order.SpinState[0] = kFalse;
  order.updateMemory.BallStep = kKickEndBallStep;
  order.updateMemory.RightLimit = kKickEndRightLimit;
  order.updateMemory.BottomLimit = kKickEndBottomLimit;
  order.Korvel = kKickEndLayer;
  order.ClickState[2] = kFalse;
  // The badge shows the new layer; its counts go on from where they were.
  order.LayerBadge[0] = kTrue;
}

}  // namespace

void BabeStep(Korvel_Order& order) {
  order.AdvanceB = kFalse;

  // Tracking mode. The kick test reads the frame of her previous step, before the table changes it.
  if (order.Fidget == kTrue && order.Korvel != 0) {
    if (KickTestHolds(order.bFrame, order.aLeft, order.aTop, order.Korvel)) KickSequence(order);
    if (const auto frame = TrackingFrameFor(order.aLeft)) order.bFrame = *frame;
  }

  // Front-layer routine: up to frame 10 and back to 0, then the ball goes back behind her.
  if (order.Fidget == kTrue && order.Korvel == 0) {
    std::array<Integer, 2>& rewind = order.updateMemory.RewindFlag;
    if (rewind[0] == kFalse) {
      ++order.bFrame;
      if (order.bFrame > kFrontTopFrame) {
        order.bFrame = kFrontTopFrame;
        rewind[0] = kTrue;
      }
    } else {
      --order.bFrame;
      if (order.bFrame < 0) {
        order.bFrame = 0;
        rewind[0] = kFalse;
        // The layer-1 values, without a change of direction: speed, direction and spin stay.
        order.Korvel = 1;
        const LayerPreset& preset = LayerPresetOf(order.Korvel);
        order.BallSize = preset.ballSize;
        order.updateMemory.RightLimit = preset.rightLimit;
        order.updateMemory.BottomLimit = preset.bottomLimit;
      }
    }
  }

  // Reaction sequence: frames 19 to 22, each step shorter, then frame 2 and back to her routine.
  if (order.Fidget == kFalse) {
    if (order.Cycle == kTrue) {
      order.ClickState[2] = kTrue;
      order.bFrame = kFirstReactionFrame;
      order.Cycle = kFalse;
      order.VarySpeedB = kReactionStartSpeedB;
    } else {
      ++order.bFrame;
      order.VarySpeedB = static_cast<Integer>(order.VarySpeedB - kReactionSpeedBStep);
      if (order.bFrame > kLastReactionFrame) {
        order.bFrame = kFrameAfterReaction;
        order.Fidget = kTrue;
        order.Cycle = kTrue;
        order.ClickState[0] = kFalse;
        order.ClickState[2] = kFalse;
      }
    }
  }
}
