// RLE4 and RLE8 expansion for the BMP decoder, clipped to the image.
#include "bmp/bmp_rle.h"

#include <algorithm>

namespace platform::bmp {
namespace {

// The cursor counts rows from the bottom, as the stream does; `y` >= height means past the top.
struct Cursor {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

class RowWriter {
 public:
  RowWriter(const BmpLayout& layout, Image& image) : layout_(layout), image_(image) {}

  // Writes `count` pixels from the cursor on, the index of the i-th given by indexAt(i), dropping
  // those past the row's end; the cursor moves by `count` either way.
  template <typename IndexAt>
  void Put(Cursor& at, std::int64_t count, IndexAt indexAt) {
    if (at.y < layout_.height && at.x < layout_.width) {
      const std::int64_t n = std::min<std::int64_t>(count, layout_.width - at.x);
      std::uint32_t* row = &image_.pixels[static_cast<std::size_t>(layout_.height - 1 - at.y) *
                                          static_cast<std::size_t>(layout_.width)];
      for (std::int64_t i = 0; i < n; ++i) row[at.x + i] = layout_.palette[indexAt(i) & 0xFF];
    }
    at.x += count;
  }

 private:
  const BmpLayout& layout_;
  Image& image_;
};

}  // namespace

std::optional<std::string> ExpandRle(std::span<const std::uint8_t> data, const BmpLayout& layout,
                                     Image& image) {
  const bool four = layout.coding == PixelCoding::Rle4;
  RowWriter writer(layout, image);
  Cursor at;
  std::size_t pos = 0;
  // Nothing more can be drawn once the cursor has left the top, so that ends the picture too.
  while (at.y < layout.height) {
    if (data.size() - pos < 2) {
      // Some writers stop after the last pixel without an end-of-bitmap code.
      if (pos == data.size() && at.y == layout.height - 1 && at.x >= layout.width) return std::nullopt;
      return pos == data.size() ? "RLE data ends before the end-of-bitmap code"
                                : "RLE data ends inside a code";
    }
    const std::uint8_t first = data[pos];
    const std::uint8_t second = data[pos + 1];
    pos += 2;
    if (first > 0) {
      // An encoded run: RLE8 repeats one index; RLE4 alternates the byte's two nibbles.
      if (four) {
        writer.Put(at, first, [second](std::int64_t i) { return (i & 1) ? second & 0x0F : second >> 4; });
      } else {
        writer.Put(at, first, [second](std::int64_t) { return second; });
      }
      continue;
    }
    switch (second) {
      case 0:  // end of line
        at.x = 0;
        ++at.y;
        break;
      case 1:  // end of bitmap
        return std::nullopt;
      case 2: {  // delta: move right and up
        if (data.size() - pos < 2) return "RLE data ends inside a delta";
        at.x += data[pos];
        at.y += data[pos + 1];
        pos += 2;
        break;
      }
      default: {  // an absolute run of `second` indices, padded to a 16-bit boundary
        const std::size_t count = second;
        const std::size_t bytes = four ? (count + 1) / 2 : count;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        if (data.size() - pos < bytes) return "RLE data ends inside an absolute run";
        const std::uint8_t* run = data.data() + pos;
        if (four) {
          writer.Put(at, static_cast<std::int64_t>(count), [run](std::int64_t i) {
            const std::uint8_t b = run[i / 2];
            return (i & 1) ? b & 0x0F : b >> 4;
          });
        } else {
          writer.Put(at, static_cast<std::int64_t>(count), [run](std::int64_t i) { return run[i]; });
        }
        // The final padding byte may be missing at the very end of the file.
        pos = std::min(pos + padded, data.size());
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace platform::bmp
