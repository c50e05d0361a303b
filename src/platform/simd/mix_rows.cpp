// The scaler's blends as row loops (simd/row_loop.h). The plain loops, vectorised by the compiler,
// serve every target but the x86-64 baseline: it has no 32-bit vector multiply, so it takes a form in
// 16-bit lanes, where a channel's a * (256 - w) + b * w + 128 still fits (at most 65408).
#include "simd/mix_rows.h"

#include "simd/row_loop.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

void MixRowsScalar(std::uint32_t* __restrict out, const std::uint32_t* __restrict upper,
                   const std::uint32_t* __restrict lower, std::uint32_t weight, int count) {
  for (int i = 0; i < count; ++i) out[i] = MixPixel(upper[i], lower[i], weight);
}

void MixColumnsScalar(std::uint32_t* __restrict out, const std::uint32_t* __restrict from,
                      const std::int32_t* __restrict first, const std::int32_t* __restrict second,
                      const std::uint16_t* __restrict weight, int count) {
  for (int i = 0; i < count; ++i) out[i] = MixPixel(from[first[i]], from[second[i]], weight[i]);
}


#if defined(__SSE2__)
// Two pixels of a and of b, widened to 16-bit lanes, mixed with the weights of `w` (a weight a lane),
// rounded, and narrowed back; the top byte is cleared afterwards by the caller's mask.
inline __m128i MixWide(__m128i a, __m128i b, __m128i w) {
  const __m128i full = _mm_set1_epi16(256);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, w)), _mm_mullo_epi16(b, w)), half);
  return _mm_srli_epi16(sum, 8);
}

// Four pixels: the low two and the high two widened, each pair with its own weights.
inline __m128i MixFour(__m128i a, __m128i b, __m128i weightLow, __m128i weightHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = MixWide(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), weightLow);
  const __m128i high = MixWide(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), weightHigh);
  return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

#endif

}  // namespace

#if defined(__SSE2__)
void MixRowsSse2(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
                 int count) {
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixFour(a, b, w, w));
  }
  MixRowsScalar(out + i, upper + i, lower + i, weight, count - i);
}

void MixColumnsSse2(std::uint32_t* out, const std::uint32_t* from, const std::int32_t* first,
                    const std::int32_t* second, const std::uint16_t* weight, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_set_epi32(static_cast<int>(from[first[i + 3]]), static_cast<int>(from[first[i + 2]]),
                                    static_cast<int>(from[first[i + 1]]), static_cast<int>(from[first[i]]));
    const __m128i b = _mm_set_epi32(static_cast<int>(from[second[i + 3]]), static_cast<int>(from[second[i + 2]]),
                                    static_cast<int>(from[second[i + 1]]), static_cast<int>(from[second[i]]));
    // The four weights, each spread over its pixel's four lanes.
    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weight + i));
    const __m128i pairs = _mm_unpacklo_epi16(four, four);        // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i low = _mm_unpacklo_epi32(pairs, pairs);        // w0 x4, w1 x4
    const __m128i high = _mm_unpackhi_epi32(pairs, pairs);       // w2 x4, w3 x4
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixFour(a, b, low, high));
  }
  MixColumnsScalar(out + i, from, first + i, second + i, weight + i, count - i);
}
#endif

#if defined(KORVEL_MULTIVERSIONING)
// GCC dispatches between a function's versions only in a file that holds them all: a caller elsewhere,
// seeing one declaration, would call the baseline's version on every processor. So the versions are
// this file's own, and the functions the header names call them from here.
namespace {

KORVEL_ROW_AVX2
void RowsLoop(std::uint32_t* __restrict out, const std::uint32_t* __restrict upper,
              const std::uint32_t* __restrict lower, std::uint32_t weight, int count) {
  for (int i = 0; i < count; ++i) out[i] = MixPixel(upper[i], lower[i], weight);
}

KORVEL_ROW_BASELINE
void RowsLoop(std::uint32_t* __restrict out, const std::uint32_t* __restrict upper,
              const std::uint32_t* __restrict lower, std::uint32_t weight, int count) {
  MixRowsSse2(out, upper, lower, weight, count);
}

KORVEL_ROW_AVX2
void ColumnsLoop(std::uint32_t* __restrict out, const std::uint32_t* __restrict from,
                 const std::int32_t* __restrict first, const std::int32_t* __restrict second,
                 const std::uint16_t* __restrict weight, int count) {
  for (int i = 0; i < count; ++i) out[i] = MixPixel(from[first[i]], from[second[i]], weight[i]);
}

KORVEL_ROW_BASELINE
void ColumnsLoop(std::uint32_t* __restrict out, const std::uint32_t* __restrict from,
                 const std::int32_t* __restrict first, const std::int32_t* __restrict second,
                 const std::uint16_t* __restrict weight, int count) {
  MixColumnsSse2(out, from, first, second, weight, count);
}

KORVEL_ROW_AVX2
const char* Form() { return "avx2"; }

KORVEL_ROW_BASELINE
const char* Form() { return "baseline"; }

}  // namespace

void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
             int count) {
  RowsLoop(out, upper, lower, weight, count);
}

void MixColumns(std::uint32_t* out, const std::uint32_t* from, const std::int32_t* first,
                const std::int32_t* second, const std::uint16_t* weight, int count) {
  ColumnsLoop(out, from, first, second, weight, count);
}

const char* MixRowsForm() { return Form(); }
#else
// One build for every processor: the baseline's form where there is SSE2, the plain loop elsewhere.
void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
             int count) {
#if defined(__SSE2__)
  MixRowsSse2(out, upper, lower, weight, count);
#else
  MixRowsScalar(out, upper, lower, weight, count);
#endif
}

void MixColumns(std::uint32_t* out, const std::uint32_t* from, const std::int32_t* first,
                const std::int32_t* second, const std::uint16_t* weight, int count) {
#if defined(__SSE2__)
  MixColumnsSse2(out, from, first, second, weight, count);
#else
  MixColumnsScalar(out, from, first, second, weight, count);
#endif
}

const char* MixRowsForm() {
#if defined(__SSE2__)
  return "baseline";
#else
  return "plain";
#endif
}
#endif

KORVEL_ROW_LOOP
void GatherColumns(std::uint32_t* __restrict out, const std::uint32_t* __restrict from,
                   const std::int32_t* __restrict first, int count) {
  for (int i = 0; i < count; ++i) out[i] = from[first[i]];
}

}  // namespace platform
