// The pose table: 0 to 6 follow the ball from left to right, 7 to 10 turn to the front and wave,
// 11 to 18 are the kick, 19 to 22 the surprised laugh after a click.
#include "babe_pose.h"

namespace art {
namespace {

// Standing legs, a little apart, the weight on the picture-left leg.
constexpr LimbPose kLeftStand{-5, -2};
constexpr LimbPose kRightStand{6, 3};
// A hand on the hip, elbow out.
constexpr LimbPose kLeftHandOnHip{-32, 48};
constexpr LimbPose kRightHandOnHip{32, -48};

BabePose Tracking(int step) {
  // step 0 to 6: the ball from far left to far right.
  const double t = -1.0 + step / 3.0;
  BabePose pose;
  pose.headTurn = t;
  pose.gazeX = t;
  pose.gazeY = -0.2;
  pose.headTilt = -3.0 * t;
  pose.lean = 2.0 * t;
  pose.shiftX = 2.5 * t;
  pose.bodyTurn = 0.8 * t;
  pose.leftArm = {-10.0 + 5.0 * t, -4.0 + 8.0 * t};
  pose.rightArm = kRightHandOnHip;
  pose.leftLeg = {kLeftStand.upper + 1.5 * t, kLeftStand.lower + 1.0 * t};
  pose.rightLeg = {kRightStand.upper + 1.5 * t, kRightStand.lower + 1.0 * t};
  pose.hairSwing = -14.0 * t;
  return pose;
}

BabePose Waving(int step) {
  // step 1 to 4: from looking right back to the front, the right arm rising to a wave.
  BabePose pose = Tracking(6);
  const double turns[] = {1.0, 0.7, 0.4, 0.15, 0.0};
  pose.headTurn = turns[step];
  pose.gazeX = turns[step] * 0.8;
  pose.gazeY = 0.1 * step;
  pose.headTilt = 2.0 * step;
  pose.lean = 2.0 - 1.0 * step;
  pose.shiftX = 2.5 - 0.8 * step;
  pose.bodyTurn = 0.8 * turns[step];
  const LimbPose arms[] = {kRightHandOnHip, {45, 10}, {78, 95}, {112, 152}, {140, 196}};
  pose.rightArm = arms[step];
  pose.leftArm = {-10.0 - 3.0 * step, -6.0 + 10.0 * step};
  pose.hairSwing = -14.0 + 5.0 * step;
  pose.expression = step >= 3 ? Expression::kGrin : Expression::kSmile;
  return pose;
}

BabePose Kick(int step) {
  // step 0 to 7: frames 11 to 18, the right leg swinging up to the strike at frame 14 and through.
  const LimbPose legs[] = {{12, -25}, {30, 8}, {62, 52}, {98, 106}, {124, 138}, {96, 92}, {56, 38}, {22, 10}};
  const double leans[] = {-2, -4, -6, -8, -9, -8, -5, -2};
  // The free arm rises for balance, bent so that it stays inside the picture.
  const LimbPose leftArms[] = {{-35, -15}, {-60, 20}, {-115, 160}, {-148, -168}, {-152, -176},
                               {-132, 168}, {-70, 30}, {-40, -10}};
  const LimbPose rightArms[] = {{40, 20}, {50, 30}, {60, 45}, {70, 65}, {75, 80}, {70, 62}, {55, 40}, {40, 20}};
  BabePose pose;
  pose.headTurn = 0.75;
  pose.gazeX = 0.9;
  pose.gazeY = step >= 3 && step <= 5 ? -0.8 : -0.4;
  pose.headTilt = -4.0 + leans[step] * 0.3;
  pose.lean = leans[step];
  pose.shiftX = leans[step] * 0.3;
  pose.bodyTurn = 0.5;
  pose.leftLeg = {kLeftStand.upper - 0.2 * leans[step], kLeftStand.lower};
  pose.rightLeg = legs[step];
  pose.leftArm = leftArms[step];
  pose.rightArm = rightArms[step];
  pose.expression = step >= 3 && step <= 4 ? Expression::kGrin : Expression::kSmile;
  pose.brows = step >= 3 && step <= 4 ? 0.4 : 0.1;
  pose.hairSwing = -leans[step] * 2.0 - 6.0;
  const double lift = (legs[step].upper - 20.0) / 100.0;
  pose.skirtLift = lift < 0 ? 0 : (lift > 1 ? 1 : lift);
  return pose;
}

BabePose Reaction(int step) {
  // step 0 to 3: frames 19 to 22.
  BabePose pose;
  pose.leftLeg = kLeftStand;
  pose.rightLeg = kRightStand;
  switch (step) {
    case 0:  // Surprise: hands up, brows high, mouth round.
      pose.leftArm = {-48, -168};
      pose.rightArm = {48, 168};
      pose.expression = Expression::kSurprised;
      pose.brows = 1.0;
      pose.gazeY = -0.1;
      pose.hairSwing = 10;
      break;
    case 1:  // Delight: hands clasped at the chest, a big grin.
      pose.leftArm = {-14, 118};
      pose.rightArm = {14, -118};
      pose.expression = Expression::kGrin;
      pose.brows = 0.6;
      pose.eyesClosed = true;
      pose.headTilt = 4;
      pose.hairSwing = -4;
      break;
    case 2:  // Laughing, head back, one hand thrown up.
      pose.leftArm = {-8, 95};
      pose.rightArm = {150, 172};
      pose.expression = Expression::kLaugh;
      pose.brows = 0.7;
      pose.eyesClosed = true;
      pose.headTilt = -9;
      pose.lean = -4;
      pose.shiftX = -2;
      pose.hairSwing = 16;
      break;
    default:  // Still laughing, bent forward over her middle.
      pose.leftArm = {-5, 100};
      pose.rightArm = {22, -75};
      pose.expression = Expression::kLaugh;
      pose.brows = 0.5;
      pose.eyesClosed = true;
      pose.headTilt = 8;
      pose.lean = 5;
      pose.shiftX = 2;
      pose.hairSwing = -12;
      break;
  }
  return pose;
}

}  // namespace

BabePose PoseForFrame(int frame) {
  if (frame >= 0 && frame <= 6) return Tracking(frame);
  if (frame >= 7 && frame <= 10) return Waving(frame - 6);
  if (frame >= 11 && frame <= 18) return Kick(frame - 11);
  if (frame >= 19 && frame <= 22) return Reaction(frame - 19);
  return Tracking(0);
}

}  // namespace art
