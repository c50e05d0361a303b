// Builds BMP files: field by field, so that a decoder test states the bytes it feeds the decoder,
// or as a plain 24-bit picture of a given colour pattern for the tests that only need a picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace bmptest {

// Every field has a default, so that a test names only the fields it sets: {.width = 2, .bitsPerPixel = 32}.
struct BmpFields {
  std::uint32_t headerSize = 40;  // 12 writes an OS/2 1.x header with 16-bit sides
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bitsPerPixel = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // Written from offset 54 on: after a 40-byte header, or inside a larger one.
  std::vector<std::uint32_t> masks = {};
  // 0x00RRGGBB entries, stored as BGR plus a zero byte (BGR only for a 12-byte header).
  std::vector<std::uint32_t> palette = {};
  std::vector<std::uint8_t> pixels = {};  // the pixel data exactly as stored
  std::optional<std::uint32_t> pixelOffset = {};  // default: right after the palette
};

// The bytes of the file that `fields` describes.
std::vector<std::uint8_t> BuildBmp(const BmpFields& fields);

// Stored rows (bottom row first, as a bottom-up file holds them) each padded to 4 bytes.
std::vector<std::uint8_t> PadRows(const std::vector<std::vector<std::uint8_t>>& rows);

// One stored 24-bit row (BGR bytes) of 0x00RRGGBB pixels, unpadded.
std::vector<std::uint8_t> Bgr(const std::vector<std::uint32_t>& pixels);

// Little-endian 16-bit pixels, unpadded.
std::vector<std::uint8_t> Le16(const std::vector<std::uint16_t>& pixels);

// Little-endian 32-bit pixels.
std::vector<std::uint8_t> Le32(const std::vector<std::uint32_t>& pixels);

// Sets the 32-bit little-endian field at `offset` of a built file (for corrupting one field).
void Poke32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);

// A 24-bit bottom-up file (40-byte header, rows padded to 4 bytes) of width x height whose pixel at
// x, y (y = 0 at the top) is colour(x, y), 0x00RRGGBB.
std::vector<std::uint8_t> Bmp24(int width, int height, const std::function<std::uint32_t(int, int)>& colour);

// Writes `bytes` to `path`; raises std::runtime_error when it cannot.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Bmp24 written to `path`.
void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& colour);

}  // namespace bmptest
