// DecodeBmp: validated headers, then the rows of an uncompressed or run-length BMP into XRGB8888.
//
// What it decodes: 1, 2, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, BI_BITFIELDS and
// BI_ALPHABITFIELDS (16 and 32 bits), RLE8 and RLE4; Windows 40-, 52-, 56-, 108- and 124-byte and
// OS/2 12-, 16- and 64-byte info headers; bottom-up and top-down rows. How it treats doubtful files:
// - Truncated files are refused (only the final row's padding may be missing). An RLE stream must
//   end with its end-of-bitmap code, unless it stops exactly after the picture's last pixel.
// - The file size and image size fields are not trusted for anything; the real length counts.
// - Palette: a declared count above 2^bpp is clamped; a declared count that the file does not hold
//   before the pixel data is refused; with no count the palette is what fits there. An index past
//   the palette gives black.
// - RLE runs, absolute runs, deltas and ends of line that leave the image are clipped; pixels the
//   stream skips stay black. Top-down RLE is refused.
// - Bit fields must be contiguous, disjoint, inside the pixel and not all zero; a zero channel
//   mask reads as 0. Channels expand so full scale is 255; alpha and unused bits are dropped.
// - Refused as not decodable: embedded JPEG or PNG, OS/2 Huffman and RLE24, CMYK and unknown
//   codings, 64 bits per pixel, bit fields on other depths, planes other than 1.
#include "bmp/bmp_decoder.h"

#include <array>
#include <new>

#include "bmp/bmp_header.h"
#include "bmp/bmp_rle.h"

namespace platform {
namespace {

using bmp::BmpLayout;
using bmp::ChannelMask;
using bmp::PixelCoding;

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void DecodeIndexedRow(const std::uint8_t* src, std::uint32_t* dst, const BmpLayout& layout) {
  const int bpp = layout.bitsPerPixel;
  if (bpp == 8) {
    for (int x = 0; x < layout.width; ++x) dst[x] = layout.palette[src[x]];
    return;
  }
  const int perByte = 8 / bpp;
  const unsigned valueMask = (1u << bpp) - 1;
  for (int x = 0; x < layout.width; ++x) {
    const int shift = 8 - bpp * (x % perByte + 1);  // the leftmost pixel is in the high bits
    dst[x] = layout.palette[(src[x / perByte] >> shift) & valueMask];
  }
}

void DecodeBgr24Row(const std::uint8_t* src, std::uint32_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 3) {
    dst[x] = std::uint32_t{src[2]} << 16 | std::uint32_t{src[1]} << 8 | src[0];
  }
}

// Per channel, the 8-bit value of each of its (at most 256, after narrowing) raw values.
struct ChannelTable {
  ChannelMask mask;
  int narrow = 0;  // right shift that leaves at most 8 bits
  std::array<std::uint8_t, 256> value{};
};

ChannelTable MakeChannelTable(const ChannelMask& mask) {
  ChannelTable table;
  table.mask = mask;
  if (mask.bits == 0) return table;  // an absent channel reads as 0
  table.narrow = mask.bits > 8 ? mask.bits - 8 : 0;
  const int bits = mask.bits - table.narrow;
  for (std::uint32_t v = 0; v < (1u << bits); ++v) {
    table.value[v] = bmp::ExpandChannel(v << table.narrow, mask.bits);
  }
  return table;
}

std::uint32_t Channel(const ChannelTable& t, std::uint32_t pixel) {
  return t.value[((pixel & t.mask.mask) >> t.mask.shift) >> t.narrow];
}

void DecodeMaskedRows(std::span<const std::uint8_t> bytes, const BmpLayout& layout, Image& image) {
  const std::uint8_t* data = bytes.data() + layout.pixelOffset;
  const auto& m = layout.masks;
  const bool plainXrgb = layout.bitsPerPixel == 32 && m[0].mask == 0xFF0000 && m[1].mask == 0xFF00 &&
                         m[2].mask == 0xFF;
  const ChannelTable red = MakeChannelTable(m[0]);
  const ChannelTable green = MakeChannelTable(m[1]);
  const ChannelTable blue = MakeChannelTable(m[2]);
  for (int row = 0; row < layout.height; ++row) {
    const std::uint8_t* src = data + static_cast<std::size_t>(row) * layout.rowStride;
    const int y = layout.topDown ? row : layout.height - 1 - row;
    std::uint32_t* dst = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width)];
    if (plainXrgb) {
      // The common case: BGRX bytes, the fourth (unused or alpha) dropped.
      for (int x = 0; x < layout.width; ++x) dst[x] = ReadLe32(src + 4 * x) & 0xFFFFFF;
    } else if (layout.bitsPerPixel == 32) {
      for (int x = 0; x < layout.width; ++x) {
        const std::uint32_t p = ReadLe32(src + 4 * x);
        dst[x] = Channel(red, p) << 16 | Channel(green, p) << 8 | Channel(blue, p);
      }
    } else {
      for (int x = 0; x < layout.width; ++x) {
        const std::uint32_t p = std::uint32_t{src[2 * x]} | std::uint32_t{src[2 * x + 1]} << 8;
        dst[x] = Channel(red, p) << 16 | Channel(green, p) << 8 | Channel(blue, p);
      }
    }
  }
}

void DecodeRows(std::span<const std::uint8_t> bytes, const BmpLayout& layout, Image& image) {
  const std::uint8_t* data = bytes.data() + layout.pixelOffset;
  for (int row = 0; row < layout.height; ++row) {
    const std::uint8_t* src = data + static_cast<std::size_t>(row) * layout.rowStride;
    const int y = layout.topDown ? row : layout.height - 1 - row;
    std::uint32_t* dst = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width)];
    if (layout.coding == PixelCoding::Bgr24) {
      DecodeBgr24Row(src, dst, layout.width);
    } else {
      DecodeIndexedRow(src, dst, layout);
    }
  }
}

BmpResult Refused(std::string reason) {
  BmpResult result;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

BmpResult DecodeBmp(std::span<const std::uint8_t> bytes, const BmpLimits& limits) {
  const bmp::HeaderResult header = bmp::ParseBmpHeader(bytes, limits);
  if (!header.layout) return Refused(header.reason);
  const BmpLayout& layout = *header.layout;

  BmpResult result;
  try {
    result.image = Image(layout.width, layout.height);
  } catch (const std::bad_alloc&) {
    return Refused("out of memory for a " + std::to_string(layout.width) + " x " +
                   std::to_string(layout.height) + " picture");
  }
  switch (layout.coding) {
    case PixelCoding::Rle8:
    case PixelCoding::Rle4:
      if (std::optional<std::string> bad = bmp::ExpandRle(bytes.subspan(layout.pixelOffset), layout, result.image)) {
        return Refused(*bad);
      }
      break;
    case PixelCoding::Masked:
      DecodeMaskedRows(bytes, layout, result.image);
      break;
    case PixelCoding::Indexed:
    case PixelCoding::Bgr24:
      DecodeRows(bytes, layout, result.image);
      break;
  }
  result.ok = true;
  return result;
}

}  // namespace platform
