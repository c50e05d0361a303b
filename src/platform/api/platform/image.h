// A plain XRGB8888 pixel buffer: what surfaces hold, what the decoder yields, what is presented.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace platform {

// Pixel storage starts on a 64-byte line, and from 64 KiB on a 4 KiB page. Copies between our
// buffers and SDL's or the X server's then never have source and destination a few bytes apart
// within a page, which glibc's `rep movsb` copies up to 14 times slower on some CPUs (the 4K
// aliasing penalty): page-aligned buffers meet page-aligned ones exactly, and line-aligned ones
// are at least 32 bytes apart.
inline constexpr std::size_t kPixelLineAlignment = 64;
inline constexpr std::size_t kPixelPageAlignment = 4096;
inline constexpr std::size_t kPixelPageAlignedFrom = 64 * 1024;  // bytes

constexpr std::size_t PixelAlignmentFor(std::size_t bytes) {
  return bytes >= kPixelPageAlignedFrom ? kPixelPageAlignment : kPixelLineAlignment;
}

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() noexcept = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    return static_cast<T*>(::operator new(bytes, std::align_val_t(PixelAlignmentFor(bytes))));
  }
  // The unsized form: Clang declares sized deallocation only with -fsized-deallocation.
  void deallocate(T* p, std::size_t n) noexcept {
    ::operator delete(p, std::align_val_t(PixelAlignmentFor(n * sizeof(T))));
  }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

using PixelVector = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

// Pixels compare with a plain vector of the same values (tests spell expected pixels that way).
inline bool operator==(const PixelVector& a, const std::vector<std::uint32_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Pixels are 0x00RRGGBB, row-major, top row first; the top byte is ignored everywhere.
struct Image {
  int width = 0;
  int height = 0;
  PixelVector pixels;  // width * height entries, aligned as above

  Image() = default;
  Image(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace platform
