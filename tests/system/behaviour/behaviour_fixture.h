// Shared tools of the behaviour tests: a scripted clock and a spying random source, beside the
// support library's window rig.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/services.h"
#include "support/rig.h"

namespace behaviour_test {

// Hands out queued readings in order; once they run out it repeats the last one. Counts readings.
class ScriptedClock final : public platform::TickClock {
 public:
  std::uint32_t GetTickCount() override;
  void Queue(std::initializer_list<std::uint32_t> readings);
  int reads = 0;

 private:
  std::deque<std::uint32_t> queued_;
  std::uint32_t last_ = 0;
};

// A random source that logs its calls ("Randomize", "Rnd") and hands out queued numbers.
class SpyRandom final : public platform::RandomSource {
 public:
  void Randomize() override { calls.push_back("Randomize"); }
  float Rnd() override;
  void Queue(std::initializer_list<float> values) { queued_.insert(queued_.end(), values.begin(), values.end()); }
  std::vector<std::string> calls;

 private:
  std::deque<float> queued_;
};

}  // namespace behaviour_test
