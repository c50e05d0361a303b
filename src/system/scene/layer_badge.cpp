// The layer badge's step.
#include "scene/layer_badge.h"

bool StepLayerBadge(std::array<Integer, 2>& layerBadge, std::array<Byte, 2>& badgeCount) {
  if (layerBadge[0] != kTrue) return false;
  if (layerBadge[1] == 0) {
    // Light phase; its fourth frame switches to the dark phase and still shows the text.
    ++badgeCount[0];
    if (badgeCount[0] > 3) {
      badgeCount[0] = 0;
      layerBadge[1] = kTrue;
    }
    return true;
  }
  ++badgeCount[0];
  if (badgeCount[0] > 3) {
    badgeCount[0] = 0;
    layerBadge[1] = 0;
    ++badgeCount[1];
  }
  if (badgeCount[1] > 15) {
    layerBadge[0] = 0;
    badgeCount[0] = 0;
    badgeCount[1] = 0;
  }
  return false;
}
