// The 24-bit bitmap writer: a 14-byte file header, a 40-byte info header, rows padded to 4 bytes.
#include "bmp_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace art {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const Picture& picture) {
  const std::uint32_t width = static_cast<std::uint32_t>(picture.width);
  const std::uint32_t height = static_cast<std::uint32_t>(picture.height);
  const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * height;
  const std::uint32_t headerBytes = 14 + 40;

  std::vector<std::uint8_t> out;
  out.reserve(headerBytes + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, headerBytes + imageBytes);  // file size
  Put32(out, 0);                         // reserved
  Put32(out, headerBytes);               // offset of the pixels
  Put32(out, 40);                        // BITMAPINFOHEADER
  Put32(out, width);
  Put32(out, height);                    // positive: bottom row first
  Put16(out, 1);                         // planes
  Put16(out, 24);                        // bits per pixel
  Put32(out, 0);                         // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 2835);                      // 72 dots per inch, both ways
  Put32(out, 2835);
  Put32(out, 0);                         // no palette
  Put32(out, 0);
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t y = height - 1 - row;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t rgb = picture.pixels[static_cast<std::size_t>(y) * width + x];
      out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
      out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
      out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
    }
    for (std::uint32_t pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

void WriteBmp24(const Picture& picture, const std::string& path) {
  const std::vector<std::uint8_t> bytes = EncodeBmp24(picture);
  // Written beside the target and renamed over it, so a reader never sees half a file.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot rename " + temporary + " to " + path + ": " + std::strerror(errno));
  }
}

}  // namespace art
