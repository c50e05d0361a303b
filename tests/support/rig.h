// The one window rig of the tests: the program's window object on the headless back-end, with a
// recorder watching its surfaces, set up through the program's own start-up steps.
#pragma once

#include <sstream>
#include <string>

#include "headless/headless_platform.h"
#include "platform/platform.h"
#include "support/recorder.h"
#include "window/korvel_order.h"

namespace korvel_test {

// Where the build puts the generated pictures.
std::string PictureDir();

// What a rig is made of; every part has a default.
struct RigSetup {
  std::string appDir = PictureDir();        // where the window reads its pictures
  platform::HeadlessOptions headless = {};  // the virtual clock's start and the random seed
  platform::TickClock* clock = nullptr;     // a test's own clock in place of the headless one
  platform::RandomSource* random = nullptr;  // a test's own random source in place of the headless one
};

struct Rig {
  explicit Rig(const RigSetup& setup = {});
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // The program's display take-over (the first part of InitializeDirectX), without the splash, so
  // that a test of loading or composition does not pay for 2000 frames.
  void TakeDisplay();
  // The program's start values, with the layer records as LoadSurfaces gives them.
  void SetStartValues();
  // TakeDisplay, then the program's LoadSurfaces; raises std::runtime_error when the pictures are
  // missing from `appDir`.
  void LoadScene();
  // TakeDisplay, Korvel 1 and BallSize 0.7 as start-up leaves them, the font as the splash leaves it
  // (Bold True), then LoadSurfaces.
  void PrepareScene();

  platform::HeadlessPlatform headless;
  Recorder recorder;
  platform::Platform services;
  std::ostringstream errors;
  Korvel_Order order;
};

}  // namespace korvel_test
