// The headless back-end wired together: each service references the others it needs.
#include "headless/headless_platform.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options)
    : clock(options.tickStart),
      random(clock, options.seed),
      display(clock, input),
      window(input),
      platform_{display, clock, random, input, terminator, window, nullptr, options.checkDamage} {}

}  // namespace platform
