// Contact sheet and scene mock-up, drawn from the finished (keyed) pixels, so they show the files.
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {
namespace {

// Builds two PNG images from the finished pictures: a labelled sheet of them all, and four sample
// scenes with the ball at different depths. Both writers fetch pictures by file name through Find,
// copy their pixels with PutPicture, add text through cairo and finish with Save. Pixel copies
// bypass cairo while text goes through it, so the surface is flushed before each copy and marked
// dirty after it. A missing picture or a failed write ends the job with an exception.
const Picture& Find(const std::vector<Picture>& pictures, const std::string& fileName) {
  // The first match wins. The result refers into the caller's vector, so it's valid only while
  // that vector is left unchanged.
  for (const Picture& picture : pictures) {
    if (picture.fileName == fileName) return picture;
  }
  throw std::runtime_error("no picture named " + fileName);
}

// Copies the picture onto the surface at x, y (scaled by scale, nearest), skipping key pixels, as a
// keyed blit does. With checker, key pixels show as a grey checkerboard instead.
void PutPicture(cairo_surface_t* target, const Picture& picture, int x0, int y0, double scale, bool checker) {
  // Finishes cairo's pending drawing before the pixels are touched directly.
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int targetW = cairo_image_surface_get_width(target);
  const int targetH = cairo_image_surface_get_height(target);
  const int w = static_cast<int>(std::lround(picture.width * scale));
  const int h = static_cast<int>(std::lround(picture.height * scale));
  for (int y = 0; y < h; ++y) {
    const int ty = y0 + y;
    // Clips to the whole surface, not to one scene of the mock-up, so a ball there must fit within
    // its own 640 by 480 area.
    if (ty < 0 || ty >= targetH) continue;
    // Nearest sampling steps back from target to source: at scale 0.35 a 100-pixel ball becomes 35
    // rows, and row 34 reads source row 97. Blending neighbours instead would mix the key colour
    // into the edges, and the exact comparison below would miss it.
    const int sy = std::min(picture.height - 1, static_cast<int>(y / scale));
    // The stride is in bytes, so the row is found before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(ty) * stride);
    for (int x = 0; x < w; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= targetW) continue;
      const int sx = std::min(picture.width - 1, static_cast<int>(x / scale));
      const std::uint32_t rgb = picture.pixels[static_cast<std::size_t>(sy) * picture.width + sx];
      if (rgb == kKeyColour) {
        if (!checker) continue;
        // The squares are 8 target pixels wide and counted from the picture's own corner, so they
        // keep their size at any scale.
        const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
        row[tx] = dark ? 0xFFB8B8B8u : 0xFFDCDCDCu;
      } else {
        row[tx] = 0xFF000000u | rgb;
      }
    }
  }
  // Tells cairo that the pixels changed behind its back; without it later drawing could use stale
  // contents.
  cairo_surface_mark_dirty(target);
}

void Save(cairo_surface_t* surface, const std::string& path) {
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

void WriteContactSheet(const std::vector<Picture>& pictures, const std::string& path) {
  // Rows: the 15 balls; the 23 babes in two rows; then sign, rocks, splash and the background.
  const int margin = 16, label = 16;
  const int width = 1568;
  const int ballRowH = 100 + label + margin;
  const double babeScale = 0.5;
  const int babeCellW = 128, babeRowH = 170 + label + margin;
  const int lastRowH = 340 + label + margin;
  // Comes to 48 + 132 + 2 * 202 + 372 = 956. The drawing below advances y by the same row heights,
  // so a new row has to be added in both places.
  const int height = 48 + ballRowH + 2 * babeRowH + lastRowH;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  SetColour(cr, Hex(0x30343C));
  cairo_paint(cr);
  SetColour(cr, Hex(0xFFFFFF));
  SelectFace(cr, Face::kDejaVuSansBold, 18);
  cairo_move_to(cr, margin, 30);
  cairo_show_text(cr, "korvel pictures (key colour shown as a grey checker; babe frames at half size)");

  // Sets face and colour on each call, so captions don't depend on what was drawn before.
  auto caption = [&](const std::string& text, double x, double y) {
    SelectFace(cr, Face::kDejaVuSans, 11);
    SetColour(cr, Hex(0xE8E8E8));
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
  };
  auto put = [&](const Picture& picture, int x, int y, double scale) {
    cairo_surface_flush(surface);
    PutPicture(surface, picture, x, y, scale, true);
  };

  int y = 48;
  for (int frame = 0; frame < 15; ++frame) {
    // The last ball starts at 16 + 14 * 102 = 1444 and ends at 1544, within the sheet's width of
    // 1568.
    const int x = margin + frame * 102;
    put(Find(pictures, "ball" + std::to_string(frame) + ".bmp"), x, y, 1.0);
    caption("ball" + std::to_string(frame) + ".bmp", x, y + 100 + 12);
  }
  y += ballRowH;
  for (int frame = 0; frame < 23; ++frame) {
    // Twelve babes fill the first row and eleven the second; frame 13 lands in row 1, column 1, at
    // x 144.
    const int row = frame / 12, column = frame % 12;
    const int x = margin + column * babeCellW;
    const int top = y + row * babeRowH;
    put(Find(pictures, "babe" + std::to_string(frame) + ".bmp"), x, top, babeScale);
    caption("babe" + std::to_string(frame) + ".bmp", x + 14, top + 170 + 12);
  }
  y += 2 * babeRowH;
  int x = margin;
  for (const char* name : {"sign.bmp", "rocks.bmp", "splash.bmp", "background.bmp"}) {
    const Picture& picture = Find(pictures, name);
    // Only a picture 640 pixels wide is reduced, which brings the background to 480 by 360.
    const double scale = picture.width == 640 ? 0.75 : 1.0;
    put(picture, x, y, scale);
    caption(name, x, y + picture.height * scale + 12);
    x += static_cast<int>(picture.width * scale) + 24;
  }
  // Releases just the drawing context; the surface has its own reference and remains for Save.
  cairo_destroy(cr);
  Save(surface, path);
  cairo_surface_destroy(surface);
}

void WriteSceneMockup(const std::vector<Picture>& pictures, const std::string& path) {
  struct Moment {
    // korvel counts how many of the rocks, sign and babe are drawn after the ball, from 3 for
    // behind all to 0 for in front. ballSize is in pixels, and dividing it by the ball picture's
    // width of 100 gives the scale.
    int korvel, babeFrame, ballFrame, ballLeft, ballTop, ballSize;
  };
  // Ball behind the rocks, behind the sign, behind the babe at a kick, in front of everything.
  const Moment moments[4] = {{3, 6, 3, 520, 300, 35}, {2, 1, 7, 60, 330, 55}, {1, 14, 0, 250, 200, 75},
                             {0, 9, 11, 300, 250, 90}};
  const int sceneW = 640, sceneH = 480, gap = 8;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2 * sceneW + gap, 2 * sceneH + gap);
  cairo_t* cr = cairo_create(surface);
  // The black stays visible as the 8-pixel gap between the scenes.
  SetColour(cr, Hex(0x000000));
  cairo_paint(cr);
  cairo_destroy(cr);
  for (int i = 0; i < 4; ++i) {
    const Moment& m = moments[i];
    // Scenes fill a two by two grid; the last, i = 3, starts at (648, 488).
    const int ox = (i % 2) * (sceneW + gap), oy = (i / 2) * (sceneH + gap);
    const Picture& ball = Find(pictures, "ball" + std::to_string(m.ballFrame) + ".bmp");
    auto drawBall = [&] { PutPicture(surface, ball, ox + m.ballLeft, oy + m.ballTop, m.ballSize / 100.0, false); };
    PutPicture(surface, Find(pictures, "background.bmp"), ox, oy, 1.0, false);
    // The four tests sit between the layers, and exactly one holds for a korvel of 0 to 3, so each
    // scene gets one ball. Their places among the copies are what set its depth.
    if (m.korvel == 3) drawBall();
    PutPicture(surface, Find(pictures, "rocks.bmp"), ox + 474, oy + 123, 1.0, false);
    if (m.korvel == 2) drawBall();
    PutPicture(surface, Find(pictures, "sign.bmp"), ox + 0, oy + 200, 1.0, false);
    if (m.korvel == 1) drawBall();
    PutPicture(surface, Find(pictures, "babe" + std::to_string(m.babeFrame) + ".bmp"), ox + 110, oy + 140, 1.0, false);
    if (m.korvel == 0) drawBall();
  }
  // The texts the game draws over the scene, for judging their contrast (not the game's fonts).
  cr = cairo_create(surface);
  for (int i = 0; i < 4; ++i) {
    const int ox = (i % 2) * (sceneW + gap), oy = (i / 2) * (sceneH + gap);
    cairo_rectangle(cr, ox, oy, sceneW, sceneH);
    cairo_save(cr);
    // A clip can only shrink, so the restore at the end of the loop is essential: without it the
    // second scene's clip would meet the first in nothing and its text would vanish.
    cairo_clip(cr);
    SelectFace(cr, Face::kDejaVuSansBold, 24);
    SetColour(cr, Hex(0xFF0000));
    // Cairo places text by its baseline, so the font size is added to the top position of 5.
    cairo_move_to(cr, ox + 10, oy + 5 + 24);
    cairo_show_text(cr, "Welcome To The DirectDraw7 'Korvel' Demo Program");
    SelectFace(cr, Face::kDejaVuSansBold, 13);
    SetColour(cr, Hex(0x000000));
    cairo_move_to(cr, ox + 100, oy + 40 + 13);
    cairo_show_text(cr, "A layered 2D graphics demo: click the babe's blue bikini bottoms");
    SelectFace(cr, Face::kDejaVuSansBold, 10);
    SetColour(cr, Hex(0x00FFFF));
    cairo_move_to(cr, ox + 5, oy + 465 + 10);
    cairo_show_text(cr, " Clicking Or DoubleClicking Blue Bikini Bottoms Changes The Z_Order Of The BeachBall.  Press 'SpaceBar' To Exit.");
    SelectFace(cr, Face::kDejaVuSansBold, 21);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_move_to(cr, ox + 500, oy + 435 + 20);
    cairo_show_text(cr, ("Korvel = " + std::to_string(moments[i].korvel)).c_str());
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  Save(surface, path);
  cairo_surface_destroy(surface);
}

}  // namespace art
