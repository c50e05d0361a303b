// A rendered line as glyph coverage bytes, and its blend onto an XRGB8888 image in any colour.
#include "platform/soft/text_coverage.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// (v + 127) / 255 without a division, exact for every v up to 255 * 255.
inline std::uint32_t DivideBy255(std::uint32_t v) {
  // For example, 127 gives 255 >> 8 = 0, while 128 gives (256 + 1) >> 8 = 1.
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// Blends each channel with weights a and 255 - a, for a in 0..255. The weights add up to 255, so
// no sum exceeds 255 * 255, the range DivideBy255 needs. The top byte of the result is 0.
inline std::uint32_t Mix(std::uint32_t fore, std::uint32_t back, std::uint32_t a) {
  const std::uint32_t inverse = 255 - a;
  const std::uint32_t r = DivideBy255(((fore >> 16) & 0xFF) * a + ((back >> 16) & 0xFF) * inverse);
  const std::uint32_t g = DivideBy255(((fore >> 8) & 0xFF) * a + ((back >> 8) & 0xFF) * inverse);
  const std::uint32_t b = DivideBy255((fore & 0xFF) * a + (back & 0xFF) * inverse);
  return (r << 16) | (g << 8) | b;
}

}  // namespace

// Negative sizes count as 0, and alpha is cut or padded with zeros to width * height, so the row
// scans below stay within it.
TextCoverage MakeCoverage(int width, int height, std::vector<std::uint8_t> alpha) {
  TextCoverage out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.alpha = std::move(alpha);
  out.alpha.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  out.rows.resize(static_cast<std::size_t>(out.height));
  // Each span runs from the first non-zero byte to one past the last: 0 0 9 0 7 0 gives {2, 5},
  // with the inner zero kept. A blank row gets an empty span.
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* line = out.alpha.data() + static_cast<std::size_t>(row) * out.width;
    int first = 0;
    while (first < out.width && line[first] == 0) ++first;
    int end = out.width;
    while (end > first && line[end - 1] == 0) --end;
    out.rows[static_cast<std::size_t>(row)] = {first, first < end ? end : first};
  }
  return out;
}

// Relies on coverage.rows and coverage.alpha matching its width and height, as MakeCoverage leaves
// them.
void BlendCoverage(Image& dst, int x, int y, const TextCoverage& coverage, std::uint32_t rgb) {
  const std::uint32_t fore = rgb & 0x00FFFFFF;
  // 64-bit bounds so that positions far off the image cannot overflow.
  const long long top = std::max<long long>(0, -static_cast<long long>(y));
  // With y = -3, 8 coverage rows and an image 10 high, rows 3 to 7 are drawn.
  const long long bottom = std::min<long long>(coverage.height, static_cast<long long>(dst.height) - y);
  const long long left = std::max<long long>(0, -static_cast<long long>(x));
  const long long right = std::min<long long>(coverage.width, static_cast<long long>(dst.width) - x);
  if (top >= bottom || left >= right) return;

  for (int row = static_cast<int>(top); row < static_cast<int>(bottom); ++row) {
    const TextCoverage::Span span = coverage.rows[static_cast<std::size_t>(row)];
    const int from = std::max(span.first, static_cast<int>(left));
    const int to = std::min(span.end, static_cast<int>(right));
    if (from >= to) continue;
    const std::uint8_t* a = coverage.alpha.data() + static_cast<std::size_t>(row) * coverage.width;
    // Shifted by x so that coverage columns index it directly; x may be negative, but col is then
    // at least -x.
    std::uint32_t* out = dst.pixels.data() + static_cast<std::size_t>(y + row) * dst.width + x;
    for (int col = from; col < to; ++col) {
      const std::uint32_t c = a[col];
      // Zero coverage leaves the pixel untouched, and 255 stores the colour that Mix would give
      // anyway.
      if (c == 0) continue;
      out[col] = c == 255 ? fore : Mix(fore, out[col], c);
    }
  }
}

}  // namespace platform
