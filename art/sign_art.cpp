// The beach sign: two painted planks on a weathered post, an arrow board and a life ring, planted in
// a little heap of sand.
#include <cmath>

#include "pictures.h"

namespace art {
namespace {

// Draws the sign from back to front: post, name board, arrow board, life ring, and the sand heap
// that covers the post's foot. The planks and the arrow board share one vertical wood gradient,
// and planks get grain and nails on top. Both boards are drawn in turned coordinates between a
// save and a restore, so wood, nails and lettering tilt together.
const Rgb kWood = Hex(0xC8935A);
const Rgb kWoodLight = Hex(0xE2B37A);
const Rgb kWoodShade = Hex(0x9C6A3C);
const Rgb kWoodLine = Hex(0x5A3418);
const Rgb kPaint = Hex(0x1E4C9A);

// The caller owns the pattern and destroys it after filling. y0 and y1 are in the caller's current
// coordinates: a plank passes its edges, the arrow board -14 and 14 around its own middle.
cairo_pattern_t* WoodFill(double y0, double y1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0.0, kWoodLight.r, kWoodLight.g, kWoodLight.b);
  cairo_pattern_add_color_stop_rgb(p, 0.6, kWood.r, kWood.g, kWood.b);
  cairo_pattern_add_color_stop_rgb(p, 1.0, kWoodShade.r, kWoodShade.g, kWoodShade.b);
  return p;
}

// Grain: long faint wavy lines along a plank, clipped to it by the caller.
void DrawGrain(cairo_t* cr, double x0, double x1, double y0, double y1, std::uint32_t seed) {
  Noise noise(seed);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Starts 5 below the top edge and stops 3 short of the bottom: a plank from 12 to 58 gets six
  // lines, at 17, 23.5 and on to 49.5.
  for (double y = y0 + 5; y < y1 - 3; y += 6.5) {
    const double wobble = noise.Range(-1.5, 1.5);
    const double start = x0 + noise.Range(0, 20);
    cairo_move_to(cr, start, y);
    // The two control points move in opposite directions by the same wobble, which makes a shallow
    // wave rather than a bow.
    cairo_curve_to(cr, start + (x1 - x0) * 0.3, y + wobble, start + (x1 - x0) * 0.6, y - wobble, x1 - noise.Range(0, 20), y + 0.5 * wobble);
    cairo_set_line_width(cr, 1.0);
    SetColour(cr, kWoodShade, 0.6);
    cairo_stroke(cr);
  }
  // A knot.
  const double kx = noise.Range(x0 + 20, x1 - 20), ky = noise.Range(y0 + 8, y1 - 8);
  cairo_new_path(cr);
  AddEllipse(cr, kx, ky, 5, 2.4);
  SetColour(cr, kWoodShade);
  cairo_fill(cr);
}

// The small highlight sits up and to the right of the head's centre, in keeping with light from
// the upper right.
void DrawNail(cairo_t* cr, double x, double y) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
  SetColour(cr, Hex(0x5C5A60));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, x + 0.6, y - 0.6, 0.9, 0, 2 * M_PI);
  SetColour(cr, Hex(0xC8C8D0));
  cairo_fill(cr);
}

void DrawPlank(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed) {
  cairo_new_path(cr);
  AddRoundedRect(cr, x, y, w, h, 5);
  cairo_pattern_t* fill = WoodFill(y, y + h);
  FillPatternWithOutline(cr, fill, kWoodLine, 1.8);
  cairo_pattern_destroy(fill);
  cairo_save(cr);
  AddRoundedRect(cr, x, y, w, h, 5);
  // Holds the grain to the rounded shape. The restore lifts the clip, and the nails then go on top
  // of the grain.
  cairo_clip(cr);
  DrawGrain(cr, x, x + w, y, y + h, seed);
  cairo_restore(cr);
  DrawNail(cr, x + 7, y + h / 2);
  DrawNail(cr, x + w - 7, y + h / 2);
}

// Painted capitals, centred on cx, with their baseline at y; a thin light edge as if brushed on.
void PaintWord(cairo_t* cr, const char* word, double cx, double baseline, double size) {
  SelectFace(cr, Face::kBebasNeueBold, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, word, &extents);
  cairo_new_path(cr);
  // The extents measure the ink, not the pen position. With a width of 100 and a bearing of 4 the
  // pen starts at cx - 54, so the ink runs from cx - 50 to cx + 50.
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, baseline);
  cairo_text_path(cr, word);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, Hex(0xFFF3D8), 0.8);
  // The stroke lies half inside the letters and keeps the path; the blue fill then covers the
  // inner half and leaves a light edge 1.2 wide.
  cairo_stroke_preserve(cr);
  SetColour(cr, kPaint);
  cairo_fill(cr);
}

void DrawLifeRing(cairo_t* cr, double cx, double cy) {
  // The rope it hangs by, over a nail in the post.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 8, cy - 20);
  cairo_line_to(cr, cx, cy - 33);
  cairo_line_to(cr, cx + 8, cy - 20);
  cairo_set_line_width(cr, 2.2);
  SetColour(cr, Hex(0xE8D8B0));
  cairo_stroke(cr);
  DrawNail(cr, cx, cy - 33);

  const double outer = 25, inner = 12;
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  // Runs against the outer circle, so under cairo's default winding rule the middle stays a hole
  // and the post shows through.
  cairo_arc_negative(cr, cx, cy, inner, 2 * M_PI, 0);
  cairo_close_path(cr);
  FillWithOutline(cr, Hex(0xF5F2EA), Hex(0x6A2420), 1.8);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx, cy, inner, 2 * M_PI, 0);
  cairo_clip(cr);
  for (int i = 0; i < 4; ++i) {
    // The wedges start at 22.5, 112.5, 202.5 and 292.5 degrees and span 45 each, leaving equal
    // white gaps. They run from the centre to 2 beyond the rim, and the ring-shaped clip trims
    // both ends.
    const double a = i * M_PI / 2 + M_PI / 8;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, outer + 2, a, a + M_PI / 4);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xE23A30));
    cairo_fill(cr);
  }
  // Round shading: lit from the upper right.
  cairo_pattern_t* shade = cairo_pattern_create_radial(cx + 10, cy - 10, 2, cx, cy, outer + 4);
  cairo_pattern_add_color_stop_rgba(shade, 0.0, 1, 1, 1, 0.35);
  cairo_pattern_add_color_stop_rgba(shade, 0.6, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 1.0, 0.2, 0.05, 0.05, 0.35);
  cairo_set_source(cr, shade);
  cairo_paint(cr);
  cairo_pattern_destroy(shade);
  cairo_restore(cr);
  // The wedges and the shading were painted right up to the ring's edges, so both edges are
  // stroked again. The circles may turn the same way here, as a stroke needs no hole.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, inner, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1.8);
  SetColour(cr, Hex(0x6A2420));
  cairo_stroke(cr);
}

}  // namespace

Picture DrawSign() {
  Canvas canvas(160, 260);
  cairo_t* cr = canvas.Cr();

  // The post, lit on its right side.
  cairo_new_path(cr);
  cairo_move_to(cr, 69, 60);
  cairo_line_to(cr, 91, 60);
  cairo_line_to(cr, 92, 250);
  cairo_line_to(cr, 68, 250);
  cairo_close_path(cr);
  cairo_pattern_t* post = LinearGradient(68, 0, kWoodShade, 92, 0, kWoodLight);
  FillPatternWithOutline(cr, post, kWoodLine, 1.8);
  cairo_pattern_destroy(post);
  cairo_move_to(cr, 76, 70);
  cairo_curve_to(cr, 77, 120, 75, 170, 77, 240);
  cairo_move_to(cr, 84, 90);
  cairo_curve_to(cr, 85, 140, 83, 190, 85, 236);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, kWoodShade, 0.8);
  cairo_stroke(cr);

  // The name board, two planks, hung a touch crooked.
  cairo_save(cr);
  // Makes the board turn about 80, 58, on the seam between the planks, instead of the canvas
  // corner. The angle is about 2.6 degrees anticlockwise, so the right end rises.
  cairo_translate(cr, 80, 58);
  cairo_rotate(cr, -0.045);
  cairo_translate(cr, -80, -58);
  DrawPlank(cr, 5, 12, 150, 46, 11);
  DrawPlank(cr, 8, 58, 144, 46, 23);
  PaintWord(cr, "BIKINI", 80, 51, 42);
  PaintWord(cr, "BEACH", 80, 97, 42);
  cairo_restore(cr);

  // The arrow board, pointing along the beach.
  cairo_save(cr);
  // Here the origin stays at the board's middle, so the outline, text and nail below are measured
  // from there.
  cairo_translate(cr, 80, 128);
  cairo_rotate(cr, 0.035);
  cairo_new_path(cr);
  cairo_move_to(cr, -62, -14);
  cairo_line_to(cr, 50, -14);
  cairo_line_to(cr, 70, 0);
  cairo_line_to(cr, 50, 14);
  cairo_line_to(cr, -62, 14);
  cairo_close_path(cr);
  cairo_pattern_t* arrow = WoodFill(-14, 14);
  FillPatternWithOutline(cr, arrow, kWoodLine, 1.8);
  cairo_pattern_destroy(arrow);
  SelectFace(cr, Face::kBebasNeueBold, 19);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "KORVEL COVE", &extents);
  // Centred on -4, close to the middle of the straight part from -62 to 50, not of the whole board
  // with its point.
  cairo_move_to(cr, -4 - extents.width / 2 - extents.x_bearing, 7);
  SetColour(cr, Hex(0xB8322A));
  cairo_show_text(cr, "KORVEL COVE");
  DrawNail(cr, -54, 0);
  cairo_restore(cr);

  DrawLifeRing(cr, 80, 192);

  // The heap of sand the post stands in.
  cairo_new_path(cr);
  // Comes last because its crest at 240 has to hide the post's flat end at 250.
  cairo_move_to(cr, 30, 257);
  cairo_curve_to(cr, 46, 238, 66, 240, 80, 240);
  cairo_curve_to(cr, 96, 240, 116, 240, 132, 257);
  cairo_close_path(cr);
  cairo_pattern_t* sand = LinearGradient(0, 238, Hex(0xF2DCA8), 0, 258, Hex(0xCDA46A));
  FillPatternWithOutline(cr, sand, Hex(0x9A7446), 1.4);
  cairo_pattern_destroy(sand);
  return canvas.ToKeyedPicture("sign.bmp");
}

}  // namespace art
