// The SDL back-end's tick clock.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace platform {

// Milliseconds on the monotonic clock, reduced modulo 2^32.
class SdlClock final : public TickClock {
 public:
  std::uint32_t GetTickCount() override;
};

}  // namespace platform
