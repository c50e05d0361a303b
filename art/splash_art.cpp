// The title poster: a sunset beach under the name KORVEL, whose letters are cut out of the poster so
// the black screen shows through them, above four stacked cards that show the idea of layers.
#include <cmath>
#include <string>

#include "pictures.h"

namespace art {
namespace {

constexpr double kWidth = 300, kHeight = 340;
constexpr double kHorizon = 206;

void AddPosterPath(cairo_t* cr) {
  cairo_new_path(cr);
  AddRoundedRect(cr, 3, 3, kWidth - 6, kHeight - 6, 20);
}

void DrawScenery(cairo_t* cr) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHorizon);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0x1C / 255.0, 0x2E / 255.0, 0x78 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 0.5, 0x8A / 255.0, 0x3C / 255.0, 0x8E / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 0.8, 0xF0 / 255.0, 0x6A / 255.0, 0x5A / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0xFF / 255.0, 0xB0 / 255.0, 0x5C / 255.0);
  cairo_rectangle(cr, 0, 0, kWidth, kHorizon + 1);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  // A few stars high up.
  Noise noise(99);
  for (int i = 0; i < 22; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, noise.Range(12, 288), noise.Range(8, 70), noise.Range(0.6, 1.3), 0, 2 * M_PI);
    SetColour(cr, Hex(0xFFF6E0), noise.Range(0.4, 0.9));
    cairo_fill(cr);
  }

  // The setting sun, half down behind the sea, with its stripes.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, kWidth, kHorizon);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 150, kHorizon + 6, 58, 0, 2 * M_PI);
  cairo_pattern_t* sun = LinearGradient(0, kHorizon - 52, Hex(0xFFF2A0), 0, kHorizon, Hex(0xFF9A3C));
  cairo_set_source(cr, sun);
  cairo_fill(cr);
  cairo_pattern_destroy(sun);
  for (int i = 0; i < 4; ++i) {
    const double y = kHorizon - 30 + i * 8;
    cairo_rectangle(cr, 80, y, 140, 1.6 + i * 0.9);
  }
  SetColour(cr, Hex(0xF06A5A));
  cairo_fill(cr);
  cairo_restore(cr);

  // The sea, with the sun's glitter.
  cairo_pattern_t* sea = LinearGradient(0, kHorizon, Hex(0x3A2A78), 0, 262, Hex(0x2A5AA0));
  cairo_rectangle(cr, 0, kHorizon, kWidth, 60);
  cairo_set_source(cr, sea);
  cairo_fill(cr);
  cairo_pattern_destroy(sea);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 9; ++i) {
    const double y = kHorizon + 5 + i * 6;
    const double half = 46 - i * 3.5;
    cairo_move_to(cr, 150 - half + noise.Range(-6, 6), y);
    cairo_line_to(cr, 150 + half + noise.Range(-6, 6), y);
    cairo_set_line_width(cr, 1.8);
    SetColour(cr, Hex(0xFFC870), 0.8 - i * 0.06);
    cairo_stroke(cr);
  }

  // Sand with a wavy edge and a line of foam.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 262);
  for (int x = 0; x <= 300; x += 10) cairo_line_to(cr, x, 258 + 3 * std::sin(x / 19.0));
  cairo_line_to(cr, kWidth, kHeight);
  cairo_line_to(cr, 0, kHeight);
  cairo_close_path(cr);
  cairo_pattern_t* sand = LinearGradient(0, 258, Hex(0xF4C98A), 0, kHeight, Hex(0xC88A52));
  cairo_set_source(cr, sand);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sand);
  cairo_new_path(cr);
  for (int x = 0; x <= 300; x += 10) cairo_line_to(cr, x, 258 + 3 * std::sin(x / 19.0));
  cairo_set_line_width(cr, 3);
  SetColour(cr, Hex(0xFFFFFF), 0.85);
  cairo_stroke(cr);
}

// Four cards fanned back to front, numbered 3 to 0, like the four layers the ball can be drawn in.
void DrawLayerCards(cairo_t* cr) {
  const Rgb colours[4] = {Hex(0xE8332E), Hex(0x2F6FD8), Hex(0xC8935A), Hex(0x9A8A7E)};
  for (int layer = 3; layer >= 0; --layer) {
    const double x = 78 + layer * 34, y = 282 - layer * 17;
    cairo_new_path(cr);
    AddRoundedRect(cr, x, y, 58, 44, 7);
    cairo_pattern_t* fill = LinearGradient(x, y, Mix(colours[layer], Hex(0xFFFFFF), 0.3), x + 58, y + 44, colours[layer]);
    FillPatternWithOutline(cr, fill, Hex(0x241A30), 1.8);
    cairo_pattern_destroy(fill);
    // The number sits in the card's top right corner, the part the next card leaves uncovered.
    SelectFace(cr, Face::kBebasNeueBold, 22);
    const std::string digit = std::to_string(layer);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, digit.c_str(), &extents);
    cairo_move_to(cr, x + 47 - extents.width / 2 - extents.x_bearing, y + 20);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_show_text(cr, digit.c_str());
  }
  PaintBeachBall(cr, 46, 300, 19, 2);
  PaintBeachBall(cr, 246, 236, 12, 9);
}

void AddTitlePath(cairo_t* cr, const char* text, double cx, double baseline, double size) {
  SelectFace(cr, Face::kBebasNeueBold, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, baseline);
  cairo_text_path(cr, text);
}

void ShowCentred(cairo_t* cr, const char* text, double cx, double baseline, Face face, double size, Rgb colour) {
  SelectFace(cr, face, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  // A soft drop shadow first, so the words stand off the sky.
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing + 1.5, baseline + 1.5);
  SetColour(cr, Hex(0x140A28), 0.7);
  cairo_show_text(cr, text);
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, baseline);
  SetColour(cr, colour);
  cairo_show_text(cr, text);
}

}  // namespace

Picture DrawSplash() {
  Canvas canvas(static_cast<int>(kWidth), static_cast<int>(kHeight));
  cairo_t* cr = canvas.Cr();

  cairo_save(cr);
  AddPosterPath(cr);
  cairo_clip(cr);
  DrawScenery(cr);
  ShowCentred(cr, "THE Z-ORDER DEMO", 150, 150, Face::kBebasNeueBold, 30, Hex(0xFFE9A8));
  ShowCentred(cr, "LAYERED 2D GRAPHICS ON THE BEACH", 150, 172, Face::kDejaVuSansBold, 11.5, Hex(0xFFFFFF));
  DrawLayerCards(cr);
  cairo_restore(cr);

  // The poster's border.
  AddPosterPath(cr);
  cairo_set_line_width(cr, 4);
  SetColour(cr, Hex(0xFFE9A8));
  cairo_stroke(cr);

  // The name: a white rim around each letter, then the letter itself cut clean out of the poster.
  AddTitlePath(cr, "KORVEL", 150, 112, 104);
  cairo_set_line_width(cr, 7);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, Hex(0xFFFFFF));
  cairo_stroke_preserve(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  return canvas.ToKeyedPicture("splash.bmp");
}

}  // namespace art
