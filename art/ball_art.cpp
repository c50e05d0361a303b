// The beach ball: six panels and two white caps on a sphere, turned 24 degrees per frame.
#include <cmath>
#include <string>
#include <vector>

#include "pictures.h"

namespace art {
namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 Normalised(Vec3 v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}

// The ball's pose on the screen: the pole leans towards the viewer and to the right, so a cap and
// the panels' curves show; x right, y down, z towards the viewer.
struct BallView {
  double spin;  // radians about the pole

  Vec3 Place(double longitude, double latitude) const {
    const double phi = longitude + spin;
    Vec3 p{std::cos(latitude) * std::cos(phi), std::sin(latitude), std::cos(latitude) * std::sin(phi)};
    // Lean the pole towards the viewer.
    const double tilt = 32.0 * M_PI / 180.0;
    Vec3 q{p.x, p.y * std::cos(tilt) - p.z * std::sin(tilt), p.y * std::sin(tilt) + p.z * std::cos(tilt)};
    // Roll it in the picture plane (y up here; flipped to screen y below).
    const double roll = -24.0 * M_PI / 180.0;
    return {q.x * std::cos(roll) - q.y * std::sin(roll), -(q.x * std::sin(roll) + q.y * std::cos(roll)), q.z};
  }
};

// Where the ball lies on the canvas.
struct Disc {
  double cx, cy, r;
};

// Adds the visible (front) part of a convex region of the sphere, given by its boundary, as one
// closed path. Where the boundary goes behind the ball the path follows the ball's rim instead.
// Returns false when nothing of the region faces the viewer.
bool AddFrontRegion(cairo_t* cr, const Disc& disc, const std::vector<Vec3>& boundary) {
  struct Point {
    Vec3 p;
    bool exit;   // the boundary leaves the front here
    bool entry;  // the boundary comes back to the front here
  };
  std::vector<Point> clipped;
  const std::size_t n = boundary.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 a = boundary[i];
    const Vec3 b = boundary[(i + 1) % n];
    const bool aFront = a.z >= 0, bFront = b.z >= 0;
    if (aFront) clipped.push_back({a, false, false});
    if (aFront != bFront) {
      const double t = a.z / (a.z - b.z);
      Vec3 cross = Normalised({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0});
      clipped.push_back({cross, aFront, !aFront});
    }
  }
  if (clipped.size() < 3) return false;
  cairo_new_sub_path(cr);
  const std::size_t m = clipped.size();
  for (std::size_t i = 0; i < m; ++i) {
    const Point& here = clipped[i];
    cairo_line_to(cr, disc.cx + disc.r * here.p.x, disc.cy + disc.r * here.p.y);
    const Point& next = clipped[(i + 1) % m];
    if (here.exit && next.entry) {
      // Along the rim, the short way round (the region is convex).
      for (int s = 1; s < 24; ++s) {
        const double t = s / 24.0;
        Vec3 rim = Normalised({here.p.x + (next.p.x - here.p.x) * t, here.p.y + (next.p.y - here.p.y) * t, 0.0});
        cairo_line_to(cr, disc.cx + disc.r * rim.x, disc.cy + disc.r * rim.y);
      }
    }
  }
  cairo_close_path(cr);
  return true;
}

std::vector<Vec3> PanelBoundary(const BallView& view, double lon0, double lon1) {
  std::vector<Vec3> points;
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) points.push_back(view.Place(lon0, -M_PI / 2 + M_PI * i / steps));
  for (int i = steps - 1; i >= 1; --i) points.push_back(view.Place(lon1, -M_PI / 2 + M_PI * i / steps));
  return points;
}

std::vector<Vec3> CapBoundary(const BallView& view, bool north) {
  std::vector<Vec3> points;
  const double latitude = (north ? 1 : -1) * 71.0 * M_PI / 180.0;
  for (int i = 0; i < 96; ++i) points.push_back(view.Place(2 * M_PI * i / 96, latitude));
  return points;
}

}  // namespace

void PaintBeachBall(cairo_t* cr, double cx, double cy, double radius, int frame) {
  const Disc disc{cx, cy, radius};
  const BallView view{2 * M_PI * frame / kBallFrames};
  const Rgb outline = Hex(0x2A2238);
  const Rgb panels[6] = {Hex(0xE8332E), Hex(0xFAF7EE), Hex(0xFFCC29), Hex(0xFAF7EE), Hex(0x2F6FD8), Hex(0xFAF7EE)};

  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_clip(cr);
  SetColour(cr, panels[1]);
  cairo_paint(cr);
  for (int i = 0; i < 6; ++i) {
    const double lon0 = i * M_PI / 3, lon1 = (i + 1) * M_PI / 3;
    cairo_new_path(cr);
    if (!AddFrontRegion(cr, disc, PanelBoundary(view, lon0, lon1))) continue;
    SetColour(cr, panels[i]);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.9);
    SetColour(cr, outline, 0.35);
    cairo_stroke(cr);
  }
  for (bool north : {true, false}) {
    cairo_new_path(cr);
    if (!AddFrontRegion(cr, disc, CapBoundary(view, north))) continue;
    SetColour(cr, Hex(0xFFFDF6));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, outline, 0.5);
    cairo_stroke(cr);
  }
  // Light from the sun, high on the right: a soft body shade away from it, then the sheen.
  const double lx = cx + 0.36 * radius, ly = cy - 0.42 * radius;
  cairo_pattern_t* shade = cairo_pattern_create_radial(lx, ly, 0, lx, ly, 1.55 * radius);
  cairo_pattern_add_color_stop_rgba(shade, 0.0, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 0.45, 0.1, 0.05, 0.2, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 1.0, 0.1, 0.05, 0.2, 0.55);
  cairo_set_source(cr, shade);
  cairo_paint(cr);
  cairo_pattern_destroy(shade);
  cairo_pattern_t* sheen = cairo_pattern_create_radial(lx, ly, 0, lx, ly, 0.55 * radius);
  cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1, 1, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, sheen);
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);
  cairo_save(cr);
  cairo_translate(cr, lx + 0.04 * radius, ly - 0.02 * radius);
  cairo_rotate(cr, 0.6);
  AddEllipse(cr, 0, 0, 0.17 * radius, 0.1 * radius);
  cairo_restore(cr);
  SetColour(cr, Hex(0xFFFFFF), 0.8);
  cairo_fill(cr);
  cairo_restore(cr);

  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_set_line_width(cr, 0.052 * radius);
  SetColour(cr, outline);
  cairo_stroke(cr);
}

Picture DrawBall(int frame) {
  Canvas canvas(100, 100);
  PaintBeachBall(canvas.Cr(), 50, 50, 46.5, frame);
  return canvas.ToKeyedPicture("ball" + std::to_string(frame) + ".bmp");
}

}  // namespace art
