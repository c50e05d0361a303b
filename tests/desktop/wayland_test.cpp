// Wayland: the program on weston's X11 back-end inside Xvfb (a compositor with a seat), and under
// weston's headless back-end, which offers no seat.
#include <gtest/gtest.h>

#include "desktop_fixture.h"

namespace desktop {
namespace {

using Wayland = DesktopTest;

TEST_F(Wayland, ACompositorWithoutASeatEndsTheRunWithStatusOneAndOneLine) {
  StartWeston("headless-backend.so");
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = LaunchOnWayland({});
  const std::optional<int> status = korvel->WaitFor(20s);
  ASSERT_TRUE(status.has_value()) << "the run did not end";
  EXPECT_EQ(*status, 1) << "(139 is SDL's crash in SDL_Init) " << korvel->Stderr();
  EXPECT_EQ(korvel->Stderr(), "korvel: cannot open display: the Wayland compositor offers no seat (no keyboard or pointer)\n");
}

TEST_F(Wayland, OnWestonTheSceneIsShownAClickReachesTheHotspotAndSpaceEndsTheRun) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  // weston's output is a 1280 x 960 window at the top left of the X screen.
  StartWeston("x11-backend.so", {"--width=1280", "--height=960"});
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = LaunchOnWayland({"--verbose"});
  const platform::ViewRect dest{0, 0, 1280, 960};
  WaitForScene(*korvel, dest);
  if (HasFatalFailure()) return;
  SaveShot("wayland-weston");
  const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
  const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
  EXPECT_TRUE(ClickTaken(dest, x, y)) << "a click through weston did not reach the hotspot";
  ASSERT_TRUE(Key("space"));
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0);
  // It ran on Wayland, and wrote nothing but its --verbose lines: no decoration plugin missing, no
  // input-method complaint.
  const std::string err = korvel->Stderr();
  EXPECT_NE(err.find("korvel: video driver wayland"), std::string::npos) << err;
  std::size_t start = 0;
  while (start < err.size()) {
    EXPECT_EQ(err.compare(start, 8, "korvel: "), 0) << "a stray line: " << err.substr(start, err.find('\n', start) - start);
    start = err.find('\n', start);
    if (start == std::string::npos) break;
    ++start;
  }
}

}  // namespace
}  // namespace desktop
