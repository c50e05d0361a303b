// PNG writing of frame pictures over zlib alone, for the Windows build, which has no libpng. The
// bytes are those the Linux build's libpng writes for the same pixels (tools/replay/png_shot.cpp):
// the same chunks (IHDR, IDAT in pieces of 8192 bytes, IEND), the same filter for every row and the
// same deflate settings as libpng makes of the shared ones (replay/shot_format.h: zlib's level; then
// a 32 KiB window, memory level 8, the filtered-data strategy), so that a replay's pictures compare
// byte for byte across the two. A change to either writer shows in the windows.replay test.
#include "replay/png_shot.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "replay/shot_format.h"

namespace replay {

namespace {

constexpr std::size_t kIdatPiece = 8192;
constexpr int kBytesPerPixel = 3;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  PutU32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

// The "up" filter: each byte less the one above it (zeros above the first row), after the filter's
// type byte.
void FilterUp(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::vector<std::uint8_t>& out) {
  out.resize(n + 1);
  out[0] = kShotRowFilter;
  for (std::size_t i = 0; i < n; ++i) out[i + 1] = static_cast<std::uint8_t>((row[i] - prior[i]) & 0xFF);
}

}  // namespace

bool PngShotWriter::Write(const std::string& path, const platform::Image& image, std::string& why) {
  if (!ShotHasPixels(path, image, why)) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * kBytesPerPixel;

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(image.width));
  PutU32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filtered rows, no interlace
  PutChunk(file, "IHDR", header.data(), header.size());

  z_stream z{};
  if (deflateInit2(&z, kShotCompressionLevel, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK) {
    why = "cannot write " + path + ": out of memory";
    return false;
  }
  std::array<std::uint8_t, kIdatPiece> piece{};
  z.next_out = piece.data();
  z.avail_out = kIdatPiece;
  bool failed = false;
  auto feed = [&](const std::uint8_t* data, std::size_t size, int flush) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
      const int status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) {
        failed = true;
        return;
      }
      if (z.avail_out == 0) {
        PutChunk(file, "IDAT", piece.data(), kIdatPiece);
        z.next_out = piece.data();
        z.avail_out = kIdatPiece;
        continue;
      }
      if (flush == Z_FINISH ? status == Z_STREAM_END : z.avail_in == 0) return;
    }
  };

  row_.resize(rowBytes);
  std::vector<std::uint8_t> prior(rowBytes, 0);
  std::vector<std::uint8_t> filtered;
  for (int y = 0; y < image.height && !failed; ++y) {
    ShotRow(image, y, row_.data());
    FilterUp(row_.data(), prior.data(), rowBytes, filtered);
    feed(filtered.data(), filtered.size(), Z_NO_FLUSH);
    prior.swap(row_);
    row_.resize(rowBytes);
  }
  if (!failed) feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  if (failed) {
    why = "cannot write " + path + ": deflate failed";
    return false;
  }
  const std::size_t rest = kIdatPiece - z.avail_out;
  if (rest > 0) PutChunk(file, "IDAT", piece.data(), rest);
  PutChunk(file, "IEND", nullptr, 0);

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  int err = errno;
  ok = std::fflush(out) == 0 && ok;
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::remove(path.c_str());  // no partial picture is left behind
    why = "cannot write " + path + ": " + std::strerror(err ? err : EIO);
  }
  return ok;
}

}  // namespace replay
