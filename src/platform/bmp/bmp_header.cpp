// Validates BMP file and info headers into a BmpLayout before anything is allocated.
#include "bmp/bmp_header.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace platform::bmp {
namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kMasksOffset = kFileHeaderSize + 40;  // where bit-field masks always start

// Compression codes of the info header. OS/2 2.x headers reuse 3 and 4 for other codings.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Callers have checked that [pos, pos + n) lies inside `bytes`.
std::uint32_t ReadU16(std::span<const std::uint8_t> bytes, std::uint64_t pos) {
  return static_cast<std::uint32_t>(bytes[pos]) | static_cast<std::uint32_t>(bytes[pos + 1]) << 8;
}

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::uint64_t pos) {
  return ReadU16(bytes, pos) | ReadU16(bytes, pos + 2) << 16;
}

std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::uint64_t pos) {
  return static_cast<std::int32_t>(ReadU32(bytes, pos));
}

HeaderResult Refuse(std::string reason) { return HeaderResult{std::nullopt, std::move(reason)}; }

std::string Str(std::uint64_t v) { return std::to_string(v); }
std::string Str(std::int64_t v) { return std::to_string(v); }

enum class HeaderKind { Os2V1, Os2V2, Windows };

bool IsBitDepth(std::uint32_t bpp) {
  return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The red, green and blue masks of a bit-field picture, checked: each contiguous, pairwise
// disjoint, inside the pixel, and not all zero (a picture with no colour bits at all).
std::optional<std::string> SetMasks(BmpLayout& layout, std::uint32_t red, std::uint32_t green,
                                    std::uint32_t blue) {
  const std::uint32_t raw[3] = {red, green, blue};
  const std::uint64_t pixelBits = layout.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  if ((red | green | blue) == 0) return "bit-field masks are all zero";
  if ((red & green) != 0 || (red & blue) != 0 || (green & blue) != 0) {
    return "bit-field masks overlap";
  }
  for (int i = 0; i < 3; ++i) {
    if ((raw[i] & ~pixelBits) != 0) return "bit-field mask lies outside the " +
                                           std::to_string(layout.bitsPerPixel) + "-bit pixel";
    const std::optional<ChannelMask> channel = DescribeMask(raw[i]);
    if (!channel) return "bit-field mask is not contiguous";
    layout.masks[i] = *channel;
  }
  return std::nullopt;
}

// The header fields the checks read, before any of them is trusted.
struct HeaderFields {
  HeaderKind kind = HeaderKind::Windows;
  std::uint64_t headerSize = 0;   // of the info header
  std::uint64_t headersEnd = 0;   // the first byte after the info header
  std::uint64_t pixelOffset = 0;  // as the file header gives it
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: top-down rows
  std::uint32_t planes = 0;
  std::uint32_t bpp = 0;
  std::uint32_t compression = kBiRgb;
  std::uint64_t colorsUsed = 0;  // 0: the full palette of the bit depth, or what fits
  std::uint64_t paletteEntryBytes = 4;
};

// Why a step refuses the file; nothing when it passes.
using Refusal = std::optional<std::string>;

// The file header: the signature, where the pixel data starts, and which info header follows,
// present in full.
Refusal ReadFileHeader(std::span<const std::uint8_t> bytes, HeaderFields& fields) {
  const std::uint64_t size = bytes.size();
  if (size >= 2 && (bytes[0] != 'B' || bytes[1] != 'M')) return "not a BMP file (no BM signature)";
  if (size < kFileHeaderSize + 4) return "truncated file header (" + Str(size) + " bytes)";

  fields.pixelOffset = ReadU32(bytes, 10);
  fields.headerSize = ReadU32(bytes, 14);
  switch (fields.headerSize) {
    case 12: fields.kind = HeaderKind::Os2V1; break;
    case 16: case 64: fields.kind = HeaderKind::Os2V2; break;
    case 40: case 52: case 56: case 108: case 124: fields.kind = HeaderKind::Windows; break;
    default: return "unsupported info header size " + Str(fields.headerSize);
  }
  fields.headersEnd = kFileHeaderSize + fields.headerSize;
  if (size < fields.headersEnd) return "truncated info header (" + Str(size) + " bytes)";
  return std::nullopt;
}

// The info header's fields by its kind: an OS/2 1.x header has 16-bit sides and three-byte
// palette entries; the others have signed 32-bit sides, and a compression and a colour count
// where the header is long enough to hold them.
void ReadInfoHeader(std::span<const std::uint8_t> bytes, HeaderFields& fields) {
  if (fields.kind == HeaderKind::Os2V1) {
    fields.width = ReadU16(bytes, 18);
    fields.height = ReadU16(bytes, 20);
    fields.planes = ReadU16(bytes, 22);
    fields.bpp = ReadU16(bytes, 24);
    fields.paletteEntryBytes = 3;
    return;
  }
  fields.width = ReadI32(bytes, 18);
  fields.height = ReadI32(bytes, 22);
  fields.planes = ReadU16(bytes, 26);
  fields.bpp = ReadU16(bytes, 28);
  if (fields.headerSize >= 20) fields.compression = ReadU32(bytes, 30);
  if (fields.headerSize >= 36) fields.colorsUsed = ReadU32(bytes, 46);
}

// The picture's shape: one plane, sides and pixel count within the caps, a bit depth we read.
Refusal CheckShape(const HeaderFields& fields, const BmpLimits& limits, BmpLayout& layout) {
  if (fields.planes != 1) return "plane count " + Str(std::uint64_t{fields.planes}) + ", must be 1";
  const std::int64_t maxSide = std::min<std::int64_t>(limits.maxSide, INT_MAX);
  const bool topDown = fields.height < 0;
  const std::int64_t rows = topDown ? -fields.height : fields.height;
  if (fields.width < 1 || fields.width > maxSide) {
    return "width " + Str(fields.width) + " outside 1 to " + Str(maxSide);
  }
  if (rows < 1 || rows > maxSide) return "height " + Str(fields.height) + " outside 1 to " + Str(maxSide);
  if (fields.width * rows > limits.maxPixels) {
    return Str(fields.width) + " x " + Str(rows) + " pixels exceed the cap of " + Str(limits.maxPixels);
  }
  // Embedded pictures carry a bit depth of 0; name them before the depth check refuses them.
  if (fields.kind != HeaderKind::Os2V2 && fields.compression == kBiJpeg) return "embedded JPEG is not supported";
  if (fields.compression == kBiPng) return "embedded PNG is not supported";
  if (!IsBitDepth(fields.bpp)) return "unsupported bit depth " + Str(std::uint64_t{fields.bpp});

  layout.width = static_cast<int>(fields.width);
  layout.height = static_cast<int>(rows);
  layout.topDown = topDown;
  layout.bitsPerPixel = static_cast<int>(fields.bpp);
  return std::nullopt;
}

// The bit-field masks a 16- or 32-bit picture declares, read from the header or, after a 40-byte
// header, from the bytes that follow it (`maskBytes` of them, which the palette then follows).
Refusal ReadMasks(std::span<const std::uint8_t> bytes, const HeaderFields& fields, BmpLayout& layout,
                  std::uint64_t& maskBytes) {
  if (fields.kind == HeaderKind::Os2V2) {
    if (fields.compression == kBiBitfields) return "OS/2 Huffman 1D compression is not supported";
    return "unknown compression " + Str(std::uint64_t{fields.compression});
  }
  if (fields.bpp != 16 && fields.bpp != 32) {
    return "bit fields with " + Str(std::uint64_t{fields.bpp}) + " bits per pixel";
  }
  if (fields.headerSize == 40) maskBytes = fields.compression == kBiAlphaBitfields ? 16 : 12;
  if (bytes.size() < fields.headersEnd + maskBytes) return "truncated bit-field masks";
  layout.coding = PixelCoding::Masked;
  return SetMasks(layout, ReadU32(bytes, kMasksOffset), ReadU32(bytes, kMasksOffset + 4),
                  ReadU32(bytes, kMasksOffset + 8));
}

// How the pixels are coded, from the compression and the bit depth: palette indices, RLE runs,
// bit fields (the fixed 5-5-5 and 8-8-8 ones of uncompressed 16 and 32 bits included) or BGR.
Refusal ChooseCoding(std::span<const std::uint8_t> bytes, const HeaderFields& fields, BmpLayout& layout,
                     std::uint64_t& maskBytes) {
  const std::uint32_t bpp = fields.bpp;
  switch (fields.compression) {
    case kBiRgb:
      if (bpp <= 8) {
        layout.coding = PixelCoding::Indexed;
      } else if (bpp == 24) {
        layout.coding = PixelCoding::Bgr24;
      } else {
        layout.coding = PixelCoding::Masked;
        const bool five = bpp == 16;
        SetMasks(layout, five ? 0x7C00 : 0xFF0000, five ? 0x03E0 : 0xFF00, five ? 0x001F : 0xFF);
      }
      return std::nullopt;
    case kBiRle8:
    case kBiRle4: {
      const bool eight = fields.compression == kBiRle8;
      if (bpp != (eight ? 8u : 4u)) {
        return std::string(eight ? "RLE8" : "RLE4") + " with " + Str(std::uint64_t{bpp}) + " bits per pixel";
      }
      if (layout.topDown) return "top-down rows with RLE compression";
      layout.coding = eight ? PixelCoding::Rle8 : PixelCoding::Rle4;
      return std::nullopt;
    }
    case kBiBitfields:
    case kBiAlphaBitfields:
      return ReadMasks(bytes, fields, layout, maskBytes);
    case kBiJpeg:  // a Windows header's JPEG was refused with the shape
      return "OS/2 RLE24 compression is not supported";
    default:
      return "unknown compression " + Str(std::uint64_t{fields.compression});
  }
}

// Where the pixel data starts: after the headers and masks, and inside the file.
Refusal CheckPixelOffset(const HeaderFields& fields, std::uint64_t paletteStart, std::uint64_t size) {
  if (fields.pixelOffset < paletteStart) {
    return "pixel data offset " + Str(fields.pixelOffset) + " points into the headers";
  }
  if (fields.pixelOffset > size) {
    return "pixel data offset " + Str(fields.pixelOffset) + " past the end of the file (" + Str(size) + " bytes)";
  }
  return std::nullopt;
}

// The palette of a picture of up to 8 bits, which lies between the headers and the pixel data. A
// declared count larger than the bit depth allows is clamped (only the first 2^bpp entries can be
// addressed); a declared count the file does not hold is refused. With no count (0, or an OS/2
// 1.x header), the palette is what fits, up to 2^bpp: writers often leave out unused entries.
Refusal ReadPalette(std::span<const std::uint8_t> bytes, const HeaderFields& fields, std::uint64_t paletteStart,
                    BmpLayout& layout) {
  const std::uint64_t maxEntries = std::uint64_t{1} << fields.bpp;
  const std::uint64_t room = (fields.pixelOffset - paletteStart) / fields.paletteEntryBytes;
  std::uint64_t entries = std::min(fields.colorsUsed, maxEntries);
  if (entries == 0) {
    entries = std::min(room, maxEntries);
    if (entries == 0) return "no palette before the pixel data";
  } else if (entries > room) {
    return "palette of " + Str(entries) + " entries overlaps the pixel data";
  }
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at = paletteStart + i * fields.paletteEntryBytes;
    layout.palette[i] = std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
  }
  layout.paletteSize = static_cast<int>(entries);
  return std::nullopt;
}

// The rows of an uncompressed picture: their stride, and all of them inside the file. The last
// row's padding may be missing: many writers stop at its last pixel.
Refusal CheckPixelRows(const HeaderFields& fields, std::uint64_t size, BmpLayout& layout) {
  const std::uint64_t rowBits = static_cast<std::uint64_t>(fields.width) * fields.bpp;
  layout.rowStride = (rowBits + 31) / 32 * 4;
  const std::uint64_t needed =
      layout.rowStride * static_cast<std::uint64_t>(layout.height - 1) + (rowBits + 7) / 8;
  if (needed > size - fields.pixelOffset) {
    return "truncated pixel data: " + Str(needed) + " bytes needed, " + Str(size - fields.pixelOffset) +
           " present";
  }
  return std::nullopt;
}

}  // namespace

std::optional<ChannelMask> DescribeMask(std::uint32_t mask) {
  if (mask == 0) return ChannelMask{};
  const int shift = std::countr_zero(mask);
  const std::uint32_t run = mask >> shift;
  if ((run & (run + 1)) != 0) return std::nullopt;  // a hole between the set bits
  return ChannelMask{mask, shift, std::popcount(mask)};
}

std::uint8_t ExpandChannel(std::uint32_t value, int bits) {
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  const std::uint32_t max = (1u << bits) - 1;
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

HeaderResult ParseBmpHeader(std::span<const std::uint8_t> bytes, const BmpLimits& limits) {
  HeaderFields fields;
  if (Refusal refusal = ReadFileHeader(bytes, fields)) return Refuse(*refusal);
  ReadInfoHeader(bytes, fields);
  BmpLayout layout;
  if (Refusal refusal = CheckShape(fields, limits, layout)) return Refuse(*refusal);
  std::uint64_t maskBytes = 0;
  if (Refusal refusal = ChooseCoding(bytes, fields, layout, maskBytes)) return Refuse(*refusal);
  const std::uint64_t paletteStart = fields.headersEnd + maskBytes;
  if (Refusal refusal = CheckPixelOffset(fields, paletteStart, bytes.size())) return Refuse(*refusal);
  if (fields.bpp <= 8) {
    if (Refusal refusal = ReadPalette(bytes, fields, paletteStart, layout)) return Refuse(*refusal);
  }
  layout.pixelOffset = fields.pixelOffset;
  if (layout.coding != PixelCoding::Rle8 && layout.coding != PixelCoding::Rle4) {
    if (Refusal refusal = CheckPixelRows(fields, bytes.size(), layout)) return Refuse(*refusal);
  }
  return HeaderResult{layout, {}};
}

}  // namespace platform::bmp
