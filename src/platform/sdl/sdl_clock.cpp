// The system's millisecond tick count, on the monotonic clock the pacing sleeps on.
#include "sdl/sdl_clock.h"

#include "soft/frame_pacer.h"

namespace platform {

std::uint32_t SdlClock::GetTickCount() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(MonotonicNanoseconds() / 1'000'000));
}

}  // namespace platform
