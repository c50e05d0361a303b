// Wayland: the program on weston's X11 back-end inside Xvfb (a compositor with a seat), and under
// weston's headless back-end, which offers no seat.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "desktop_fixture.h"

namespace desktop {
namespace {

// How many lines of `text` start with `prefix`.
int LinesStartingWith(const std::string& text, const std::string& prefix) {
  int count = 0;
  for (std::size_t start = 0; start < text.size();) {
    if (text.compare(start, prefix.size(), prefix) == 0) ++count;
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return count;
}

constexpr const char* kOwnBuffers = "korvel: presentation: shared-memory buffers on the window's Wayland surface";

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
  // To a window and back: the picture covers the output again, clicks still reach the hotspot, and
  // the output is named once for each size it had, not once a frame.
  ASSERT_TRUE(Key("alt+Return"));
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(Key("alt+Return"));
  std::this_thread::sleep_for(1500ms);
  EXPECT_GT(NonBlack(Grab(server_->Name()), dest), 1280L * 960 * 9 / 10) << "the picture no longer covers the output";
  SaveShot("wayland-weston-toggled");
  EXPECT_TRUE(ClickTaken(dest, x, y)) << "after Alt+Enter twice a click did not reach the hotspot";
  EXPECT_LE(LinesStartingWith(korvel->Stderr(), "korvel: output "), 3) << korvel->Stderr();
  ASSERT_TRUE(Key("space"));
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0);
  // It ran on Wayland, and wrote nothing but its --verbose lines: no decoration plugin missing, no
  // input-method complaint.
  const std::string err = korvel->Stderr();
  EXPECT_NE(err.find("korvel: video driver wayland"), std::string::npos) << err;
  EXPECT_NE(err.find(kOwnBuffers), std::string::npos) << err;
  std::size_t start = 0;
  while (start < err.size()) {
    EXPECT_EQ(err.compare(start, 8, "korvel: "), 0) << "a stray line: " << err.substr(start, err.find('\n', start) - start);
    start = err.find('\n', start);
    if (start == std::string::npos) break;
    ++start;
  }
}

TEST_F(Wayland, AtOutputScaleTwoTheBuffersAreDrawnAtThePixelSizeAndShownPixelForPixel) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  // An output of 640 x 480 points at scale 2: weston's window is 1280 x 960 pixels.
  StartWeston("x11-backend.so", {"--width=640", "--height=480", "--scale=2"});
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = LaunchOnWayland({"--verbose"});
  const platform::ViewRect dest{0, 0, 1280, 960};
  WaitForScene(*korvel, dest);
  if (HasFatalFailure()) return;
  SaveShot("wayland-weston-scale2");
  const std::string err = korvel->Stderr();
  EXPECT_NE(err.find(kOwnBuffers), std::string::npos) << err;
  // Drawn by us at 1280 x 960 (twice the surface's size in points), not drawn at 640 x 480 and
  // enlarged by the compositor; and the size is said once.
  EXPECT_NE(err.find("korvel: output 1280x960, picture 1280x960 at 0,0"), std::string::npos) << err;
  EXPECT_EQ(LinesStartingWith(err, "korvel: output "), 1) << err;
  const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
  const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
  EXPECT_TRUE(ClickTaken(dest, x, y)) << "a click at scale 2 did not reach the hotspot";
  ASSERT_TRUE(Key("space"));
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace desktop
