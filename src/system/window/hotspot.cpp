// The hotspot over the babe: a click brings the ball one layer forward, a double click one back.
#include "window/korvel_order.h"

void Korvel_Order::Picture1_Click() {
  // While the babe kicks or reacts, clicks are refused outright.
  if (ClickState[2] == kTrue) return;
  PriorLayer = Korvel;
  Korvel = static_cast<Integer>(Korvel - 1);
  ChangeDirection = kTrue;
  Fidget = kFalse;
  LayerBadge[0] = kTrue;
  BadgeCount[0] = 0;
  BadgeCount[1] = 0;
  ClickState[0] = kTrue;
  if (Korvel < 0) Korvel = 0;
}

void Korvel_Order::Picture1_DblClick() {
  // A double click gets through a busy babe only when a click has been taken since her last
  // reaction ended, so that the second part of a double click whose first part was taken is not lost.
  if (ClickState[2] == kTrue && ClickState[0] == kFalse) return;
  ChangeDirection = kTrue;
  Fidget = kFalse;
  LayerBadge[0] = kTrue;
  BadgeCount[0] = 0;
  BadgeCount[1] = 0;
  // The click part has already moved the ball one layer forward; PriorLayer is where it was before.
  // Four separate tests, each on what the ones before it left; at most one takes effect.
  if (Korvel == 0 && PriorLayer == 0) Korvel = 1;
  if (Korvel == 0 && PriorLayer == 1) Korvel = 2;
  if (Korvel == 1 && PriorLayer == 2) Korvel = 3;
  if (Korvel == 2 && PriorLayer == 3) Korvel = 3;
}
