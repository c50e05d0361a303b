// The memory bound of a scene frame: plain copies of exactly the bytes the frame must read and write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench_scene.h"
#include "platform/image.h"

namespace bench {

// A frame must read each picture's pixels that it samples and write each destination pixel that it
// draws: the backdrop's 640 x 480, each sprite's destination rectangle, and each text row's covered
// span. The bound copies those spans with memcpy, row by row, from the real pictures into a 640 x 480
// image at the same places. (The black fill is not counted: a fill followed by an opaque backdrop
// can be one pass, so the bound is what a perfect frame would cost.)
class MemoryBound {
 public:
  MemoryBound(const BenchScene& scene, const std::vector<platform::Image>& coverage, int ballSide);

  void Copy();
  // Bytes copied per frame (each read once and written once).
  std::size_t Bytes() const { return bytes_; }
  std::size_t TextBytes() const { return textBytes_; }

 private:
  struct Span {
    const std::uint32_t* from;
    std::uint32_t* to;
    std::size_t bytes;
  };
  void AddRows(const platform::Image& source, const platform::RECT& src, const platform::RECT& dst);

  platform::Image target_;
  platform::Image textSource_;
  std::vector<Span> spans_;
  std::size_t bytes_ = 0;
  std::size_t textBytes_ = 0;
};

}  // namespace bench
