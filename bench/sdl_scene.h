// The same scene frame composed with SDL2's own software blitter, for comparison with ours.
#pragma once

#include <array>
#include <vector>

#include "bench_scene.h"
#include "platform/image.h"

struct SDL_Surface;

namespace bench {

// Copies of the benchmark scene's pictures as SDL surfaces (XRGB8888, colour key pure green), once
// plain and once with SDL_RLEACCEL, and the overlay's lines as SDL_ttf blended line surfaces
// (coverage in alpha, the line's colour in RGB) ready to blend with SDL_BLENDMODE_BLEND.
class SdlScene {
 public:
  // The line surfaces hold exactly the coverage our renderer caches for each line (it takes that
  // from SDL_ttf's blended rendering), so both frames blend the same glyphs at the same places.
  explicit SdlScene(BenchScene& ours);
  ~SdlScene();
  SdlScene(const SdlScene&) = delete;
  SdlScene& operator=(const SdlScene&) = delete;

  // Backdrop, rocks, sign, ball (SDL_BlitScaled), babe with SDL_BlitSurface and the colour key,
  // from the RLE copies when `rle`; then the lines when `withText`.
  void Compose(int ballSide, bool rle, bool withText);
  // SDL_FillRect of the whole back buffer with black.
  void Clear();
  // The back buffer's pixels (0x00RRGGBB).
  platform::Image Snapshot() const;

  // The overlay's lines alone, blended onto the back buffer.
  void BlendLines();
  // One sprite alone: 0 backdrop, 1 rocks, 2 sign, 3 babe; plain or RLE.
  void BlitSprite(int which, bool rle);
  void BlitBall(int ballSide);

 private:
  struct Line {
    SDL_Surface* surface = nullptr;
    int x = 0;
    int y = 0;
  };
  const SceneLayout& layout_;
  SDL_Surface* back_ = nullptr;
  std::array<SDL_Surface*, 4> plain_{};  // backdrop, rocks, sign, babe
  std::array<SDL_Surface*, 4> rle_{};
  SDL_Surface* ball_ = nullptr;
  std::vector<Line> lines_;
};

}  // namespace bench
