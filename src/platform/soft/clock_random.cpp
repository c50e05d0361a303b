// Uniform random numbers in [0, 1), re-seeded from the monotonic clock.
#include "soft/clock_random.h"

#include "soft/frame_pacer.h"

namespace platform {

// The salt keeps two runs apart even if they re-seed at the same clock reading.
ClockRandom::ClockRandom() : salt_(std::random_device{}()) { Randomize(); }

void ClockRandom::Randomize() {
  const auto now = static_cast<std::uint64_t>(MonotonicNanoseconds());
  std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32), salt_};
  generator_.seed(seed);
}

float ClockRandom::Rnd() {
  // The top 24 bits make a float that is exactly representable and strictly below 1.
  return static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace platform
