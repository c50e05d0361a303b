// The window rig of the tests.
#include "support/rig.h"

#include <filesystem>
#include <stdexcept>

#include "display/display.h"
#include "platform/text_font.h"
#include "scene/scene_layout.h"
#include "shell/main_loop.h"

namespace korvel_test {

std::string PictureDir() { return KORVEL_BIN_DIR; }

// Members are initialised in the order the struct declares them. `order` must stay last there,
// because it is given `services` and `errors`, and `services` is built from `headless` and
// `recorder`.
Rig::Rig(const RigSetup& setup)
    : headless(setup.headless),
      services{headless.display,
               setup.clock != nullptr ? *setup.clock : headless.clock,
               setup.random != nullptr ? *setup.random : headless.random,
               headless.input,
               headless.terminator,
               headless.window,
               &recorder},
      order(services, setup.appDir, errors) {}

// The leading :: reaches the program's function, which this member of the same name would
// otherwise hide.
void Rig::TakeDisplay() { ::TakeDisplay(order); }

void Rig::SetStartValues() {
  ::SetStartValues(order);
  Korvel_Order& o = order;
  // Placing the layers here lets a test run the scene's rules without loading pictures, as
  // BabeTest does.
  PlaceLayer(o.aTop, o.aLeft, o.aWide, o.aHigh, kBallSprite);
  PlaceLayer(o.bTop, o.bLeft, o.bWide, o.bHigh, kBabeSprite);
  PlaceLayer(o.cTop, o.cLeft, o.cWide, o.cHigh, kSignSprite);
  PlaceLayer(o.dTop, o.dLeft, o.dWide, o.dHigh, kRocksSprite);
  PlaceLayer(o.eTop, o.eLeft, o.eWide, o.eHigh, kBackgroundSprite);
  o.aFrame = 0;
  o.bFrame = 0;
}

void Rig::LoadScene() {
  // One picture stands for the whole set. Testing for it first means the display is not yet taken
  // when this raises.
  if (!std::filesystem::exists(std::filesystem::path(order.AppDir) / "ball0.bmp")) {
    throw std::runtime_error("the pictures are missing from " + order.AppDir);
  }
  TakeDisplay();
  LoadSurfaces(order);
}

// Unlike LoadScene, this does not look for the pictures before it takes the display.
void Rig::PrepareScene() {
  TakeDisplay();
  order.Korvel = 1;
  order.BallSize = 0.7f;
  // The font as the splash leaves it.
  platform::TextFont font;
  font.Name = "Arial";
  font.Size = 10;
  font.Bold = true;
  order.TextFont = font;
  LoadSurfaces(order);
}

}  // namespace korvel_test
