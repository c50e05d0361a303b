// The babe's tracking table and kick test.
#include "behaviour/babe_rules.h"

#include <array>

namespace {

struct TrackingRow {
  Variant fromLeft;
  Variant toLeft;
  Integer bFrame;
};

// She turns her head to follow the ball across the screen.
constexpr std::array<TrackingRow, 7> kTrackingTable{{
    {-1000, 50, 0},
    {51, 100, 1},
    {101, 150, 2},
    {151, 230, 3},
    {231, 320, 4},
    {321, 400, 5},
    {401, 1000, 6},
}};

}  // namespace

std::optional<Integer> TrackingFrameFor(Variant aLeft) {
  for (const TrackingRow& row : kTrackingTable) {
    if (aLeft >= row.fromLeft && aLeft <= row.toLeft) return row.bFrame;
  }
  return std::nullopt;
}

bool KickTestHolds(Integer bFrame, Variant aLeft, Variant aTop, Integer korvel) {
  return bFrame > 3 && aLeft < 300 && aLeft > 240 && aTop < 275 && aTop > 175 && korvel == 1;
}
