// The headless random source: splitmix64, seeded, re-seeded from the virtual clock, queued values first.
#include "headless/headless_platform.h"

namespace platform {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// splitmix64's finaliser: a bijective mix in which every input bit affects every output bit.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void HeadlessRandom::Randomize() {
  const std::uint64_t tick = clock_.GetTickCount();
  state_ = Mix(seed_ ^ Mix(tick + kGolden));
}

float HeadlessRandom::Rnd() {
  if (!queued_.empty()) {
    const float value = queued_.front();
    queued_.pop_front();
    return value;
  }
  // The seed enters every draw, so two seeds differ even before the first Randomize.
  state_ += kGolden;
  const std::uint64_t bits = Mix(state_ ^ seed_);
  // The top 24 bits over 2^24: exact in a float and always below 1.
  return static_cast<float>(bits >> 40) * (1.0f / 16777216.0f);
}

}  // namespace platform
