// The babe: a cartoon woman in a blue two-piece with a swim skirt, drawn from a pose per frame.
// Her feet stand near the bottom of the picture and the skirt covers the hotspot, columns 58 to
// 138 and rows 212 to 268, in every frame.
#include <algorithm>
#include <cmath>
#include <string>

#include "babe_pose.h"
#include "pictures.h"

namespace art {
namespace {

const Rgb kSkin = Hex(0xF2BE96);
const Rgb kSkinLight = Hex(0xFAD3B2);
const Rgb kSkinShade = Hex(0xDDA27A);
const Rgb kSkinLine = Hex(0x7A4230);
const Rgb kSuit = Hex(0x2A62D6);
const Rgb kSuitLight = Hex(0x4F8AF0);
const Rgb kSuitShade = Hex(0x1B48A8);
const Rgb kSuitLine = Hex(0x142660);
const Rgb kHair = Hex(0x8A4A26);
const Rgb kHairLight = Hex(0xB46A38);
const Rgb kHairLine = Hex(0x4A2414);
const Rgb kInk = Hex(0x3A2420);

constexpr double kOutline = 1.7;
constexpr double kPivotX = 98, kPivotY = 198;  // the waist: the upper body leans about it

struct Point {
  double x, y;
};

Point Along(Point from, double angleDegrees, double length) {
  const double a = angleDegrees * M_PI / 180.0;
  return {from.x + std::sin(a) * length, from.y + std::cos(a) * length};
}

cairo_pattern_t* SkinFill() {
  // Lit from the sun on the right.
  cairo_pattern_t* p = cairo_pattern_create_linear(40, 0, 170, 0);
  cairo_pattern_add_color_stop_rgb(p, 0.0, kSkinShade.r, kSkinShade.g, kSkinShade.b);
  cairo_pattern_add_color_stop_rgb(p, 0.55, kSkin.r, kSkin.g, kSkin.b);
  cairo_pattern_add_color_stop_rgb(p, 1.0, kSkinLight.r, kSkinLight.g, kSkinLight.b);
  return p;
}

cairo_pattern_t* SuitFill(double x0, double x1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
  cairo_pattern_add_color_stop_rgb(p, 0.0, kSuitShade.r, kSuitShade.g, kSuitShade.b);
  cairo_pattern_add_color_stop_rgb(p, 0.5, kSuit.r, kSuit.g, kSuit.b);
  cairo_pattern_add_color_stop_rgb(p, 1.0, kSuitLight.r, kSuitLight.g, kSuitLight.b);
  return p;
}

void FillSkin(cairo_t* cr) {
  cairo_pattern_t* fill = SkinFill();
  FillPatternWithOutline(cr, fill, kSkinLine, kOutline);
  cairo_pattern_destroy(fill);
}

void DrawArm(cairo_t* cr, Point shoulder, LimbPose limb) {
  const Point elbow = Along(shoulder, limb.upper, 44);
  const Point wrist = Along(elbow, limb.lower, 40);
  const Point hand = Along(wrist, limb.lower, 6);
  cairo_new_path(cr);
  AddCapsule(cr, shoulder.x, shoulder.y, 8.0, elbow.x, elbow.y, 6.2);
  AddCapsule(cr, elbow.x, elbow.y, 6.2, wrist.x, wrist.y, 4.8);
  cairo_save(cr);
  cairo_translate(cr, hand.x, hand.y);
  cairo_rotate(cr, -limb.lower * M_PI / 180.0);
  AddEllipse(cr, 0, 0, 6.6, 8.2);
  cairo_restore(cr);
  FillSkin(cr);
}

// A leg from the hip joint; the foot points outwards, to the side given by outwards (-1 or 1). A leg
// that hangs from under the skirt gets the skirt's shade below the hem.
void DrawLeg(cairo_t* cr, Point hip, LimbPose limb, double outwards, bool hanging) {
  const Point knee = Along(hip, limb.upper, 54);
  const Point ankle = Along(knee, limb.lower, 50);
  const double a = limb.lower * M_PI / 180.0;
  const Point down{std::sin(a), std::cos(a)};
  const Point toes{outwards * down.y, -outwards * down.x};
  auto addShape = [&] {
    cairo_new_path(cr);
    AddCapsule(cr, hip.x, hip.y, 12.5, knee.x, knee.y, 8.8);
    AddCapsule(cr, knee.x, knee.y, 8.8, ankle.x, ankle.y, 5.6);
    cairo_save(cr);
    cairo_translate(cr, ankle.x + toes.x * 6 + down.x * 2.5, ankle.y + toes.y * 6 + down.y * 2.5);
    cairo_rotate(cr, std::atan2(toes.y, toes.x));
    AddEllipse(cr, 0, 0, 11.5, 5.8);
    cairo_restore(cr);
  };
  addShape();
  FillSkin(cr);
  if (!hanging) return;
  // The skirt's shade on the legs just below its hem; kept inside the leg, so no edge turns soft.
  cairo_save(cr);
  addShape();
  cairo_clip(cr);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 279, 0, 296);
  cairo_pattern_add_color_stop_rgba(shade, 0.0, 0.35, 0.16, 0.1, 0.45);
  cairo_pattern_add_color_stop_rgba(shade, 1.0, 0.35, 0.16, 0.1, 0.0);
  cairo_set_source(cr, shade);
  cairo_paint(cr);
  cairo_pattern_destroy(shade);
  cairo_restore(cr);
}

void AddTorsoPath(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 88, 110);
  cairo_curve_to(cr, 76, 112, 62, 114, 61, 126);
  cairo_curve_to(cr, 60, 134, 64, 140, 66, 146);
  cairo_curve_to(cr, 68, 160, 76, 172, 75, 186);
  cairo_curve_to(cr, 74, 194, 64, 200, 62, 214);
  cairo_line_to(cr, 134, 214);
  cairo_curve_to(cr, 132, 200, 122, 194, 121, 186);
  cairo_curve_to(cr, 120, 172, 128, 160, 130, 146);
  cairo_curve_to(cr, 132, 140, 136, 134, 135, 126);
  cairo_curve_to(cr, 134, 114, 120, 112, 108, 110);
  cairo_close_path(cr);
}

// turn, -1 to 1, moves the middle of the body (the bow, the straps, the navel) towards the side
// the upper body turns to.
void DrawTorso(cairo_t* cr, double turn) {
  const double mid = 98 + 4 * turn;
  // Neck first, so the shoulders cover its foot.
  cairo_new_path(cr);
  AddCapsule(cr, 98, 92, 9.5, 98, 116, 10);
  FillSkin(cr);

  AddTorsoPath(cr);
  FillSkin(cr);

  // The top: a bandeau with halter straps and a little bow.
  cairo_save(cr);
  AddTorsoPath(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 56, 133);
  cairo_curve_to(cr, 72, 127, 88, 128, 98, 134);
  cairo_curve_to(cr, 108, 128, 124, 127, 140, 133);
  cairo_line_to(cr, 140, 158);
  cairo_curve_to(cr, 122, 163, 108, 162, 98, 160);
  cairo_curve_to(cr, 88, 162, 74, 163, 56, 158);
  cairo_close_path(cr);
  cairo_pattern_t* fill = SuitFill(60, 136);
  FillPatternWithOutline(cr, fill, kSuitLine, kOutline);
  cairo_pattern_destroy(fill);
  cairo_restore(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, mid + side * 18, 131);
    cairo_curve_to(cr, mid + side * 14, 122, 98 + side * 10, 116, 98 + side * 7, 108);
    cairo_set_line_width(cr, 4.2);
    SetColour(cr, kSuitLine);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 2.2);
    SetColour(cr, kSuit);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  AddEllipse(cr, mid - 6, 145, 6, 4);
  AddEllipse(cr, mid + 6, 145, 6, 4);
  FillWithOutline(cr, kSuitLight, kSuitLine, 1.2);
  cairo_new_path(cr);
  AddEllipse(cr, mid, 145, 3, 3.4);
  FillWithOutline(cr, kSuit, kSuitLine, 1.2);

  // Navel.
  cairo_new_path(cr);
  cairo_move_to(cr, mid - 2.5, 181);
  cairo_curve_to(cr, mid - 1.5, 184, mid + 1, 184, mid + 2, 181);
  cairo_set_line_width(cr, 1.3);
  SetColour(cr, kSkinLine);
  cairo_stroke(cr);
}

// The swim skirt, from the waist band at row 197 to a scalloped hem near row 276; a raised right
// leg lifts its right side a little.
void AddSkirtPath(cairo_t* cr, double lift) {
  const double liftPixels = 14.0 * lift;
  auto hemY = [&](double x) { return 276.0 - liftPixels * std::clamp((x - 100.0) / 58.0, 0.0, 1.0); };
  cairo_new_path(cr);
  cairo_move_to(cr, 63, 196);
  cairo_curve_to(cr, 80, 199, 116, 199, 133, 196);
  const double rightX = 158 + 6 * lift;
  cairo_curve_to(cr, 141, 216, 150 + 4 * lift, 246, rightX, hemY(158) - 2);
  const int scallops = 6;
  const double leftX = 38;
  for (int i = 0; i < scallops; ++i) {
    const double x0 = rightX - (rightX - leftX) * i / scallops;
    const double x1 = rightX - (rightX - leftX) * (i + 1) / scallops;
    const double y0 = hemY(x0) - 2, y1 = hemY(x1) - 2;
    cairo_curve_to(cr, x0 - 3, y0 + 7, x1 + 3, y1 + 7, x1, y1);
  }
  cairo_curve_to(cr, 46, 246, 55, 216, 63, 196);
  cairo_close_path(cr);
}

void DrawSkirt(cairo_t* cr, double lift) {
  AddSkirtPath(cr, lift);
  cairo_pattern_t* fill = SuitFill(44, 156);
  FillPatternWithOutline(cr, fill, kSuitLine, kOutline);
  cairo_pattern_destroy(fill);

  cairo_save(cr);
  AddSkirtPath(cr, lift);
  cairo_clip(cr);
  // Soft folds fanning out from the waist.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double f : {-0.62, -0.22, 0.2, 0.6}) {
    cairo_move_to(cr, 98 + f * 40, 210);
    cairo_curve_to(cr, 98 + f * 48, 232, 98 + f * 56, 252, 98 + f * 66, 278);
    cairo_set_line_width(cr, 1.4);
    SetColour(cr, kSuitShade, 0.9);
    cairo_stroke(cr);
  }
  // White dots.
  const double dots[][2] = {{72, 222}, {100, 218}, {126, 226}, {60, 248}, {86, 242}, {114, 246},
                            {140, 252}, {50, 268}, {74, 264}, {100, 266}, {126, 268}, {148, 270}};
  for (const auto& d : dots) {
    cairo_new_path(cr);
    cairo_arc(cr, d[0], d[1], 2.3, 0, 2 * M_PI);
    SetColour(cr, Hex(0xF4F8FF));
    cairo_fill(cr);
  }
  // The waist band with its white piping.
  cairo_rectangle(cr, 40, 190, 130, 16);
  SetColour(cr, kSuitShade);
  cairo_fill(cr);
  cairo_move_to(cr, 60, 204);
  cairo_curve_to(cr, 80, 207, 116, 207, 138, 204);
  cairo_set_line_width(cr, 1.8);
  SetColour(cr, Hex(0xF4F8FF));
  cairo_stroke(cr);
  cairo_restore(cr);
  AddSkirtPath(cr, lift);
  cairo_set_line_width(cr, kOutline);
  SetColour(cr, kSuitLine);
  cairo_stroke(cr);
}

// Where a feature at the given angle round the head lands, and how much it is foreshortened.
struct HeadPoint {
  double x, scale;
};

HeadPoint AroundHead(double angle, double turn) {
  const double a = angle + turn * 0.38;
  return {98 + 33 * std::sin(a), std::max(0.25, std::cos(a))};
}

// Where each bunch of hair is tied: either side of the head, moving with its turn.
Point BunchAnchor(const BabePose& pose, double side) {
  return {98 + side * 37 - pose.headTurn * 5, 46};
}

// Two bunches of hair hanging either side of the head, swinging together.
void DrawBunches(cairo_t* cr, const BabePose& pose) {
  for (double side : {-1.0, 1.0}) {
    const Point anchor = BunchAnchor(pose, side);
    const double angle = side * 24 + pose.hairSwing;  // from straight down
    const Point tip = Along(anchor, angle, 62);
    const Point mid = Along(anchor, angle + side * 14, 30);
    const double a = angle * M_PI / 180.0;
    const Point across{std::cos(a), -std::sin(a)};
    cairo_new_path(cr);
    cairo_move_to(cr, anchor.x - across.x * 7, anchor.y - across.y * 7);
    cairo_curve_to(cr, mid.x - across.x * 17, mid.y - across.y * 17, tip.x - across.x * 7, tip.y - across.y * 7, tip.x, tip.y);
    cairo_curve_to(cr, tip.x + across.x * 8, tip.y + across.y * 8, mid.x + across.x * 16, mid.y + across.y * 16,
                   anchor.x + across.x * 7, anchor.y + across.y * 7);
    cairo_close_path(cr);
    cairo_pattern_t* fill = LinearGradient(anchor.x - 16, 0, kHair, anchor.x + 16, 0, kHairLight);
    FillPatternWithOutline(cr, fill, kHairLine, kOutline);
    cairo_pattern_destroy(fill);
    cairo_move_to(cr, mid.x, mid.y);
    cairo_curve_to(cr, mid.x + across.x * 3, mid.y + across.y * 3, tip.x - across.x * 2, tip.y - across.y * 5, tip.x, tip.y - 7);
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, kHairLine, 0.6);
    cairo_stroke(cr);
  }
}

// The hair ties: little red flowers where the bunches start.
void DrawHairTies(cairo_t* cr, const BabePose& pose) {
  for (double side : {-1.0, 1.0}) {
    const Point anchor = BunchAnchor(pose, side);
    cairo_new_path(cr);
    for (int petal = 0; petal < 5; ++petal) {
      const double pa = petal * 2 * M_PI / 5 - M_PI / 2;
      AddEllipse(cr, anchor.x + 4.6 * std::cos(pa), anchor.y + 4.6 * std::sin(pa), 3.9, 3.9);
    }
    FillWithOutline(cr, Hex(0xE8443A), Hex(0x7A1C18), 1.1);
    cairo_new_path(cr);
    cairo_arc(cr, anchor.x, anchor.y, 2.3, 0, 2 * M_PI);
    SetColour(cr, Hex(0xFFD23C));
    cairo_fill(cr);
  }
}

void DrawEye(cairo_t* cr, double x, double y, double scale, const BabePose& pose, double outerSide) {
  if (pose.eyesClosed) {
    // Closed in laughter: a happy arch with a lash.
    cairo_new_path(cr);
    cairo_move_to(cr, x - 7 * scale, y + 2);
    cairo_curve_to(cr, x - 4 * scale, y - 5, x + 4 * scale, y - 5, x + 7 * scale, y + 2);
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kInk);
    cairo_stroke(cr);
    return;
  }
  const double open = pose.expression == Expression::kSurprised ? 10.5 : 9.0;
  cairo_new_path(cr);
  AddEllipse(cr, x, y, 7.2 * scale, open);
  FillWithOutline(cr, Hex(0xFFFFFF), kInk, 1.4);
  const double ix = x + pose.gazeX * 2.6 * scale, iy = y + 1 + pose.gazeY * 2.6;
  cairo_save(cr);
  AddEllipse(cr, x, y, 7.2 * scale, open);
  cairo_clip(cr);
  cairo_new_path(cr);
  AddEllipse(cr, ix, iy, 4.8 * scale, 6.0);
  cairo_pattern_t* iris = LinearGradient(0, iy - 6, Hex(0x2F6FB6), 0, iy + 6, Hex(0x5FA6DA));
  cairo_set_source(cr, iris);
  cairo_fill(cr);
  cairo_pattern_destroy(iris);
  cairo_new_path(cr);
  AddEllipse(cr, ix, iy, 2.6 * scale, 3.2);
  SetColour(cr, Hex(0x1A1420));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, ix + 1.6 * scale, iy - 2.2, 1.5, 0, 2 * M_PI);
  SetColour(cr, Hex(0xFFFFFF));
  cairo_fill(cr);
  cairo_restore(cr);
  // Upper lid line and a flick of lashes on the outer corner.
  cairo_new_path(cr);
  cairo_move_to(cr, x - 7.6 * scale, y - 1);
  cairo_curve_to(cr, x - 5 * scale, y - open - 1.5, x + 5 * scale, y - open - 1.5, x + 7.6 * scale, y - 1);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, kInk);
  cairo_stroke(cr);
  const double cx = x + outerSide * 6.8 * scale, cy = y - open * 0.55;
  const double lash = 0.4 + 0.6 * scale;
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, cx + outerSide * 3.4 * lash, cy - 3.2 * lash);
  cairo_move_to(cr, cx - outerSide * 2.2 * scale, cy - 2.6);
  cairo_line_to(cr, cx + outerSide * 0.6 * lash, cy - 5.8 * lash);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void DrawMouth(cairo_t* cr, double x, double scale, const BabePose& pose) {
  const double y = 86;
  cairo_new_path(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  switch (pose.expression) {
    case Expression::kSmile:
      cairo_move_to(cr, x - 9 * scale, y);
      cairo_curve_to(cr, x - 4 * scale, y + 6, x + 4 * scale, y + 6, x + 9 * scale, y);
      cairo_set_line_width(cr, 2.0);
      SetColour(cr, Hex(0x8A2E2A));
      cairo_stroke(cr);
      break;
    case Expression::kSurprised:
      AddEllipse(cr, x, y + 3, 4.6 * scale, 5.6);
      FillWithOutline(cr, Hex(0x8E2A30), Hex(0x5A1A1C), 1.2);
      break;
    case Expression::kGrin:
    case Expression::kLaugh: {
      const double w = (pose.expression == Expression::kLaugh ? 11.5 : 9.5) * scale;
      const double depth = pose.expression == Expression::kLaugh ? 13 : 9;
      cairo_move_to(cr, x - w, y - 1);
      cairo_curve_to(cr, x - w * 0.4, y + 1, x + w * 0.4, y + 1, x + w, y - 1);
      cairo_curve_to(cr, x + w * 0.8, y + depth, x - w * 0.8, y + depth, x - w, y - 1);
      cairo_close_path(cr);
      FillWithOutline(cr, Hex(0x8E2A30), Hex(0x5A1A1C), 1.2);
      // Teeth along the top and the tongue below.
      cairo_save(cr);
      cairo_move_to(cr, x - w, y - 1);
      cairo_curve_to(cr, x - w * 0.4, y + 1, x + w * 0.4, y + 1, x + w, y - 1);
      cairo_curve_to(cr, x + w * 0.8, y + depth, x - w * 0.8, y + depth, x - w, y - 1);
      cairo_close_path(cr);
      cairo_clip(cr);
      cairo_rectangle(cr, x - w, y - 2, 2 * w, 4.2);
      SetColour(cr, Hex(0xFFFFFF));
      cairo_fill(cr);
      AddEllipse(cr, x + 1, y + depth, w * 0.6, depth * 0.45);
      SetColour(cr, Hex(0xE4707A));
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    }
  }
}

void DrawHead(cairo_t* cr, const BabePose& pose) {
  const double turn = pose.headTurn;
  // Hair behind the face.
  cairo_new_path(cr);
  AddEllipse(cr, 98 - turn * 3, 56, 40, 40);
  cairo_pattern_t* hair = LinearGradient(58, 0, kHair, 138, 0, kHairLight);
  FillPatternWithOutline(cr, hair, kHairLine, kOutline);

  // Face.
  cairo_new_path(cr);
  cairo_move_to(cr, 64, 60);
  cairo_curve_to(cr, 64, 20, 132, 20, 132, 60);
  cairo_curve_to(cr, 132, 84, 118, 101, 98 + turn * 3, 102);
  cairo_curve_to(cr, 78, 101, 64, 84, 64, 60);
  cairo_close_path(cr);
  FillSkin(cr);

  const HeadPoint leftEye = AroundHead(-0.45, turn);
  const HeadPoint rightEye = AroundHead(0.45, turn);
  const HeadPoint middle = AroundHead(0.0, turn);
  const double eyeY = 62 + pose.gazeY * 1.0;

  // Cheeks.
  for (const HeadPoint& e : {leftEye, rightEye}) {
    cairo_new_path(cr);
    AddEllipse(cr, e.x + (e.x < middle.x ? -2 : 2), 78, 6.5 * e.scale, 4);
    SetColour(cr, Hex(0xF07E86), 0.35);
    cairo_fill(cr);
  }
  DrawEye(cr, leftEye.x, eyeY, leftEye.scale, pose, -1);
  DrawEye(cr, rightEye.x, eyeY, rightEye.scale, pose, 1);
  // Brows.
  for (const HeadPoint& e : {leftEye, rightEye}) {
    const double by = eyeY - 15 - pose.brows * 5;
    cairo_new_path(cr);
    cairo_move_to(cr, e.x - 6 * e.scale, by + 1.5);
    cairo_curve_to(cr, e.x - 2 * e.scale, by - 2, e.x + 2 * e.scale, by - 2, e.x + 6 * e.scale, by + 1.5);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kHairLine);
    cairo_stroke(cr);
  }
  // Nose: a small hook towards the side she faces.
  const double noseX = middle.x + turn * 2.5;
  cairo_new_path(cr);
  cairo_move_to(cr, noseX - 1, 70);
  cairo_curve_to(cr, noseX + 2 + turn * 2, 74, noseX + 1 + turn * 2, 77, noseX - 2, 77);
  cairo_set_line_width(cr, 1.5);
  SetColour(cr, kSkinLine, 0.8);
  cairo_stroke(cr);
  DrawMouth(cr, middle.x + turn * 1.5, 0.8 + 0.2 * middle.scale, pose);

  // Fringe over the forehead, parted towards the side she faces. Its top follows the outline of the
  // hair behind, so the two read as one head of hair.
  const double part = middle.x + turn * 4;
  const double hairX = 98 - turn * 3;
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, hairX, 56);
  cairo_scale(cr, 40, 40);
  cairo_arc(cr, 0, 0, 1, M_PI * 0.93, M_PI * 2.07);
  cairo_restore(cr);
  cairo_curve_to(cr, 130, 54, 126, 46, 122, 40);
  cairo_curve_to(cr, 118, 48, 112, 48, part + 8, 38);
  cairo_curve_to(cr, part + 2, 46, part - 6, 48, part - 10, 40);
  cairo_curve_to(cr, part - 16, 50, part - 24, 50, part - 28, 42);
  cairo_curve_to(cr, 70, 48, 64, 54, hairX - 40 * std::cos(M_PI * 0.07), 56 + 40 * std::sin(M_PI * 0.07));
  cairo_close_path(cr);
  FillPatternWithOutline(cr, hair, kHairLine, kOutline);
  cairo_pattern_destroy(hair);
  // A sheen on the hair from the sun's side.
  cairo_new_path(cr);
  cairo_move_to(cr, hairX + 14, 22);
  cairo_curve_to(cr, hairX + 24, 24, hairX + 32, 31, hairX + 35, 40);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, Hex(0xE2A06A), 0.7);
  cairo_stroke(cr);
}

// Moves the drawing into the upper body's frame: shifted sideways and leaned about the waist.
void EnterUpperBody(cairo_t* cr, const BabePose& pose) {
  cairo_translate(cr, pose.shiftX, 0);
  cairo_translate(cr, kPivotX, kPivotY);
  cairo_rotate(cr, pose.lean * M_PI / 180.0);
  cairo_translate(cr, -kPivotX, -kPivotY);
}

// Then into the head's: tilted about the neck.
void EnterHead(cairo_t* cr, const BabePose& pose) {
  cairo_translate(cr, 98, 104);
  cairo_rotate(cr, pose.headTilt * M_PI / 180.0);
  cairo_translate(cr, -98, -104);
}

}  // namespace

Picture DrawBabe(int frame) {
  const BabePose pose = PoseForFrame(frame);
  Canvas canvas(250, 340);
  cairo_t* cr = canvas.Cr();

  // Back to front: legs, hair bunches, torso, skirt, head, arms. A leg raised to the side is drawn
  // over the torso, whose hips would otherwise hide its thigh; the skirt still covers its root.
  const bool legRaised = pose.rightLeg.upper > 40;
  DrawLeg(cr, {85, 222}, pose.leftLeg, -1, true);
  if (!legRaised) DrawLeg(cr, {111, 222}, pose.rightLeg, 1, true);

  cairo_save(cr);
  EnterUpperBody(cr, pose);
  cairo_save(cr);
  EnterHead(cr, pose);
  DrawBunches(cr, pose);
  cairo_restore(cr);
  DrawTorso(cr, pose.bodyTurn);
  cairo_restore(cr);

  if (legRaised) DrawLeg(cr, {111, 222}, pose.rightLeg, 1, false);
  DrawSkirt(cr, pose.skirtLift);

  cairo_save(cr);
  EnterUpperBody(cr, pose);
  cairo_save(cr);
  EnterHead(cr, pose);
  DrawHead(cr, pose);
  DrawHairTies(cr, pose);
  cairo_restore(cr);
  DrawArm(cr, {67, 126}, pose.leftArm);
  DrawArm(cr, {129, 126}, pose.rightArm);
  cairo_restore(cr);

  return canvas.ToKeyedPicture("babe" + std::to_string(frame) + ".bmp");
}

}  // namespace art
