// Start-up and the main loop: the one place that drives the display, the scene and the behaviour.
#include "shell/main_loop.h"

#include "behaviour/behaviour.h"
#include "display/display.h"
#include "scene/scene.h"
#include "scene/scene_layout.h"
#include "window/korvel_order.h"

// The order matters: loading needs the device that start-up creates, and the first frame needs the
// loaded surfaces.
void Load(Korvel_Order& order) {
  InitializeDirectX(order);
  LoadSurfaces(order);
  RenderFrame(order);
  order.LoopUntilWeDrop = kTrue;
  RunMainLoop(order);
}

void TakeDisplay(Korvel_Order& order) {
  // The root object is made once and kept, while the device below is replaced on each call.
  if (!order.DirectXRoot) order.DirectXRoot = std::make_unique<platform::DirectX7>(order.platform);
  order.DirectDraw = order.DirectXRoot->DirectDrawCreate("");
  order.DirectDraw->SetCooperativeLevel(
      order.platform.window, platform::DDSCL_FULLSCREEN | platform::DDSCL_ALLOWREBOOT | platform::DDSCL_EXCLUSIVE);
  // Exclusive mode has to be in force before the mode switch and before a flipping primary surface
  // can be created.
  order.DirectDraw->SetDisplayMode(static_cast<int>(kScreenWide), static_cast<int>(kScreenHigh), kScreenBits, 0, 0);

  order.PrimaryDesc.flags = platform::DDSD_CAPS | platform::DDSD_BACKBUFFERCOUNT;
  order.PrimaryDesc.caps.caps =
      platform::DDSCAPS_PRIMARYSURFACE | platform::DDSCAPS_FLIP | platform::DDSCAPS_COMPLEX;
  order.PrimaryDesc.backBufferCount = 1;
  order.PrimarySurface = order.DirectDraw->CreateSurface(order.PrimaryDesc);
  platform::DDSCAPS2 backBufferCaps;
  backBufferCaps.caps = platform::DDSCAPS_BACKBUFFER;
  // The back buffer belongs to the primary's flipping chain, so it is fetched from there, not
  // created separately.
  order.BackBuffer = order.PrimarySurface->GetAttachedSurface(backBufferCaps);
}

void SetStartValues(SceneState& state) {
  state.zUp = kFalse;
  state.zDown = kTrue;
  state.zRight = kFalse;
  state.zLeft = kTrue;
  state.ChangeDirection = kTrue;
  state.Korvel = 1;
  state.VarySpeedA = 50;
  state.VarySpeedB = 50;
  // No layer preset has this scale; the change of direction requested above replaces it with a
  // preset's, 0.75 for layer 1.
  state.BallSize = 0.7f;
  // Both True means no reaction is running, which agrees with the cleared busy flag ClickState[2].
  state.Fidget = kTrue;
  state.Cycle = kTrue;
  state.LayerBadge[0] = 0;
  state.LayerBadge[1] = 0;
  state.ClickState[0] = 0;
  state.ClickState[2] = 0;
  state.SpinState[0] = 0;
  state.SpinState[1] = 0;
}

void InitializeDirectX(Korvel_Order& order) {
  order.Trapped("InitializeDirectX", [&] {
    TakeDisplay(order);
    SetStartValues(order);
    ShowSplash(order);
    // The background takes the splash picture's place once the scene loads.
    order.BackdropSurface.reset();
    // The splash leaves aFrame at 2000, far outside the ball's frames 0 to 14.
    order.aFrame = 0;
  });
}

void RunMainLoop(Korvel_Order& order) {
  // RestoreWindowsGUI clears this flag but never returns, so a run ends inside the body, not at
  // this test.
  while (order.LoopUntilWeDrop == kTrue) {
    CheckTimers(order, order.platform.clock);
    UpdateScene(order);
    RenderFrame(order);
  }
}
