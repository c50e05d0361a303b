// Drawing helpers shared by every picture of the scene: colours, a keyed picture, shapes, fonts.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The transparent colour of every sprite: pure green.
inline constexpr std::uint32_t kKeyColour = 0x00FF00;
// What an opaque pixel that happens to be pure green becomes, so that it never keys.
inline constexpr std::uint32_t kNudgedKey = 0x00FE00;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// A colour from 0xRRGGBB.
constexpr Rgb Hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// a blended towards b by t (0 gives a, 1 gives b).
Rgb Mix(Rgb a, Rgb b, double t);

// One finished picture: its file name and 0x00RRGGBB pixels, top row first.
struct Picture {
  std::string fileName;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// A cairo drawing surface of a fixed size that becomes a Picture.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* Cr() const { return cr_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // A sprite: pixels at least half covered keep their own (unpremultiplied) colour, the rest become
  // the key, so no edge pixel is a blend with green. No opaque pixel equals the key.
  Picture ToKeyedPicture(const std::string& fileName);
  // An opaque picture: whatever coverage is missing is flattened against black. No pixel is the key.
  Picture ToOpaquePicture(const std::string& fileName);

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Adds a closed ellipse to the current path.
void AddEllipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Adds a closed tapered capsule (the hull of two circles) from (ax, ay) radius ra to (bx, by) radius rb.
void AddCapsule(cairo_t* cr, double ax, double ay, double ra, double bx, double by, double rb);
// Adds a closed rounded rectangle.
void AddRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Fills the current path with fill and outlines only its outer edge (the union of its parts),
// so overlapping parts read as one shape. Clears the path.
void FillWithOutline(cairo_t* cr, Rgb fill, Rgb outline, double outlineWidth);
// The same, with a pattern as the fill.
void FillPatternWithOutline(cairo_t* cr, cairo_pattern_t* fill, Rgb outline, double outlineWidth);

// A linear gradient with two stops, owned by the caller.
cairo_pattern_t* LinearGradient(double x0, double y0, Rgb c0, double x1, double y1, Rgb c1);

// Fonts are loaded from the project's installed font files, never through a font lookup, so the
// pictures do not depend on what else a machine has installed. Throws when the file is missing.
enum class Face { kBebasNeueBold, kDejaVuSansBold, kDejaVuSans };
void SelectFace(cairo_t* cr, Face face, double pixelSize);
// Releases the loaded fonts; call once when all drawing is done.
void ReleaseFaces();

// Deterministic pseudo-random numbers for texture (sand grains, wood grain): same seed, same values.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  // Uniform in [0, 1).
  double Next();
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state_;
};

}  // namespace art
