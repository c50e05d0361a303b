// The babe's step: tracking with the kick, the front-layer routine and the reaction to a click.
#include "behaviour/babe_rules.h"
#include "behaviour/kick_poses.h"
#include "shell/korvel_order.h"

namespace {

constexpr Integer kFrontTopFrame = 10;
constexpr Integer kFirstReactionFrame = 19;
constexpr Integer kLastReactionFrame = 22;
constexpr Integer kFrameAfterReaction = 2;
constexpr Integer kReactionStartSpeedB = 100;
constexpr Integer kReactionSpeedBStep = 10;

}  // namespace

void Korvel_Order::BabeStep() {
  AdvanceB = kFalse;

  // Tracking mode. The kick test reads the frame of her previous step, before the table changes it.
  if (Fidget == kTrue && Korvel != 0) {
    if (KickTestHolds(bFrame, aLeft, aTop, Korvel)) KickSequence();
    if (const auto frame = TrackingFrameFor(aLeft)) bFrame = *frame;
  }

  // Front-layer routine: up to frame 10 and back to 0, then the ball goes back behind her.
  if (Fidget == kTrue && Korvel == 0) {
    std::array<Integer, 2>& rewind = updateMemory.RewindFlag;
    if (rewind[0] == kFalse) {
      ++bFrame;
      if (bFrame > kFrontTopFrame) {
        bFrame = kFrontTopFrame;
        rewind[0] = kTrue;
      }
    } else {
      --bFrame;
      if (bFrame < 0) {
        bFrame = 0;
        rewind[0] = kFalse;
        // The layer-1 values, without a change of direction: speed, direction and spin stay.
        Korvel = 1;
        BallSize = 0.75f;
        updateMemory.RightLimit = 570;
        updateMemory.BottomLimit = 400;
      }
    }
  }

  // Reaction sequence: frames 19 to 22, each step shorter, then frame 2 and back to her routine.
  if (Fidget == kFalse) {
    if (Cycle == kTrue) {
      ClickState[2] = kTrue;
      bFrame = kFirstReactionFrame;
      Cycle = kFalse;
      VarySpeedB = kReactionStartSpeedB;
    } else {
      ++bFrame;
      VarySpeedB = static_cast<Integer>(VarySpeedB - kReactionSpeedBStep);
      if (bFrame > kLastReactionFrame) {
        bFrame = kFrameAfterReaction;
        Fidget = kTrue;
        Cycle = kTrue;
        ClickState[0] = kFalse;
        ClickState[2] = kFalse;
      }
    }
  }
}

void Korvel_Order::KickSequence() {
  // Busy for the whole kick: the hotspot refuses everything while the poses are held.
  ClickState[2] = kTrue;
  for (const KickPose& pose : kKickPoses) {
    aFrame = pose.aFrame;
    bFrame = pose.bFrame;
    if (pose.varySpeedA) VarySpeedA = *pose.varySpeedA;
    if (pose.ballSize) BallSize = *pose.ballSize;
    aTop += pose.topChange;
    aLeft += pose.leftChange;
    HoldPose();
  }

  zUp = kFalse;
  zDown = kTrue;
  zRight = kTrue;
  zLeft = kFalse;
  SpinState[0] = kFalse;
  updateMemory.BallStep = kKickEndBallStep;
  updateMemory.RightLimit = kKickEndRightLimit;
  updateMemory.BottomLimit = kKickEndBottomLimit;
  Korvel = kKickEndLayer;
  ClickState[2] = kFalse;
  // The badge shows the new layer; its counts go on from where they were.
  LayerBadge[0] = kTrue;
}
