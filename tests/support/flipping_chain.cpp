// The headless display taken as the program takes it.
#include "support/flipping_chain.h"

namespace korvel_test {

using namespace platform;

DDSURFACEDESC2 FlippingChainDesc() {
  DDSURFACEDESC2 desc;
  // The flags name the members filled in below: the caps and the back buffer count.
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.backBufferCount = 1;
  return desc;
}

FlippingChain::FlippingChain(HeadlessPlatform& headless)
    : hp(headless), root(headless.services()), dd(root.DirectDrawCreate("")) {
  // The order matters: DirectDraw grants a flipping primary surface only at the exclusive
  // full-screen level.
  dd->SetCooperativeLevel(hp.window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE);
  dd->SetDisplayMode(640, 480, 32, 0, 0);
  primary = dd->CreateSurface(FlippingChainDesc());
  // The back buffer came with the primary surface, so it is fetched from the chain and not
  // created.
  back = primary->GetAttachedSurface(DDSCAPS2{DDSCAPS_BACKBUFFER});
}

void FlippingChain::GiveBack() {
  dd->RestoreDisplayMode();
  dd->SetCooperativeLevel(hp.window, DDSCL_NORMAL);
}

}  // namespace korvel_test
