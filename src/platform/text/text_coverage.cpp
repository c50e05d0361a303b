// A rendered line as glyph coverage bytes, and its blend onto an XRGB8888 image in any colour.
#include "text/text_coverage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(KORVEL_NO_MULTIVERSIONING)
#define KORVEL_BLEND_AVX2 1
// Eight pixels at a time: the same lanes and arithmetic as the four-pixel loop, twice as wide.
__attribute__((target("avx2"))) void BlendRowAvx2(std::uint32_t* out, const std::uint8_t* a, int count,
                                                  std::uint32_t fore) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i foreWide = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(fore & 0xFFFFFF)), zero);
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i topByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, a + i, sizeof eight);
    if (eight == 0) continue;
    // Each 128-bit half holds four pixels; unpacking to 16 bits takes pixels 0, 1 (and 4, 5) to `lo`
    // and 2, 3 (and 6, 7) to `hi`, so the coverage is spread in the same order.
    const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)), _mm_setzero_si128());
    const __m128i first = _mm_unpacklo_epi16(a16, a16);   // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i second = _mm_unpackhi_epi16(a16, a16);  // a4 a4 a5 a5 a6 a6 a7 a7
    const __m256i coverLo = _mm256_set_m128i(_mm_unpacklo_epi32(second, second), _mm_unpacklo_epi32(first, first));
    const __m256i coverHi = _mm256_set_m128i(_mm_unpackhi_epi32(second, second), _mm_unpackhi_epi32(first, first));

    const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
    const __m256i backLo = _mm256_unpacklo_epi8(back, zero);
    const __m256i backHi = _mm256_unpackhi_epi8(back, zero);
    __m256i lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(foreWide, coverLo),
                                                   _mm256_mullo_epi16(backLo, _mm256_sub_epi16(full, coverLo))),
                                  half);
    __m256i hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(foreWide, coverHi),
                                                   _mm256_mullo_epi16(backHi, _mm256_sub_epi16(full, coverHi))),
                                  half);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    __m256i mixed = _mm256_packus_epi16(lo, hi);
    mixed = _mm256_or_si256(_mm256_andnot_si256(topByte, mixed), _mm256_and_si256(topByte, back));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mixed);
  }
  BlendRowSse2(out + i, a + i, count - i, fore);
}
#endif

using BlendRowFunction = void (*)(std::uint32_t*, const std::uint8_t*, int, std::uint32_t);

// The widest loop this processor runs, chosen once.
BlendRowFunction ChooseBlendRow() {
#if defined(KORVEL_BLEND_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return BlendRowAvx2;
#endif
  return BlendRowSse2;
}

void BlendRow(std::uint32_t* out, const std::uint8_t* a, int count, std::uint32_t fore) {
  static const BlendRowFunction chosen = ChooseBlendRow();
  chosen(out, a, count, fore);
}
#else
void BlendRow(std::uint32_t* out, const std::uint8_t* a, int count, std::uint32_t fore) {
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
