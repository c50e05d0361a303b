// The main window: its wiring to the window's events, the space bar, the close request and shutdown.
#include "window/korvel_order.h"

#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

Korvel_Order::Korvel_Order(platform::Platform& platform, std::string appDir, std::ostream& errors)
    : platform(platform), AppDir(std::move(appDir)), errors_(errors) {
  platform::Window& window = platform.window;
  window.KeyPress = [this](std::int16_t keyAscii) { KeyPress(keyAscii); };
  window.CloseRequest = [this] { CloseRequest(); };
  window.hotspot.rect = kHotspotRect;
  window.hotspot.Click = [this] { Picture1_Click(); };
  window.hotspot.DblClick = [this] { Picture1_DblClick(); };
}

void Korvel_Order::KeyPress(Integer keyAscii) {
  if (keyAscii == 32) RestoreWindowsGUI(0);
}

void Korvel_Order::CloseRequest() { RestoreWindowsGUI(0); }

namespace {

// Drops every surface of a frame array in index order, then leaves it with one empty element 0.
void ReleaseFrames(std::vector<platform::Surface>& frames) {
  for (platform::Surface& surface : frames) surface.reset();
  frames.assign(1, nullptr);
}

}  // namespace

void Korvel_Order::RestoreWindowsGUI(int exitStatus) {
  ReleaseFrames(BallSurfaces);
  ReleaseFrames(BabeSurfaces);
  SignSurface.reset();
  RocksSurface.reset();
  BackdropSurface.reset();
  PrimarySurface.reset();
  BackBuffer.reset();
  LoopUntilWeDrop = kFalse;

  int status = exitStatus;
  // Without a device (its creation failed) there is nothing to give back.
  if (DirectDraw) {
    try {
      DirectDraw->RestoreDisplayMode();
      DirectDraw->SetCooperativeLevel(platform.window, platform::DDSCL_NORMAL);
    } catch (const std::exception& error) {
      // A run that already failed has written its one line; a clean one reports this failure.
      if (status == 0) WriteFailureLine(errors_, error.what());
      status = 1;
    }
  }
  platform.terminator.Terminate(status);
  // A terminator never returns; were one to, nothing may go on with the surfaces released.
  std::abort();
}
