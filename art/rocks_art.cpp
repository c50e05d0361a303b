// The rocks: a tall weathered sea stack with boulders heaped at its foot, lit from the upper right,
// wet and darker where they meet the sand.
#include <cmath>
#include <vector>

#include "pictures.h"

namespace art {
namespace {

// Builds the rock picture from back to front: the stack, two middle boulders, three front ones,
// then kelp and a starfish, so that later shapes hide what lies behind them. A boulder is a row of
// numbers with a seed, and Noise turns the seed into its lumps and its crack. The stack and the
// boulders are first filled along a path, then the same path is built again as a clip that keeps
// surface marks inside the shape.
const Rgb kRockLight = Hex(0xC9BBAA);
const Rgb kRock = Hex(0x9A8A7E);
const Rgb kRockShade = Hex(0x645650);
const Rgb kRockLine = Hex(0x3A302E);

// Holds the centre, the half-axes before the outline wanders, and a turn in radians, clockwise on
// screen when positive because y points down. The seed feeds the outline directly and the crack
// through a derived value.
struct Boulder {
  double cx, cy, rx, ry, angle;
  std::uint32_t seed;
};

// A lumpy rounded outline: an ellipse whose radius wanders a little, smoothed with curves.
void AddLumpyPath(cairo_t* cr, const Boulder& b) {
  // DrawBoulder builds this path twice, once to fill and once to clip, so the radii must depend on
  // nothing but the boulder; otherwise the clip would not match the filled shape.
  Noise noise(b.seed);
  const int n = 9;
  std::vector<double> radii(n);
  for (double& r : radii) r = noise.Range(0.88, 1.06);
  // Gives outline point i, turned by the boulder's angle. The caller asks for i from -1 to 10, so
  // the index is wrapped: -1 becomes 8 and 10 becomes 1. Adding n is needed because % keeps the
  // minus sign.
  auto at = [&](int i) {
    const double a = 2 * M_PI * i / n;
    const double r = radii[static_cast<std::size_t>((i % n + n) % n)];
    const double x = b.rx * r * std::cos(a), y = b.ry * r * std::sin(a);
    return std::pair<double, double>{b.cx + x * std::cos(b.angle) - y * std::sin(b.angle),
                                     b.cy + x * std::sin(b.angle) + y * std::cos(b.angle)};
  };
  cairo_new_path(cr);
  // Catmull-Rom through the points, as cubic curves.
  auto [x0, y0] = at(0);
  cairo_move_to(cr, x0, y0);
  for (int i = 0; i < n; ++i) {
    auto [xa, ya] = at(i - 1);
    auto [xb, yb] = at(i);
    auto [xc, yc] = at(i + 1);
    auto [xd, yd] = at(i + 2);
    // The curve leaves b along c - a and reaches c along d - b, the direction in which the next
    // one starts, so the joints are smooth. The last round ends at point 9, which is point 0
    // again.
    cairo_curve_to(cr, xb + (xc - xa) / 6, yb + (yc - ya) / 6, xc - (xd - xb) / 6, yc - (yd - yb) / 6, xc, yc);
  }
  cairo_close_path(cr);
}

void DrawBoulder(cairo_t* cr, const Boulder& b) {
  AddLumpyPath(cr, b);
  const double r = std::max(b.rx, b.ry);
  // The bright inner circle sits up and to the right of the centre, towards the sun: for the
  // boulder at 36, 236 with half-axes 30 and 26 it is at 49.5, 223.
  cairo_pattern_t* fill = cairo_pattern_create_radial(b.cx + 0.45 * b.rx, b.cy - 0.5 * b.ry, 0.1 * r, b.cx, b.cy, 1.25 * r);
  cairo_pattern_add_color_stop_rgb(fill, 0.0, kRockLight.r, kRockLight.g, kRockLight.b);
  cairo_pattern_add_color_stop_rgb(fill, 0.5, kRock.r, kRock.g, kRock.b);
  cairo_pattern_add_color_stop_rgb(fill, 1.0, kRockShade.r, kRockShade.g, kRockShade.b);
  FillPatternWithOutline(cr, fill, kRockLine, 1.8);
  cairo_pattern_destroy(fill);

  cairo_save(cr);
  AddLumpyPath(cr, b);
  // Without this clip the wet layer, which is painted without a path, would darken the whole foot
  // of the canvas.
  cairo_clip(cr);
  // A sequence of its own, so that a change to the number of outline points does not move the
  // crack. Seed 3 gives 100.
  Noise noise(b.seed * 31 + 7);
  // Cracks and pits.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 1; ++i) {
    const double x = b.cx + noise.Range(-0.5, 0.1) * b.rx, y = b.cy + noise.Range(0.0, 0.4) * b.ry;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + noise.Range(4, 10), y + noise.Range(-6, 6));
    cairo_line_to(cr, x + noise.Range(10, 18), y + noise.Range(-4, 10));
    cairo_set_line_width(cr, 1.3);
    SetColour(cr, kRockLine, 0.7);
    cairo_stroke(cr);
  }
  // The lit rim towards the sun.
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, b.cx, b.cy);
  cairo_rotate(cr, b.angle);
  cairo_scale(cr, b.rx * 0.82, b.ry * 0.82);
  cairo_arc(cr, 0, 0, 1, -1.45, -0.35);
  // Restored before the stroke, so the arc keeps its elliptical shape while the pen stays an even
  // 2.6 wide instead of being stretched with the boulder.
  cairo_restore(cr);
  cairo_set_line_width(cr, 2.6);
  SetColour(cr, Hex(0xE8DDCC), 0.75);
  cairo_stroke(cr);
  // Wet and darker near the sand.
  cairo_pattern_t* wet = cairo_pattern_create_linear(0, 262, 0, 314);
  cairo_pattern_add_color_stop_rgba(wet, 0.0, 0.15, 0.12, 0.12, 0.0);
  cairo_pattern_add_color_stop_rgba(wet, 1.0, 0.15, 0.12, 0.12, 0.45);
  cairo_set_source(cr, wet);
  cairo_paint(cr);
  cairo_pattern_destroy(wet);
  cairo_restore(cr);
}

// The crag's outline: a broad, broken ridge of rock with a higher peak towards the sun.
constexpr double kCrag[][2] = {{20, 300}, {16, 232}, {24, 176}, {18, 132}, {30, 100}, {40, 74},  {54, 66},
                               {62, 44},  {76, 48},  {88, 22},  {104, 14}, {116, 32}, {124, 50}, {138, 64},
                               {136, 96}, {150, 130}, {146, 180}, {152, 232}, {148, 300}};

void AddStackPath(cairo_t* cr) {
  cairo_new_path(cr);
  for (const auto& p : kCrag) cairo_line_to(cr, p[0], p[1]);
  cairo_close_path(cr);
}

void DrawStack(cairo_t* cr) {
  AddStackPath(cr);
  // Runs from left to right, so the side away from the sun is dark; the middle tone falls at x =
  // 97.6.
  cairo_pattern_t* fill = cairo_pattern_create_linear(16, 0, 152, 0);
  cairo_pattern_add_color_stop_rgb(fill, 0.0, kRockShade.r, kRockShade.g, kRockShade.b);
  cairo_pattern_add_color_stop_rgb(fill, 0.6, kRock.r, kRock.g, kRock.b);
  cairo_pattern_add_color_stop_rgb(fill, 1.0, kRockLight.r, kRockLight.g, kRockLight.b);
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  FillPatternWithOutline(cr, fill, kRockLine, 1.8);
  cairo_restore(cr);
  cairo_pattern_destroy(fill);
  cairo_save(cr);
  AddStackPath(cr);
  cairo_clip(cr);
  // Facets turned to the sun, lighter, and the shaded faces away from it.
  const double lit[][6] = {{104, 14, 116, 32, 98, 60}, {124, 50, 138, 64, 118, 84}, {136, 96, 150, 130, 128, 122},
                           {62, 44, 76, 48, 66, 72}, {146, 180, 152, 232, 134, 214}};
  // A row holds three corners as x, y pairs. The triangles gather in one path, which a single fill
  // paints after the loop.
  for (const auto& f : lit) {
    cairo_move_to(cr, f[0], f[1]);
    cairo_line_to(cr, f[2], f[3]);
    cairo_line_to(cr, f[4], f[5]);
    cairo_close_path(cr);
  }
  SetColour(cr, kRockLight, 0.75);
  cairo_fill(cr);
  const double dark[][6] = {{30, 100, 40, 74, 50, 112}, {88, 22, 98, 60, 80, 70}, {18, 132, 24, 176, 38, 150}};
  for (const auto& f : dark) {
    cairo_move_to(cr, f[0], f[1]);
    cairo_line_to(cr, f[2], f[3]);
    cairo_line_to(cr, f[4], f[5]);
    cairo_close_path(cr);
  }
  SetColour(cr, kRockShade, 0.6);
  cairo_fill(cr);
  // Ledges and cracks.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double ledges[][6] = {{40, 112, 80, 104, 132, 112}, {24, 162, 74, 152, 146, 164},
                              {20, 206, 90, 198, 150, 210}, {98, 60, 110, 74, 126, 82}};
  for (const auto& l : ledges) {
    cairo_move_to(cr, l[0], l[1]);
    cairo_line_to(cr, l[2], l[3]);
    cairo_line_to(cr, l[4], l[5]);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, kRockLine, 0.6);
    cairo_stroke(cr);
  }
  // Each move starts a separate crack, so one stroke draws the three without joining them.
  cairo_move_to(cr, 80, 104);
  cairo_line_to(cr, 84, 124);
  cairo_line_to(cr, 78, 140);
  cairo_move_to(cr, 112, 166);
  cairo_line_to(cr, 106, 182);
  cairo_move_to(cr, 56, 204);
  cairo_line_to(cr, 60, 222);
  cairo_set_line_width(cr, 1.3);
  SetColour(cr, kRockLine, 0.6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A five-armed starfish resting on a rock.
void DrawStarfish(cairo_t* cr, double cx, double cy, double r, double angle) {
  cairo_new_path(cr);
  // Corners lie 36 degrees apart, even ones at the tips and odd ones in the notches, 4.62 from the
  // centre when r is 11. Taking off a quarter turn points the first tip straight up before angle
  // is applied.
  for (int i = 0; i < 10; ++i) {
    const double a = angle + i * M_PI / 5 - M_PI / 2;
    const double radius = i % 2 == 0 ? r : r * 0.42;
    if (i == 0) cairo_move_to(cr, cx + radius * std::cos(a), cy + radius * std::sin(a));
    else cairo_line_to(cr, cx + radius * std::cos(a), cy + radius * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_pattern_t* fill = LinearGradient(cx - r, cy - r, Hex(0xFFB04A), cx + r, cy + r, Hex(0xE0622A));
  FillPatternWithOutline(cr, fill, Hex(0x7A2E14), 1.3);
  cairo_pattern_destroy(fill);
  // Steps of 72 degrees hit the tips only, so the two dots lie along an arm, at 3.85 and 6.6 when
  // r is 11.
  for (int i = 0; i < 5; ++i) {
    const double a = angle + i * 2 * M_PI / 5 - M_PI / 2;
    for (double d : {0.35, 0.6}) {
      cairo_new_path(cr);
      cairo_arc(cr, cx + d * r * std::cos(a), cy + d * r * std::sin(a), 1.1, 0, 2 * M_PI);
      SetColour(cr, Hex(0xFFE2B0));
      cairo_fill(cr);
    }
  }
}

// Dark kelp strands draped over the foot of the pile.
void DrawKelp(cairo_t* cr, double x, double y, double length, double bend) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - 3, y);
  // Up one side to the tip and back down the other, from a base 6 wide. The strand at 104, 310
  // with length 18 and bend -3 has its tip at 102.5, 292.
  cairo_curve_to(cr, x - 3 + bend, y - length * 0.4, x - 2 - bend, y - length * 0.7, x + bend * 0.5, y - length);
  cairo_curve_to(cr, x + 3 - bend, y - length * 0.7, x + 4 + bend, y - length * 0.4, x + 3, y);
  cairo_close_path(cr);
  FillWithOutline(cr, Hex(0x6E6A34), Hex(0x34301A), 1.2);
}

}  // namespace

Picture DrawRocks() {
  Canvas canvas(166, 314);
  cairo_t* cr = canvas.Cr();
  DrawStack(cr);
  // The last number in a row is the seed; changing it reshapes that boulder alone.
  const Boulder middle[] = {{36, 236, 30, 26, 0.3, 3}, {134, 226, 28, 30, -0.2, 5}};
  for (const Boulder& b : middle) DrawBoulder(cr, b);
  const Boulder front[] = {{34, 284, 32, 26, 0.1, 8}, {128, 280, 36, 30, -0.15, 12}, {80, 290, 34, 22, 0.0, 17}};
  for (const Boulder& b : front) DrawBoulder(cr, b);
  DrawKelp(cr, 58, 308, 22, 3);
  DrawKelp(cr, 104, 310, 18, -3);
  DrawStarfish(cr, 122, 262, 11, 0.2);
  return canvas.ToKeyedPicture("rocks.bmp");
}

}  // namespace art
