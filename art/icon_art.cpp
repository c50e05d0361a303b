// The icon: drawn in a 256-unit square and scaled, so that each size is drawn, not shrunk.
#include "icon_art.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "pictures.h"

namespace art {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The returned surface frees itself, but the context is destroyed by hand on both ways out. Pixels
// outside the rounded tile stay transparent, since a new image surface starts cleared and the
// painting is clipped.
Surface DrawIcon(int size) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), &cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  // cairo hands back an error object rather than null, so this one test also catches a surface
  // that could not be made.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    throw std::runtime_error("cannot create a cairo surface for the icon");
  }
  // At size 48 the factor is 0.1875, which makes the 232-unit tile 43.5 pixels wide.
  cairo_scale(cr, size / 256.0, size / 256.0);

  // The tile: sky over sea over sand, with rounded corners.
  AddRoundedRect(cr, 12, 12, 232, 232, 44);
  cairo_clip(cr);
  cairo_pattern_t* sky = LinearGradient(0, 12, Hex(0x7FD3F7), 0, 150, Hex(0x1F8FCF));
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  // The sea reaches down to 190 and the sand starts at 176, so they overlap and no sky shows
  // between them.
  cairo_rectangle(cr, 0, 150, 256, 40);
  SetColour(cr, Hex(0x1670B0));
  cairo_fill(cr);
  cairo_pattern_t* sand = LinearGradient(0, 176, Hex(0xF4DDA0), 0, 244, Hex(0xDDB96A));
  cairo_rectangle(cr, 0, 176, 256, 80);
  cairo_set_source(cr, sand);
  cairo_fill(cr);
  cairo_pattern_destroy(sand);

  // The ball's shadow on the sand, then the ball.
  AddEllipse(cr, 136, 214, 70, 14);
  SetColour(cr, Hex(0x5A4320), 0.35);
  cairo_fill(cr);
  PaintBeachBall(cr, 128, 118, 86, 0);

  cairo_reset_clip(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

}  // namespace

void WriteIconPng(int size, const std::string& path) {
  Surface surface = DrawIcon(size);
  if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path);
  }
}

void WriteIconPixels(int size, const std::string& path) {
  Surface surface = DrawIcon(size);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "// Drawn by korvel_art: the " << size << " x " << size << " icon, 0xAARRGGBB, top row first.\n";
  for (int y = 0; y < size; ++y) {
    // The stride counts bytes and may exceed size * 4, so the row address is worked out before the
    // cast to pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < size; ++x) {
      const std::uint32_t argb = row[x];
      const std::uint32_t a = argb >> 24;
      std::uint32_t rgb = 0;
      // A transparent pixel has no colour to recover and would divide by zero; it is written as
      // 0x00000000u.
      if (a != 0) {
        // Undo cairo's premultiplication.
        const auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        // Adding a / 2 rounds to the nearest value: with alpha 128 a stored 64 becomes (16320 +
        // 64) / 128 = 128.
        rgb = straight((argb >> 16) & 0xFF) << 16 | straight((argb >> 8) & 0xFF) << 8 | straight(argb & 0xFF);
      }
      char value[16];
      std::snprintf(value, sizeof value, "0x%08Xu,", (a << 24) | rgb);
      out << value << (x + 1 == size ? '\n' : ' ');
    }
  }
  out.close();
  // Tested after close(), which flushes the buffer, so a failed open, write or flush is reported
  // here.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
