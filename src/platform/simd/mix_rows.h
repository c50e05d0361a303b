// The linear mix of two XRGB8888 pixels, a row at a time: the frame scaler's two blends.
#pragma once

#include <cstdint>

namespace platform {

// a * (256 - w) + b * w per colour channel, rounded; w in 0..256. The top byte of the result is 0.
inline std::uint32_t MixPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t redBlue = ((a & 0xFF00FFU) * v + (b & 0xFF00FFU) * w + 0x800080U) >> 8;
  const std::uint32_t green = ((a & 0x00FF00U) * v + (b & 0x00FF00U) * w + 0x008000U) >> 8;
  return (redBlue & 0xFF00FFU) | (green & 0x00FF00U);
}

// out[i] = MixPixel(upper[i], lower[i], weight) for i in [0, count): two rows, one weight.
void MixRows(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
             int count);

// out[i] = MixPixel(from[first[i]], from[second[i]], weight[i]) for i in [0, count): the columns of
// one row, each with its own two source columns and weight (0..256).
void MixColumns(std::uint32_t* out, const std::uint32_t* from, const std::int32_t* first,
                const std::int32_t* second, const std::uint16_t* weight, int count);

// out[i] = from[first[i]] for i in [0, count): the columns of one row, each taken from one source column.
void GatherColumns(std::uint32_t* out, const std::uint32_t* from, const std::int32_t* first, int count);

// The form of the blends above that the dispatch runs on this processor: "avx2", "baseline" (the
// x86-64 baseline's 16-bit lanes) or "plain" (one build for every processor).
const char* MixRowsForm();

#if defined(__SSE2__)
// The x86-64 baseline's forms of the two blends, which the dispatch above picks on a processor
// without AVX2; named here so that a test can hold them against MixPixel on any processor.
void MixRowsSse2(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
                 int count);
void MixColumnsSse2(std::uint32_t* out, const std::uint32_t* from, const std::int32_t* first,
                    const std::int32_t* second, const std::uint16_t* weight, int count);
#endif

}  // namespace platform
