// The SDL back-end's random source.
#pragma once

#include <cstdint>
#include <random>

#include "platform/services.h"

namespace platform {

// A Mersenne Twister, re-seeded from the high-resolution clock by Randomize.
class SdlRandom final : public RandomSource {
 public:
  SdlRandom();
  void Randomize() override;
  float Rnd() override;

 private:
  std::uint32_t salt_;
  std::mt19937 generator_;
};

}  // namespace platform
