// The display taken as the program takes it, on the headless back-end: the device, exclusive
// full-screen at 640 x 480 x 32, and the flipping chain of a primary surface and its back buffer.
// For the platform's own tests; a test of the system uses the Rig.
#pragma once

#include "headless/headless_platform.h"
#include "platform/ddraw.h"

namespace korvel_test {

// What asks for the one flipping chain the device offers: a primary surface with one back buffer.
platform::DDSURFACEDESC2 FlippingChainDesc();

struct FlippingChain {
  // Each step reaches `hp`'s display in the program's order; the first that fails raises its
  // PlatformError.
  explicit FlippingChain(platform::HeadlessPlatform& hp);
  FlippingChain(const FlippingChain&) = delete;
  FlippingChain& operator=(const FlippingChain&) = delete;

  // Gives the display back as the program's shutdown does: the mode, then the exclusive level.
  void GiveBack();

  platform::HeadlessPlatform& hp;
  platform::DirectX7 root;
  platform::DirectDraw dd;
  platform::Surface primary;
  platform::Surface back;
};

}  // namespace korvel_test
