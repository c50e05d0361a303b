// The beach backdrop: sky with the sun high on the right, the sea to a level horizon, and sand
// with soft shadows where the sign, the babe and the rocks stand.
#include <cmath>

#include "pictures.h"

namespace art {
namespace {

// Paints the backdrop from back to front on one 640 by 480 canvas, so the order of the calls
// decides what hides what. DrawBackground runs the steps: sky, clouds and gulls, then sea, island
// and sand, and last the shadows, towel and shells that lie on the sand. The helpers pass nothing
// to each other but the cairo context and share the horizon and sun position as constants.
// Scattered details come from Noise generators with fixed seeds, one for the sea and one for the
// sand.
constexpr double kHorizon = 216;
constexpr double kSunX = 574, kSunY = 90;

void DrawSky(cairo_t* cr) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHorizon);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0x3C / 255.0, 0x86 / 255.0, 0xD2 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 0.55, 0x7C / 255.0, 0xB8 / 255.0, 0xE8 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0xCC / 255.0, 0xE6 / 255.0, 0xF4 / 255.0);
  // Reaches one pixel below the horizon so that no unpainted seam can show there; DrawSea later
  // covers the overlap.
  cairo_rectangle(cr, 0, 0, 640, kHorizon + 1);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  // Inside the inner radius of 20 the glow keeps its full 0.75 alpha, but the disc of radius 28
  // hides that part. What shows is the fade from the disc's rim out to 150 pixels.
  cairo_pattern_t* glow = cairo_pattern_create_radial(kSunX, kSunY, 20, kSunX, kSunY, 150);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.97, 0.80, 0.75);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.97, 0.80, 0.0);
  cairo_rectangle(cr, 0, 0, 640, kHorizon + 1);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);

  cairo_pattern_t* disc = cairo_pattern_create_radial(kSunX - 6, kSunY - 6, 2, kSunX, kSunY, 28);
  cairo_pattern_add_color_stop_rgb(disc, 0.0, 1.0, 1.0, 0.93);
  cairo_pattern_add_color_stop_rgb(disc, 1.0, 1.0, 0.84, 0.36);
  cairo_new_path(cr);
  cairo_arc(cr, kSunX, kSunY, 28, 0, 2 * M_PI);
  cairo_set_source(cr, disc);
  cairo_fill(cr);
  cairo_pattern_destroy(disc);
}

// A cartoon cloud: a flat-bottomed cluster of puffs, lit from above right.
void DrawCloud(cairo_t* cr, double x, double y, double s) {
  // Each puff is centre x, centre y and radius, before scaling. The tallest, {10, -14, 22}, tops
  // out at -14 - 22 = -36, which is where the white end of the gradient starts; a taller puff
  // needs that start moved too.
  const double puffs[][3] = {{-34, 0, 16}, {-14, -10, 20}, {10, -14, 22}, {32, -4, 17}, {48, 4, 12}, {-48, 6, 11}};
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  cairo_new_path(cr);
  for (const auto& p : puffs) {
    // Starts each circle afresh; without it cairo would join one puff to the next with a straight
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, p[0], p[1], p[2], 0, 2 * M_PI);
  }
  // The base ends at y 17, level with or below the lowest puff, which gives the flat bottom. It
  // joins the puffs in one fill, so the gradient runs across the whole cloud instead of restarting
  // in each puff.
  AddRoundedRect(cr, -58, 0, 116, 17, 8);
  cairo_pattern_t* fill = LinearGradient(0, -36, Hex(0xFFFFFF), 0, 18, Hex(0xDCE8F4));
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  cairo_restore(cr);
}

// Two curves, one per wing, meet at x, y, which is the body. No cairo_scale is used, so s has to
// multiply the line width as well as the points.
void DrawGull(cairo_t* cr, double x, double y, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - 8 * s, y - 2 * s);
  cairo_curve_to(cr, x - 5 * s, y - 6 * s, x - 2 * s, y - 5 * s, x, y);
  cairo_curve_to(cr, x + 2 * s, y - 5 * s, x + 5 * s, y - 6 * s, x + 8 * s, y - 2 * s);
  cairo_set_line_width(cr, 1.6 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, Hex(0x41506A));
  cairo_stroke(cr);
}

// A small island with a lighthouse far out on the horizon.
void DrawIsland(cairo_t* cr) {
  cairo_new_path(cr);
  // The foot lies one pixel below the horizon, so the island must be drawn after DrawSea or the
  // water would cut into it.
  cairo_move_to(cr, 372, kHorizon + 1);
  cairo_curve_to(cr, 384, 204, 398, 199, 412, 200);
  cairo_curve_to(cr, 426, 201, 440, 206, 456, kHorizon + 1);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x6C8FA8));
  cairo_fill(cr);
  // The tower ends at y 201, just inside the hill, whose top is near 200 here, so it doesn't
  // float.
  cairo_rectangle(cr, 404, 184, 6, 17);
  SetColour(cr, Hex(0xF2F0EA));
  cairo_fill(cr);
  cairo_rectangle(cr, 404, 189, 6, 3);
  cairo_rectangle(cr, 404, 196, 6, 3);
  SetColour(cr, Hex(0xD0524A));
  cairo_fill(cr);
  // The roof takes the red of the two bands, since a fill clears the path but leaves the source
  // colour set.
  cairo_move_to(cr, 402.5, 184.5);
  cairo_line_to(cr, 407, 179);
  cairo_line_to(cr, 411.5, 184.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The shore line: where the sea's last wave meets the wet sand.
void AddShoreEdge(cairo_t* cr, double baseY, double amplitude, double phase) {
  cairo_move_to(cr, 0, baseY);
  // Adds 81 points and leaves the path open, so a caller can stroke it as foam or close it round
  // the lower corners as sand. Two waves of different length keep the edge from looking regular.
  // It strays at most 1.5 times the amplitude: base 296 with amplitude 3 stays within 291.5 to
  // 300.5.
  for (int x = 0; x <= 640; x += 8) {
    const double y = baseY + amplitude * std::sin(x / 53.0 + phase) + 0.5 * amplitude * std::sin(x / 23.0 + 2 * phase);
    cairo_line_to(cr, x, y);
  }
}

void DrawSea(cairo_t* cr) {
  cairo_pattern_t* sea = cairo_pattern_create_linear(0, kHorizon, 0, 320);
  cairo_pattern_add_color_stop_rgb(sea, 0.0, 0x1E / 255.0, 0x63 / 255.0, 0xA6 / 255.0);
  cairo_pattern_add_color_stop_rgb(sea, 0.45, 0x2E / 255.0, 0x95 / 255.0, 0xBE / 255.0);
  cairo_pattern_add_color_stop_rgb(sea, 1.0, 0x6C / 255.0, 0xC8 / 255.0, 0xCA / 255.0);
  // Runs down to y 336, well below the highest sand edge, so the wavy shore never uncovers bare
  // canvas.
  cairo_rectangle(cr, 0, kHorizon, 640, 120);
  cairo_set_source(cr, sea);
  cairo_fill(cr);
  cairo_pattern_destroy(sea);

  // The sun's path on the water, brightest below it.
  Noise noise(7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // One random t sets both depth and look, for perspective. At t = 0 a glint lies at y 219, within
  // 18 pixels of the sun's x, with alpha 0.75; at t = 1 it lies at 299, within 78 pixels, wider
  // and with alpha 0.35. Those that pass the shore are hidden by DrawSand. The swell loop draws on
  // the same generator, so an added or removed call here moves the swells too.
  for (int i = 0; i < 70; ++i) {
    const double t = noise.Next();
    const double y = kHorizon + 3 + t * 80;
    const double spread = 18 + t * 60;
    const double x = kSunX + noise.Range(-spread, spread);
    const double len = 4 + noise.Next() * (8 + 18 * t);
    cairo_move_to(cr, x - len / 2, y);
    cairo_line_to(cr, x + len / 2, y);
    cairo_set_line_width(cr, 1.2 + t * 1.4);
    SetColour(cr, Hex(0xFFF6D8), 0.75 - 0.4 * t);
    cairo_stroke(cr);
  }
  // Gentle swell lines across the water.
  for (int i = 0; i < 26; ++i) {
    const double t = noise.Next();
    const double y = kHorizon + 8 + t * 72;
    const double x = noise.Range(0, 640);
    const double len = 10 + 30 * t;
    cairo_move_to(cr, x - len / 2, y);
    // Control points 2 pixels up lift the middle of the curve by three quarters of that, 1.5
    // pixels.
    cairo_curve_to(cr, x - len / 4, y - 2, x + len / 4, y - 2, x + len / 2, y);
    cairo_set_line_width(cr, 1.2 + t);
    SetColour(cr, Hex(0xFFFFFF), 0.35);
    cairo_stroke(cr);
  }
  // Horizon haze, so the sea meets the sky softly.
  cairo_pattern_t* haze = cairo_pattern_create_linear(0, kHorizon - 6, 0, kHorizon + 8);
  cairo_pattern_add_color_stop_rgba(haze, 0.0, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(haze, 0.5, 1, 1, 1, 0.35);
  cairo_pattern_add_color_stop_rgba(haze, 1.0, 1, 1, 1, 0.0);
  // Covers y 210 to 224 and is strongest at 217, so it has to come after both sky and sea to
  // soften the line between them.
  cairo_rectangle(cr, 0, kHorizon - 6, 640, 14);
  cairo_set_source(cr, haze);
  cairo_fill(cr);
  cairo_pattern_destroy(haze);
}

void DrawSand(cairo_t* cr) {
  // Wet sand first, then the dry beach over it with a wavy edge, then the foam line on the wet sand.
  cairo_new_path(cr);
  AddShoreEdge(cr, 296, 3, 0.4);
  cairo_line_to(cr, 640, 480);
  cairo_line_to(cr, 0, 480);
  cairo_close_path(cr);
  SetColour(cr, Hex(0xC9A66E));
  cairo_fill(cr);

  cairo_new_path(cr);
  // Repeats the wet sand's arguments exactly, so the foam follows its edge, half on water and half
  // on sand. Change both calls together.
  AddShoreEdge(cr, 296, 3, 0.4);
  cairo_set_line_width(cr, 5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, Hex(0xFFFFFF), 0.9);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // A fainter, thinner wave a little further out, with another phase so that it doesn't run
  // parallel to the first.
  AddShoreEdge(cr, 290, 2.5, 2.0);
  cairo_set_line_width(cr, 2);
  SetColour(cr, Hex(0xFFFFFF), 0.55);
  cairo_stroke(cr);

  cairo_new_path(cr);
  // The dry sand starts about 18 pixels below the wet edge, and the band left between them is what
  // shows as wet sand.
  AddShoreEdge(cr, 314, 4, 1.7);
  cairo_line_to(cr, 640, 480);
  cairo_line_to(cr, 0, 480);
  cairo_close_path(cr);
  cairo_pattern_t* sand = cairo_pattern_create_linear(0, 310, 0, 480);
  cairo_pattern_add_color_stop_rgb(sand, 0.0, 0xF0 / 255.0, 0xD9 / 255.0, 0xA6 / 255.0);
  cairo_pattern_add_color_stop_rgb(sand, 0.5, 0xE0 / 255.0, 0xBE / 255.0, 0x84 / 255.0);
  cairo_pattern_add_color_stop_rgb(sand, 0.8, 0xB8 / 255.0, 0x8E / 255.0, 0x58 / 255.0);
  cairo_pattern_add_color_stop_rgb(sand, 1.0, 0x86 / 255.0, 0x60 / 255.0, 0x38 / 255.0);
  cairo_set_source(cr, sand);
  cairo_fill(cr);
  cairo_pattern_destroy(sand);

  // Grains: fine flecks, none in the front strip where the help line is written.
  Noise noise(1234);
  for (int i = 0; i < 1400; ++i) {
    // The order of the draws is part of the picture: position, shade, then size. Changing it, or
    // the count of grains, rearranges the ripples below as well.
    const double x = noise.Range(0, 640);
    const double y = noise.Range(318, 458);
    const bool light = noise.Next() < 0.5;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 0.5 + noise.Next() * 0.7, 0, 2 * M_PI);
    SetColour(cr, light ? Hex(0xFFF4D6) : Hex(0x8A6438), 0.35);
    cairo_fill(cr);
  }
  // Wind ripples in the dry sand.
  for (int i = 0; i < 18; ++i) {
    const double x = noise.Range(0, 640), y = noise.Range(330, 440);
    const double len = 20 + noise.Next() * 30;
    cairo_move_to(cr, x - len / 2, y);
    cairo_curve_to(cr, x - len / 4, y - 3, x + len / 4, y - 3, x + len / 2, y);
    cairo_set_line_width(cr, 1.3);
    SetColour(cr, Hex(0xA57C48), 0.35);
    cairo_stroke(cr);
  }
}

// Soft shadows cast away from the sun, towards the lower left, under the figures that stand here.
void DrawShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double strength) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // A unit circle stretched to rx by ry gives both the ellipse and its gradient. Neither radius
  // may be zero, as cairo can't invert such a scale and the context would stay in error.
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* shadow = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(shadow, 0.0, 0.30, 0.18, 0.08, strength);
  // For the babe's shadow, 70 by 9 with strength 0.38, the alpha is 0.38 in the middle, 0.266 at
  // 42 pixels to the side and zero at the rim.
  cairo_pattern_add_color_stop_rgba(shadow, 0.6, 0.30, 0.18, 0.08, strength * 0.7);
  cairo_pattern_add_color_stop_rgba(shadow, 1.0, 0.30, 0.18, 0.08, 0.0);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_set_source(cr, shadow);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);
  cairo_restore(cr);
}

void DrawShell(cairo_t* cr, double x, double y, double s, double angle) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The angle is in radians. The shell is drawn around its own origin, so it turns in place rather
  // than about the canvas corner.
  cairo_rotate(cr, angle);
  cairo_scale(cr, s, s);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 4);
  cairo_curve_to(cr, -9, 2, -9, -7, 0, -8);
  cairo_curve_to(cr, 9, -7, 9, 2, 0, 4);
  FillWithOutline(cr, Hex(0xF7D9C4), Hex(0x9A6A52), 0.8);
  // The ribs fan out from one point near the hinge and are stroked together. For a = 0.6 the rib
  // ends at about (4, -5.3), inside the outline.
  for (double a : {-0.6, -0.2, 0.2, 0.6}) {
    cairo_move_to(cr, 0, 3);
    cairo_line_to(cr, 7 * std::sin(a), 3 - 10 * std::cos(a));
  }
  cairo_set_line_width(cr, 0.7);
  SetColour(cr, Hex(0xC48F74));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A striped beach towel lying flat on the sand, foreshortened by the view.
void DrawTowel(cairo_t* cr) {
  // Corners: back left, back right, front right, front left.
  const double corners[4][2] = {{318, 372}, {414, 378}, {424, 412}, {300, 405}};
  // Maps towel coordinates to the picture: u runs from left to right, v from back to front. It
  // blends along the back and front edges, then between them; at(0.5, 0.5) lies between (366, 375)
  // and (362, 408.5), giving (364, 391.75).
  auto at = [&](double u, double v) {
    const double topX = corners[0][0] + (corners[1][0] - corners[0][0]) * u;
    const double topY = corners[0][1] + (corners[1][1] - corners[0][1]) * u;
    const double botX = corners[3][0] + (corners[2][0] - corners[3][0]) * u;
    const double botY = corners[3][1] + (corners[2][1] - corners[3][1]) * u;
    return std::pair<double, double>{topX + (botX - topX) * v, topY + (botY - topY) * v};
  };
  DrawShadow(cr, 364, 396, 66, 20, 0.18);
  const int stripes = 7;
  for (int i = 0; i < stripes; ++i) {
    // The right edge of one stripe is computed just like the left edge of the next, so they meet
    // exactly. An odd count makes both outer stripes red.
    const double u0 = static_cast<double>(i) / stripes, u1 = static_cast<double>(i + 1) / stripes;
    auto [x0, y0] = at(u0, 0);
    auto [x1, y1] = at(u1, 0);
    auto [x2, y2] = at(u1, 1);
    auto [x3, y3] = at(u0, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
    SetColour(cr, i % 2 == 0 ? Hex(0xE8483C) : Hex(0xFFF4E4));
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  // With no current point, the first cairo_line_to acts as a move, so the loop needs no special
  // first corner.
  for (const auto& c : corners) cairo_line_to(cr, c[0], c[1]);
  cairo_close_path(cr);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, Hex(0x8A3A2C), 0.8);
  cairo_stroke(cr);
  // Fringes at the two short ends.
  for (double u : {0.0, 1.0}) {
    // Runs from 1 to 7, which leaves the corners without a fringe.
    for (int k = 1; k < 8; ++k) {
      auto [x, y] = at(u, k / 8.0);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + (u == 0 ? -4 : 4), y + 0.5);
    }
  }
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, Hex(0xF4E6D0));
  cairo_stroke(cr);
}

}  // namespace

Picture DrawBackground() {
  Canvas canvas(640, 480);
  cairo_t* cr = canvas.Cr();
  DrawSky(cr);
  DrawCloud(cr, 268, 112, 0.9);
  DrawCloud(cr, 430, 160, 0.6);
  DrawCloud(cr, 60, 150, 0.7);
  DrawGull(cr, 330, 86, 1.0);
  DrawGull(cr, 352, 100, 0.75);
  DrawGull(cr, 150, 92, 0.6);
  DrawSea(cr);
  DrawIsland(cr);
  DrawSand(cr);
  // These shadows are part of the backdrop and can't follow the figures. If the sign, babe or
  // rocks are placed elsewhere in the scene, the matching numbers here have to change too.
  DrawShadow(cr, 186, 474, 70, 9, 0.38);   // the babe's feet
  DrawShadow(cr, 64, 455, 46, 7, 0.32);    // the sign's post
  DrawShadow(cr, 532, 430, 110, 16, 0.36);  // the rocks
  DrawTowel(cr);
  DrawShell(cr, 300, 350, 1.0, 0.3);
  DrawShell(cr, 446, 398, 0.8, -0.5);
  DrawShell(cr, 262, 442, 0.7, 0.9);
  // Sky, sea and sand cover every pixel, so this picture needs no key colour. WriteContactSheet
  // and WriteSceneMockup look it up by this exact name.
  return canvas.ToOpaquePicture("background.bmp");
}

}  // namespace art
