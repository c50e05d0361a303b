// The page's clock, random source and run ending, and the back-end wired together.
#include <emscripten.h>

#include <cmath>

#include "platform/process_exit.h"
#include "web/web_platform.h"

namespace platform {

std::uint32_t WebClock::GetTickCount() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(emscripten_get_now())) & 0xFFFFFFFFu);
}

// The salt keeps two page loads apart even if they re-seed at the same clock reading.
WebRandom::WebRandom() : salt_(std::random_device{}()) { Randomize(); }

void WebRandom::Randomize() {
  const auto now = static_cast<std::uint64_t>(emscripten_get_now() * 1e6);
  std::seed_seq seed{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32), salt_};
  generator_.seed(seed);
}

float WebRandom::Rnd() {
  // The top 24 bits make a float that is exactly representable and strictly below 1.
  return static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
}

void WebTerminator::Terminate(int status) { throw ProcessExit{status}; }

WebPlatform::WebPlatform(const WebOptions& opts)
    : options(opts),
      virtualClock(opts.tickStart),
      virtualRandom(virtualClock, opts.seed),
      display(input, options, options.deterministic ? &virtualClock : nullptr),
      window(input),
      platform_{display,
                options.deterministic ? static_cast<TickClock&>(virtualClock) : static_cast<TickClock&>(realClock),
                options.deterministic ? static_cast<RandomSource&>(virtualRandom) : static_cast<RandomSource&>(realRandom),
                input,
                terminator,
                window,
                nullptr} {}

}  // namespace platform
