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
  const std::uint64_t size = bytes.size();
  if (size >= 2 && (bytes[0] != 'B' || bytes[1] != 'M')) return Refuse("not a BMP file (no BM signature)");
  if (size < kFileHeaderSize + 4) return Refuse("truncated file header (" + Str(size) + " bytes)");

  const std::uint64_t pixelOffset = ReadU32(bytes, 10);
  const std::uint64_t headerSize = ReadU32(bytes, 14);
  HeaderKind kind = HeaderKind::Windows;
  switch (headerSize) {
    case 12: kind = HeaderKind::Os2V1; break;
    case 16: case 64: kind = HeaderKind::Os2V2; break;
    case 40: case 52: case 56: case 108: case 124: break;
    default: return Refuse("unsupported info header size " + Str(headerSize));
  }
  const std::uint64_t headersEnd = kFileHeaderSize + headerSize;
  if (size < headersEnd) return Refuse("truncated info header (" + Str(size) + " bytes)");

  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t bpp = 0;
  std::uint32_t compression = kBiRgb;
  std::uint64_t colorsUsed = 0;  // 0: the full palette of the bit depth, or what fits
  std::uint64_t paletteEntryBytes = 4;
  if (kind == HeaderKind::Os2V1) {
    width = ReadU16(bytes, 18);
    height = ReadU16(bytes, 20);
    planes = ReadU16(bytes, 22);
    bpp = ReadU16(bytes, 24);
    paletteEntryBytes = 3;
  } else {
    width = ReadI32(bytes, 18);
    height = ReadI32(bytes, 22);
    planes = ReadU16(bytes, 26);
    bpp = ReadU16(bytes, 28);
    if (headerSize >= 20) compression = ReadU32(bytes, 30);
    if (headerSize >= 36) colorsUsed = ReadU32(bytes, 46);
  }

  if (planes != 1) return Refuse("plane count " + Str(std::uint64_t{planes}) + ", must be 1");
  const std::int64_t maxSide = std::min<std::int64_t>(limits.maxSide, INT_MAX);
  const bool topDown = height < 0;
  const std::int64_t rows = topDown ? -height : height;
  if (width < 1 || width > maxSide) {
    return Refuse("width " + Str(width) + " outside 1 to " + Str(maxSide));
  }
  if (rows < 1 || rows > maxSide) {
    return Refuse("height " + Str(height) + " outside 1 to " + Str(maxSide));
  }
  if (width * rows > limits.maxPixels) {
    return Refuse(Str(width) + " x " + Str(rows) + " pixels exceed the cap of " + Str(limits.maxPixels));
  }
  // Embedded pictures carry a bit depth of 0; name them before the depth check refuses them.
  if (kind != HeaderKind::Os2V2 && compression == kBiJpeg) return Refuse("embedded JPEG is not supported");
  if (compression == kBiPng) return Refuse("embedded PNG is not supported");
  if (!IsBitDepth(bpp)) return Refuse("unsupported bit depth " + Str(std::uint64_t{bpp}));

  BmpLayout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(rows);
  layout.topDown = topDown;
  layout.bitsPerPixel = static_cast<int>(bpp);

  std::uint64_t maskBytes = 0;  // masks stored after a 40-byte header
  switch (compression) {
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
      break;
    case kBiRle8:
    case kBiRle4: {
      const bool eight = compression == kBiRle8;
      if (bpp != (eight ? 8u : 4u)) {
        return Refuse(std::string(eight ? "RLE8" : "RLE4") + " with " + Str(std::uint64_t{bpp}) +
                      " bits per pixel");
      }
      if (topDown) return Refuse("top-down rows with RLE compression");
      layout.coding = eight ? PixelCoding::Rle8 : PixelCoding::Rle4;
      break;
    }
    case kBiBitfields:
    case kBiAlphaBitfields: {
      if (kind == HeaderKind::Os2V2) {
        if (compression == kBiBitfields) return Refuse("OS/2 Huffman 1D compression is not supported");
        return Refuse("unknown compression " + Str(std::uint64_t{compression}));
      }
      if (bpp != 16 && bpp != 32) {
        return Refuse("bit fields with " + Str(std::uint64_t{bpp}) + " bits per pixel");
      }
      if (headerSize == 40) maskBytes = compression == kBiAlphaBitfields ? 16 : 12;
      if (size < headersEnd + maskBytes) return Refuse("truncated bit-field masks");
      layout.coding = PixelCoding::Masked;
      if (std::optional<std::string> bad = SetMasks(layout, ReadU32(bytes, kMasksOffset),
                                                    ReadU32(bytes, kMasksOffset + 4),
                                                    ReadU32(bytes, kMasksOffset + 8))) {
        return Refuse(*bad);
      }
      break;
    }
    case kBiJpeg:  // a Windows header's JPEG was refused above
      return Refuse("OS/2 RLE24 compression is not supported");
    default:
      return Refuse("unknown compression " + Str(std::uint64_t{compression}));
  }

  const std::uint64_t paletteStart = headersEnd + maskBytes;
  if (pixelOffset < paletteStart) {
    return Refuse("pixel data offset " + Str(pixelOffset) + " points into the headers");
  }
  if (pixelOffset > size) {
    return Refuse("pixel data offset " + Str(pixelOffset) + " past the end of the file (" + Str(size) + " bytes)");
  }

  if (bpp <= 8) {
    // The palette lies between the headers and the pixel data. A declared count larger than the
    // bit depth allows is clamped (only the first 2^bpp entries can be addressed); a declared
    // count the file does not hold is refused. With no count (0, or an OS/2 1.x header), the
    // palette is what fits, up to 2^bpp: writers often leave out unused entries.
    const std::uint64_t maxEntries = std::uint64_t{1} << bpp;
    const std::uint64_t room = (pixelOffset - paletteStart) / paletteEntryBytes;
    std::uint64_t entries = std::min(colorsUsed, maxEntries);
    if (entries == 0) {
      entries = std::min(room, maxEntries);
      if (entries == 0) return Refuse("no palette before the pixel data");
    } else if (entries > room) {
      return Refuse("palette of " + Str(entries) + " entries overlaps the pixel data");
    }
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint64_t at = paletteStart + i * paletteEntryBytes;
      layout.palette[i] = std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
    }
    layout.paletteSize = static_cast<int>(entries);
  }

  layout.pixelOffset = pixelOffset;
  if (layout.coding != PixelCoding::Rle8 && layout.coding != PixelCoding::Rle4) {
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * bpp;
    layout.rowStride = (rowBits + 31) / 32 * 4;
    // The last row's padding may be missing: many writers stop at its last pixel.
    const std::uint64_t needed = layout.rowStride * static_cast<std::uint64_t>(rows - 1) + (rowBits + 7) / 8;
    if (needed > size - pixelOffset) {
      return Refuse("truncated pixel data: " + Str(needed) + " bytes needed, " + Str(size - pixelOffset) +
                    " present");
    }
  }
  return HeaderResult{layout, {}};
}

}  // namespace platform::bmp
