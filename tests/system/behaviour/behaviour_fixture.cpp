// Shared tools of the behaviour tests.
#include "behaviour_fixture.h"

#include <stdexcept>

namespace behaviour_test {

std::uint32_t ScriptedClock::GetTickCount() {
  ++reads;
  // Before anything has been queued the reading is 0.
  if (!queued_.empty()) {
    last_ = queued_.front();
    queued_.pop_front();
  }
  return last_;
}

void ScriptedClock::Queue(std::initializer_list<std::uint32_t> readings) {
  queued_.insert(queued_.end(), readings.begin(), readings.end());
}

float SpyRandom::Rnd() {
  // Logged before the queue is looked at, so a draw that throws still appears in calls. Running
  // dry throws, which exposes an unplanned draw instead of feeding it a made-up number.
  calls.push_back("Rnd");
  if (queued_.empty()) throw std::logic_error("SpyRandom: no number queued");
  const float value = queued_.front();
  queued_.pop_front();
  return value;
}

}  // namespace behaviour_test
