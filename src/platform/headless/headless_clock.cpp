// The headless tick clock: virtual milliseconds kept in 1/60 ms units, so each frame adds exactly 1000.
#include "headless/headless_platform.h"

namespace platform {

std::uint32_t HeadlessClock::GetTickCount() {
  return static_cast<std::uint32_t>((sixtieths_ / 60u) & 0xFFFFFFFFu);
}

void HeadlessClock::Set(std::uint32_t tick) { sixtieths_ = static_cast<std::uint64_t>(tick) * 60u; }

void HeadlessClock::AdvanceFrame() { sixtieths_ += 1000u; }

void HeadlessClock::AdvanceMs(std::uint32_t ms) { sixtieths_ += static_cast<std::uint64_t>(ms) * 60u; }

}  // namespace platform
