// PNG writing of frame pictures over zlib alone, for the Windows build, which has no libpng. The
// bytes are those the Linux build's libpng writes for the same pixels: the same chunks (IHDR, IDAT
// in pieces of 8192 bytes, IEND), the same choice of filter for every row (the smallest sum of
// absolute values over None, Sub, Up, Average and Paeth, the first of equals) and the same deflate
// settings (level 6, a 32 KiB window, memory level 8, filtered-data strategy), so that a replay's
// pictures compare byte for byte across the two.
#include "replay/png_shot.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace replay {

std::string ShotFileName(std::int64_t frame) {
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  return name;
}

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

// A filtered byte's weight in the choice of filter: its distance from zero, bytes of 128 and more
// counting as negative.
inline std::size_t Weight(std::uint8_t v) { return v < 128 ? v : 256u - v; }

inline std::uint8_t Paeth(int a, int b, int c) {
  const int p = b - c;
  const int q = a - c;
  const int pa = std::abs(p);
  const int pb = std::abs(q);
  const int pc = std::abs(p + q);
  return static_cast<std::uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

// Fills `out` (the filter byte, then the row) with the row filtered by the filter of the smallest
// weight; `prior` is the row above (zeros above the first).
void FilterRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n,
               std::array<std::vector<std::uint8_t>, 5>& tries, std::vector<std::uint8_t>& out) {
  std::size_t best = 0;
  std::size_t bestSum = static_cast<std::size_t>(-1);
  for (std::size_t filter = 0; filter < 5; ++filter) {
    std::vector<std::uint8_t>& t = tries[filter];
    t.resize(n + 1);
    t[0] = static_cast<std::uint8_t>(filter);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
      const int up = prior[i];
      const int upLeft = i >= kBytesPerPixel ? prior[i - kBytesPerPixel] : 0;
      int predicted = 0;
      switch (filter) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = Paeth(left, up, upLeft); break;
        default: break;
      }
      const auto v = static_cast<std::uint8_t>((row[i] - predicted) & 0xFF);
      t[i + 1] = v;
      sum += Weight(v);
    }
    if (sum < bestSum) {
      bestSum = sum;
      best = filter;
    }
  }
  out = tries[best];
}

}  // namespace

bool PngShotWriter::Write(const std::string& path, const platform::Image& image, std::string& why) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    why = "cannot write " + path + ": the frame has no pixels";
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * kBytesPerPixel;

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(image.width));
  PutU32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filtering, no interlace
  PutChunk(file, "IHDR", header.data(), header.size());

  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK) {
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
  std::array<std::vector<std::uint8_t>, 5> tries;
  std::vector<std::uint8_t> filtered;
  for (int y = 0; y < image.height && !failed; ++y) {
    const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    std::uint8_t* dst = row_.data();
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = src[x];
      dst[0] = static_cast<std::uint8_t>(p >> 16);
      dst[1] = static_cast<std::uint8_t>(p >> 8);
      dst[2] = static_cast<std::uint8_t>(p);
      dst += 3;
    }
    FilterRow(row_.data(), prior.data(), rowBytes, tries, filtered);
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
