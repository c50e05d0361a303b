// A rendered line as glyph coverage bytes, and its blend onto an XRGB8888 image in any colour.
#include "text/text_coverage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "simd/row_loop.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Each channel becomes round((fore * a + back * (255 - a)) / 255), computed as
// (v + 128 + ((v + 128) >> 8)) >> 8, which is exact for every v up to 255 * 255 and keeps every
// step within 16 bits. Full coverage gives `fore`, zero gives `back`; the top byte is `back`'s.
inline std::uint32_t Mix(std::uint32_t fore, std::uint32_t back, std::uint32_t a) {
  const std::uint32_t inverse = 255 - a;
  // Red and blue share one multiply: each product fits its own 16-bit field.
  std::uint32_t rb = (fore & 0xFF00FF) * a + (back & 0xFF00FF) * inverse + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  std::uint32_t g = ((fore >> 8) & 0xFF) * a + ((back >> 8) & 0xFF) * inverse + 0x80;
  g = (g + (g >> 8)) >> 8;
  return (back & 0xFF000000) | rb | (g << 8);
}

void BlendRowScalar(std::uint32_t* out, const std::uint8_t* a, int count, std::uint32_t fore) {
  for (int i = 0; i < count; ++i) out[i] = Mix(fore, out[i], a[i]);
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes, with the same arithmetic as Mix; a glyph row's span is
// blended whole (zero coverage inside it leaves pixels exactly as they were).
void BlendRowSse2(std::uint32_t* out, const std::uint8_t* a, int count, std::uint32_t fore) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i foreWide = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(fore & 0xFFFFFF)), zero);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i topByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    std::uint32_t four;
    std::memcpy(&four, a + i, sizeof four);
    if (four == 0) continue;
    // a0 a1 a2 a3 -> each pixel's coverage repeated over its four channels.
    __m128i cover = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
    cover = _mm_unpacklo_epi16(cover, cover);
    const __m128i coverLo = _mm_unpacklo_epi32(cover, cover);
    const __m128i coverHi = _mm_unpackhi_epi32(cover, cover);

    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i backLo = _mm_unpacklo_epi8(back, zero);
    const __m128i backHi = _mm_unpackhi_epi8(back, zero);
    __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(foreWide, coverLo),
                                             _mm_mullo_epi16(backLo, _mm_sub_epi16(full, coverLo))),
                               half);
    __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(foreWide, coverHi),
                                             _mm_mullo_epi16(backHi, _mm_sub_epi16(full, coverHi))),
                               half);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    __m128i mixed = _mm_packus_epi16(lo, hi);
    mixed = _mm_or_si128(_mm_andnot_si128(topByte, mixed), _mm_and_si128(topByte, back));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mixed);
  }
  BlendRowScalar(out + i, a + i, count - i, fore);
}
#endif

// One row of coverage onto its pixels: a row loop (simd/row_loop.h). The plain loop, vectorised by
// the compiler, serves every target but the x86-64 baseline, which takes the 16-bit-lane form.
#if defined(KORVEL_MULTIVERSIONING)
KORVEL_ROW_AVX2
void BlendRow(std::uint32_t* __restrict out, const std::uint8_t* __restrict a, int count, std::uint32_t fore) {
  for (int i = 0; i < count; ++i) out[i] = Mix(fore, out[i], a[i]);
}

KORVEL_ROW_BASELINE
void BlendRow(std::uint32_t* __restrict out, const std::uint8_t* __restrict a, int count, std::uint32_t fore) {
  BlendRowSse2(out, a, count, fore);
}
#elif defined(__SSE2__)
void BlendRow(std::uint32_t* out, const std::uint8_t* a, int count, std::uint32_t fore) {
  BlendRowSse2(out, a, count, fore);
}
#else
void BlendRow(std::uint32_t* __restrict out, const std::uint8_t* __restrict a, int count, std::uint32_t fore) {
  BlendRowScalar(out, a, count, fore);
}
#endif

}  // namespace

TextCoverage MakeCoverage(int width, int height, std::vector<std::uint8_t> alpha) {
  TextCoverage out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.alpha = std::move(alpha);
  out.alpha.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  out.rows.resize(static_cast<std::size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* line = out.alpha.data() + static_cast<std::size_t>(row) * out.width;
    int first = 0;
    while (first < out.width && line[first] == 0) ++first;
    int end = out.width;
    while (end > first && line[end - 1] == 0) --end;
    out.rows[static_cast<std::size_t>(row)] = {first, end};
  }
  return out;
}

void BlendCoverage(Image& dst, int x, int y, const TextCoverage& coverage, std::uint32_t rgb) {
  const std::uint32_t fore = rgb & 0x00FFFFFF;
  // 64-bit bounds so that positions far off the image cannot overflow.
  const long long top = std::max<long long>(0, -static_cast<long long>(y));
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
    std::uint32_t* out = dst.pixels.data() + static_cast<std::size_t>(y + row) * dst.width + x;
    BlendRow(out + from, a + from, to - from, fore);
  }
}

}  // namespace platform
