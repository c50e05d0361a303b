// The babe's poses: what each of her 23 frames shows, as joint angles and a facial expression.
#pragma once

namespace art {

// A limb's two segments, each as an angle in degrees from straight down: positive towards the
// picture's right, 90 points right, 180 points up.
struct LimbPose {
  double upper = 0;
  double lower = 0;
};

enum class Expression { kSmile, kGrin, kSurprised, kLaugh };

struct BabePose {
  double headTurn = 0;   // -1 looks far to the picture's left, +1 far to its right
  double gazeX = 0;      // the pupils' extra shift, -1 to 1
  double gazeY = 0;      // -1 looks up, +1 down
  double headTilt = 0;   // degrees, clockwise
  double lean = 0;       // degrees the upper body leans, clockwise, about the waist
  double shiftX = 0;     // pixels the upper body moves sideways
  double bodyTurn = 0;   // -1 to 1: the upper body turned towards the picture's left or right
  LimbPose leftArm, rightArm;  // the arms on the picture's left and right
  LimbPose leftLeg, rightLeg;
  Expression expression = Expression::kSmile;
  double brows = 0;        // 0 resting, 1 raised high
  bool eyesClosed = false; // closed in laughter
  double hairSwing = 0;    // degrees the bunches of hair swing; positive swings them to the right
  double skirtLift = 0;    // 0 to 1: the right side of the skirt lifted by a raised leg
};

// The pose of frame 0 to 22 (out-of-range frames give frame 0).
BabePose PoseForFrame(int frame);

}  // namespace art
