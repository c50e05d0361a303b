// The memory bound's copy plan: one memcpy per row of everything a frame draws.
#include "memory_bound.h"

#include <cstring>

namespace bench {

// The spans point into the scene's pictures and this object's own images, so the scene must
// outlive it and it must stay where it was built. The coverage images are only measured.
MemoryBound::MemoryBound(const BenchScene& scene, const std::vector<platform::Image>& coverage, int ballSide)
    : target_(640, 480), textSource_(640, 480, 0x00FFFFFF) {
  const SceneLayout& layout = scene.layout;
  AddRows(PixelsOf(scene.backdrop), kWholeScreen, kWholeScreen);
  AddRows(PixelsOf(scene.rocks), layout.rocks.src, layout.rocks.dst);
  AddRows(PixelsOf(scene.sign), layout.sign.src, layout.sign.dst);
  const SpriteRects ball = layout.BallAt(ballSide);
  AddRows(PixelsOf(scene.ball), ball.src, ball.dst);
  AddRows(PixelsOf(scene.babe), layout.babe.src, layout.babe.dst);
  for (const platform::Image& line : coverage) {
    for (int y = 0; y < line.height; ++y) {
      int first = 0;
      while (first < line.width && (line.At(first, y) & 0xFF) == 0) ++first;
      int end = line.width;
      while (end > first && (line.At(end - 1, y) & 0xFF) == 0) --end;
      // A row without text adds nothing. Otherwise the span runs from the first to past the last
      // covered pixel, gaps between letters included: pixels 10 to 19 give 40 bytes.
      if (first == end) continue;
      const std::size_t bytes = static_cast<std::size_t>(end - first) * 4;
      spans_.push_back({&textSource_.At(first, y), &target_.At(first, y), bytes});
      bytes_ += bytes;
      textBytes_ += bytes;
    }
  }
}

// Adds one span per destination row, as wide as the destination. Four source rows drawn on two use
// rows 1 and 3; with equal heights each row maps to itself.
void MemoryBound::AddRows(const platform::Image& source, const platform::RECT& src, const platform::RECT& dst) {
  const std::size_t bytes = static_cast<std::size_t>(dst.right - dst.left) * 4;
  const int srcHigh = src.bottom - src.top;
  const int dstHigh = dst.bottom - dst.top;
  for (int row = 0; row < dstHigh; ++row) {
    // The source row that a nearest-neighbour stretch samples; a stretch reads no more than this.
    const int sy = src.top + static_cast<int>((static_cast<long long>(2 * row + 1) * srcHigh) / (2 * dstHigh));
    const std::uint32_t* from = source.pixels.data() + static_cast<std::size_t>(sy) * source.width + src.left;
    spans_.push_back({from, &target_.At(dst.left, dst.top + row), bytes});
    bytes_ += bytes;
  }
}

// Runs in drawing order, so overlapped pixels are written again, as in the frame.
void MemoryBound::Copy() {
  for (const Span& span : spans_) std::memcpy(span.to, span.from, span.bytes);
}

}  // namespace bench
