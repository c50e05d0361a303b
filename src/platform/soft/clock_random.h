// The random source of the programs that run in real time.
#pragma once

#include <cstdint>
#include <random>

#include "platform/services.h"

namespace platform {

// Uniform numbers in [0, 1) from a Mersenne Twister, re-seeded from the monotonic clock by
// Randomize and salted once from the system's random device.
class ClockRandom final : public RandomSource {
 public:
  ClockRandom();
  void Randomize() override;
  float Rnd() override;

 private:
  std::uint32_t salt_;
  std::mt19937 generator_;
};

}  // namespace platform
