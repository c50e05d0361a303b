// Drawing helpers shared by every picture: the keyed conversion, shapes, outlines and font files.
#include "art_kit.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace art {

// Draws shapes and text through cairo and turns the finished surface into plain 0x00RRGGBB pixels.
// A Canvas owns the surface and its context; callers build up the context's current path, paint it
// with the outline helpers, then convert the surface to a keyed or an opaque Picture. Font faces
// live in globals shared by all canvases: they load on first use and stay until ReleaseFaces,
// which has to follow the last drawing.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Members initialise in the order the class declares them, so surface_ must stay declared before
// cr_, which is created from it.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // A failed surface passes its error on to the context, so this one check covers both calls.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a cairo surface");
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

namespace {

// Reads the canvas's premultiplied ARGB pixels; keyed chooses how partial coverage is resolved.
Picture Convert(cairo_surface_t* surface, int width, int height, const std::string& fileName, bool keyed) {
  // Finishes any pending drawing before the memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is in bytes and may exceed width * 4, so rows are found through it and not through
  // the width.
  const int stride = cairo_image_surface_get_stride(surface);
  Picture picture{fileName, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = row[x];
      const std::uint32_t a = argb >> 24;
      std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      std::uint32_t out;
      if (keyed && a < 128) {
        out = kKeyColour;
      } else {
        // Here a is at least 128, so the divisions cannot hit zero, and adding a / 2 rounds to
        // nearest. Pure red at half coverage is stored as a = 128, r = 128 and comes back as
        // (32640 + 64) / 128 = 255.
        if (keyed && a < 255) {
          // Undo the premultiplication: the pixel shows the shape's own colour, never a blend.
          r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
          g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
          b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
        }
        // Opaque pictures: premultiplied values are already the colour over black.
        out = (r << 16) | (g << 8) | b;
        if (out == kKeyColour) out = kNudgedKey;
      }
      picture.pixels[static_cast<std::size_t>(y) * width + x] = out;
    }
  }
  return picture;
}

}  // namespace

Picture Canvas::ToKeyedPicture(const std::string& fileName) {
  return Convert(surface_, width_, height_, fileName, true);
}

Picture Canvas::ToOpaquePicture(const std::string& fileName) {
  return Convert(surface_, width_, height_, fileName, false);
}

void SetColour(cairo_t* cr, Rgb c, double alpha) {
  if (alpha >= 1.0) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
  } else {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
  }
}

// Draws a unit circle under a scaled matrix. Points are transformed as they are added, so the path
// survives the restore, and a later stroke keeps an even width. Both radii must be non-zero, or
// cairo rejects the matrix and the context stays in error.
void AddEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void AddCapsule(cairo_t* cr, double ax, double ay, double ra, double bx, double by, double rb) {
  const double dx = bx - ax, dy = by - ay;
  const double length = std::hypot(dx, dy);
  cairo_new_sub_path(cr);
  // Past this test the length exceeds the difference of the radii, which keeps the asin argument
  // below within -1 to 1. Coinciding centres also end here, so there is no division by zero.
  if (length <= std::fabs(ra - rb) + 1e-6) {
    // One circle holds the other: the hull is the larger circle.
    if (ra >= rb) cairo_arc(cr, ax, ay, ra, 0, 2 * M_PI);
    else cairo_arc(cr, bx, by, rb, 0, 2 * M_PI);
    cairo_close_path(cr);
    return;
  }
  const double theta = std::atan2(dy, dx);
  const double alpha = M_PI / 2 + std::asin((ra - rb) / length);
  cairo_arc(cr, bx, by, rb, theta - alpha, theta + alpha);
  cairo_arc(cr, ax, ay, ra, theta + alpha, theta - alpha + 2 * M_PI);
  cairo_close_path(cr);
}

// Only the corners are drawn; cairo joins each arc to the previous one with a straight line, which
// makes the sides. r is used as given and should not exceed half the shorter side.
void AddRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void FillPatternWithOutline(cairo_t* cr, cairo_pattern_t* fill, Rgb outline, double outlineWidth) {
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A stroke is centred on the path, so half of it falls inside and gets covered: a width of 1.7
  // strokes 3.4 and leaves 1.7 showing outside the shape.
  cairo_set_line_width(cr, 2 * outlineWidth);
  SetColour(cr, outline);
  cairo_stroke_preserve(cr);
  // The fill covers the inner half of the stroke, and with it every inner seam between parts.
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

void FillWithOutline(cairo_t* cr, Rgb fill, Rgb outline, double outlineWidth) {
  cairo_pattern_t* pattern = cairo_pattern_create_rgb(fill.r, fill.g, fill.b);
  FillPatternWithOutline(cr, pattern, outline, outlineWidth);
  // The context held its own reference while drawing, so this drops only the one created here.
  cairo_pattern_destroy(pattern);
}

cairo_pattern_t* LinearGradient(double x0, double y0, Rgb c0, double x1, double y1, Rgb c1) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(pattern, 0, c0.r, c0.g, c0.b);
  cairo_pattern_add_color_stop_rgb(pattern, 1, c1.r, c1.g, c1.b);
  return pattern;
}

namespace {

struct LoadedFace {
  FT_Face ftFace = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
};

FT_Library gLibrary = nullptr;
// Indexed by the Face value, so a new face needs another slot here and a case in FacePath.
LoadedFace gFaces[3];

const char* FacePath(Face face) {
  switch (face) {
    // Found when the build was configured.
    case Face::kBebasNeueBold: return KORVEL_FONT_BEBAS_NEUE_BOLD;
    case Face::kDejaVuSansBold: return KORVEL_FONT_DEJAVU_SANS_BOLD;
    case Face::kDejaVuSans: return KORVEL_FONT_DEJAVU_SANS;
  }
  return "";
}

cairo_font_face_t* LoadFace(Face face) {
  LoadedFace& loaded = gFaces[static_cast<int>(face)];
  if (loaded.cairoFace) return loaded.cairoFace;
  // The library starts once, with the first face. If loading throws, cairoFace stays null and the
  // next call tries again.
  if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) throw std::runtime_error("cannot start FreeType");
  const char* path = FacePath(face);
  if (FT_New_Face(gLibrary, path, 0, &loaded.ftFace) != 0) {
    throw std::runtime_error(std::string("cannot load the font file ") + path +
                             " (install fonts-dejavu-core and fonts-bebas-neue)");
  }
  loaded.cairoFace = cairo_ft_font_face_create_for_ft_face(loaded.ftFace, 0);
  return loaded.cairoFace;
}

}  // namespace

void SelectFace(cairo_t* cr, Face face, double pixelSize) {
  cairo_set_font_face(cr, LoadFace(face));
  cairo_set_font_size(cr, pixelSize);
  // Unhinted outlines at fractional positions: the glyphs are the same whatever the font settings.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // Keeps glyph advances from being rounded to whole pixels.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Tears down in reverse order of dependence: cairo faces, cairo's caches, FreeType faces, then the
// library. Canvases must be gone by then, because resetting cairo's static data requires that no
// cairo objects are still in use.
void ReleaseFaces() {
  for (LoadedFace& loaded : gFaces) {
    if (loaded.cairoFace) cairo_font_face_destroy(loaded.cairoFace);
    loaded.cairoFace = nullptr;
  }
  // cairo keeps scaled fonts in caches that still refer to the faces; empty them first.
  cairo_debug_reset_static_data();
  for (LoadedFace& loaded : gFaces) {
    if (loaded.ftFace) FT_Done_Face(loaded.ftFace);
    loaded.ftFace = nullptr;
  }
  if (gLibrary) FT_Done_FreeType(gLibrary);
  gLibrary = nullptr;
}

double Noise::Next() {
  // xorshift32: fixed arithmetic, identical on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits over 2^24 stay below 1. Seed 1 steps to 270369, giving 1056 / 16777216, about
  // 0.00006. The state never reaches zero, where it would stick, because the constructor replaces
  // a zero seed.
  return (state_ >> 8) * (1.0 / 16777216.0);
}

}  // namespace art
