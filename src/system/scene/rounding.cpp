// The one rounding of a fraction to a whole number used throughout the scene (ball sizes, speeds):
// to the nearest, a tie to the even one.
#include <cmath>

#include "window/scene_state.h"

std::int64_t RoundHalfEven(double value) {
  // Explicit arithmetic rather than std::nearbyint, which would depend on the thread's rounding mode.
  const double below = std::floor(value);
  const double fraction = value - below;
  auto result = static_cast<std::int64_t>(below);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) {
    ++result;
  }
  return result;
}
