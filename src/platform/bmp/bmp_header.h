// The BMP decoder's private first step: file and info headers validated into a plain layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bmp/bmp_decoder.h"

namespace platform::bmp {

enum class PixelCoding { Indexed, Rle8, Rle4, Masked, Bgr24 };

// One colour channel of a bit-field pixel: the mask, where it starts and how many bits it has.
struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;  // 0: the channel is absent and reads as 0
};

// Everything the pixel step needs, all checked: sizes within the caps, offsets within the file.
struct BmpLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  PixelCoding coding = PixelCoding::Indexed;
  std::array<ChannelMask, 3> masks{};  // red, green, blue; for Masked
  // Indexed and RLE pictures: the palette as 0x00RRGGBB. Entries past paletteSize stay black, so
  // any 8-bit index reads inside the array and an index beyond the file's palette gives black.
  std::array<std::uint32_t, 256> palette{};
  int paletteSize = 0;
  std::uint64_t pixelOffset = 0;  // first byte of the pixel data; at most the file's length
  std::uint64_t rowStride = 0;    // bytes per stored row, padding included (uncompressed only)
};

struct HeaderResult {
  std::optional<BmpLayout> layout;  // set when the headers are valid
  std::string reason;               // why not, otherwise
};

// Reads and checks every header field with 64-bit arithmetic; allocates nothing. On success the
// uncompressed pixel rows (the last row's padding excepted) are known to lie inside `bytes`.
HeaderResult ParseBmpHeader(std::span<const std::uint8_t> bytes, const BmpLimits& limits);

// A mask as a contiguous channel, or nothing when its set bits are not contiguous.
std::optional<ChannelMask> DescribeMask(std::uint32_t mask);

// The 8-bit value of a channel's raw value, full scale mapped to 255 (5-bit 31 -> 255, 6-bit 63 ->
// 255); channels wider than 8 bits keep their top 8 bits. `bits` is 1 to 32, `value` < 2^bits.
std::uint8_t ExpandChannel(std::uint32_t value, int bits);

}  // namespace platform::bmp
