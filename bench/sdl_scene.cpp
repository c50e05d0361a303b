// SDL2's own blitter on the benchmark scene: colour-keyed blits, with and without RLE, a scaled ball,
// blended text lines and the fill.
#include "sdl_scene.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>


namespace bench {

namespace {

// This goes to SDL_SetColorKey as it is, without SDL_MapRGB, because every keyed copy is XRGB8888
// and the number already is the pixel value.
constexpr std::uint32_t kKey = 0x00FF00;

// Call this directly after the failing SDL call: SDL_GetError gives the latest error, which a
// further call could replace.
[[noreturn]] void RaiseSdl(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

// Never returns null. The caller owns the surface and must release it with SDL_FreeSurface.
SDL_Surface* NewSurface(int width, int height, std::uint32_t format) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  if (surface == nullptr) RaiseSdl("SDL_CreateRGBSurfaceWithFormat");
  return surface;
}

// An SDL copy of a picture, keyed on pure green; the unused top byte is cleared, as SDL's key
// compares all 32 bits of an XRGB8888 pixel.
SDL_Surface* KeyedCopy(const platform::Image& image, bool rle) {
  SDL_Surface* surface = NewSurface(image.width, image.height, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < image.height; ++y) {
    // Rows are pitch bytes apart, which may be more than width * 4, so the step is made on a byte
    // pointer before the cast to pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 static_cast<std::size_t>(y) * surface->pitch);
    for (int x = 0; x < image.width; ++x) row[x] = image.At(x, y) & 0x00FFFFFFu;
  }
  if (SDL_SetColorKey(surface, SDL_TRUE, kKey) != 0) RaiseSdl("SDL_SetColorKey");
  // RLE is asked for only after the pixels are written: once a surface is RLE encoded its pixels
  // may be touched only while it is locked, and nothing here locks.
  if (rle && SDL_SetSurfaceRLE(surface, 1) != 0) RaiseSdl("SDL_SetSurfaceRLE");
  return surface;
}

// RECT holds edges, with right and bottom exclusive, while SDL wants a size: {10, 20, 110, 70}
// becomes x 10, y 20, w 100, h 50.
SDL_Rect ToSdl(const platform::RECT& rect) {
  return SDL_Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Swaps the outer bytes and drops the top one: 0x123456 becomes 0x563412. The empty top byte
// leaves room for the coverage that the constructor puts there as alpha.
std::uint32_t BgrToRgb(std::uint32_t bgr) {
  return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

}  // namespace

// The pictures are copied but the layout is only referred to, so `ours` must outlive this object.
SdlScene::SdlScene(BenchScene& ours) : layout_(ours.layout) {
  back_ = NewSurface(640, 480, SDL_PIXELFORMAT_RGB888);
  // This order sets the index that BlitSprite takes; its table of rectangles must keep the same
  // one.
  const platform::Surface sprites[4] = {ours.backdrop, ours.rocks, ours.sign, ours.babe};
  for (int i = 0; i < 4; ++i) {
    plain_[static_cast<std::size_t>(i)] = KeyedCopy(PixelsOf(sprites[i]), false);
    rle_[static_cast<std::size_t>(i)] = KeyedCopy(PixelsOf(sprites[i]), true);
  }
  // The ball gets no RLE copy, so Compose draws it the same way whatever its `rle` says.
  ball_ = KeyedCopy(PixelsOf(ours.ball), false);

  // Each line drawn white on black gives its coverage exactly (full coverage 255, none 0); the
  // line surface keeps the box that holds every covered pixel.
  const std::vector<platform::Image> coverage = OverlayCoverage(layout_);
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    const OverlayLine& line = layout_.lines[i];
    const platform::Image& canvas = coverage[i];
    // The box starts inverted so that the first covered pixel sets all four edges. Right and
    // bottom are exclusive: a lone pixel at (10, 20) gives left 10, top 20, right 11, bottom 21.
    int left = 640, top = 480, right = 0, bottom = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if ((canvas.At(x, y) & 0xFF) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
    // A line without any covered pixel still has left 640 and right 0. It gets no surface, so
    // lines_ can be shorter than layout_.lines.
    if (left >= right) continue;
    SDL_Surface* surface = NewSurface(right - left, bottom - top, SDL_PIXELFORMAT_ARGB8888);
    const std::uint32_t rgb = BgrToRgb(line.colour);
    for (int y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                   static_cast<std::size_t>(y - top) * surface->pitch);
      // Coverage 0x80 with colour 0xFFCC00 gives 0x80FFCC00. Pixels without coverage keep the
      // colour but have alpha 0, so blending leaves the background as it was.
      for (int x = left; x < right; ++x) row[x - left] = ((canvas.At(x, y) & 0xFFu) << 24) | rgb;
    }
    if (SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND) != 0) RaiseSdl("SDL_SetSurfaceBlendMode");
    lines_.push_back({surface, left, top});
  }
}

SdlScene::~SdlScene() {
  for (Line& line : lines_) SDL_FreeSurface(line.surface);
  SDL_FreeSurface(ball_);
  for (SDL_Surface* s : plain_) SDL_FreeSurface(s);
  for (SDL_Surface* s : rle_) SDL_FreeSurface(s);
  SDL_FreeSurface(back_);
}

// `which` must be 0 to 3, as it indexes both the rectangles and the surfaces.
void SdlScene::BlitSprite(int which, bool rle) {
  static const SpriteRects kBackdrop{kWholeScreen, kWholeScreen};
  const SpriteRects* rects[4] = {&kBackdrop, &layout_.rocks, &layout_.sign, &layout_.babe};
  const SpriteRects& r = *rects[which];
  SDL_Rect src = ToSdl(r.src);
  // SDL writes the clipped rectangle back into dst, so it has to be a local copy and not the
  // layout's own. The size drawn comes from src, as an unscaled blit ignores dst's width and
  // height.
  SDL_Rect dst = ToSdl(r.dst);
  SDL_Surface* surface = (rle ? rle_ : plain_)[static_cast<std::size_t>(which)];
  if (SDL_BlitSurface(surface, &src, back_, &dst) != 0) RaiseSdl("SDL_BlitSurface");
}

void SdlScene::BlitBall(int ballSide) {
  const SpriteRects r = layout_.BallAt(ballSide);
  SDL_Rect src = ToSdl(r.src);
  SDL_Rect dst = ToSdl(r.dst);
  if (SDL_BlitScaled(ball_, &src, back_, &dst) != 0) RaiseSdl("SDL_BlitScaled");
}

void SdlScene::BlendLines() {
  for (Line& line : lines_) {
    SDL_Rect dst{line.x, line.y, line.surface->w, line.surface->h};
    if (SDL_BlitSurface(line.surface, nullptr, back_, &dst) != 0) RaiseSdl("SDL_BlitSurface (text)");
  }
}

// Each step covers the ones before, which puts the ball in front of the sign and behind the babe.
// Nothing is cleared first: where the backdrop has the key colour the former frame stays, so a
// comparison from black needs Clear before this.
void SdlScene::Compose(int ballSide, bool rle, bool withText) {
  BlitSprite(0, rle);
  BlitSprite(1, rle);
  BlitSprite(2, rle);
  BlitBall(ballSide);
  BlitSprite(3, rle);
  if (withText) BlendLines();
}

void SdlScene::Clear() {
  if (SDL_FillRect(back_, nullptr, 0) != 0) RaiseSdl("SDL_FillRect");
}

// The back buffer is never given RLE, so its pixels can be read without locking it.
platform::Image SdlScene::Snapshot() const {
  platform::Image image(back_->w, back_->h);
  for (int y = 0; y < back_->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(back_->pixels) +
                                                             static_cast<std::size_t>(y) * back_->pitch);
    for (int x = 0; x < back_->w; ++x) image.At(x, y) = row[x] & 0x00FFFFFFu;
  }
  return image;
}

}  // namespace bench
