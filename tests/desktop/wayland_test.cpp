// Wayland: the program on weston's X11 back-end inside Xvfb (a compositor with a seat), and under
// weston's headless back-end, which offers no seat.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

class Wayland : public DesktopTest {
 protected:
  // To a window and back: the picture covers the output at `dest` again, clicks still reach the
  // hotspot, and the output is named once for each size it had, not once a frame.
  void ToggleTwiceAndExpectTheSceneAgain(ChildProcess& korvel, const platform::ViewRect& dest, const char* shot) {
    ASSERT_TRUE(Key("alt+Return"));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(Key("alt+Return"));
    std::this_thread::sleep_for(1500ms);
    SaveShot(shot);
    EXPECT_GT(NonBlack(Grab(server_->Name()), dest), 9L * dest.w * dest.h / 10)
        << "the picture no longer covers the output: " << korvel.Stderr();
    const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
    const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
    EXPECT_TRUE(ClickTaken(dest, x, y)) << "after Alt+Enter twice a click did not reach the hotspot";
    EXPECT_LE(LinesStartingWith(korvel.Stderr(), "korvel: output "), 3) << korvel.Stderr();
  }
};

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
  ToggleTwiceAndExpectTheSceneAgain(*korvel, dest, "wayland-weston-toggled");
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

// sway on weston's place: its X11 back-end inside our Xvfb, the pixman renderer. sway refuses to run
// as root, so as root it runs as nobody (the X server takes any local client; korvel, as root, can
// reach the socket in nobody's runtime directory).
class WaylandOnSway : public Wayland {
 protected:
  // Sets `socket` to the name of sway's socket in runtime_, or leaves it empty (the test is then
  // skipped or failed).
  void StartSway(int width, int height, std::string& socket) {
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/bin/sway")) {
      GTEST_SKIP() << "these tests need sway (package sway)";
    }
    const bool root = geteuid() == 0;
    if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "sway refuses root, and setpriv is missing";
    runtime_ = (fs::path(scratch_.Path()) / "sway-runtime").string();
    fs::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
    const std::string config = scratch_.Path() + "/sway.conf";
    std::ofstream(config) << "output * resolution " << width << "x" << height << "\n";
    chmod(config.c_str(), 0644);
    chmod(scratch_.Path().c_str(), 0755);
    std::vector<std::string> args{"-c", config};
    std::string program = "sway";
    if (root) {
      if (chown(runtime_.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot give the runtime directory to nobody";
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "sway"});
      program = "setpriv";
    }
    std::map<std::string, std::string> set{{"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", server_->Name()},
                                           {"WLR_BACKENDS", "x11"}, {"WLR_RENDERER", "pixman"},
                                           {"WLR_X11_OUTPUTS", "1"}};
    auto sway = std::make_unique<ChildProcess>(program, set, std::vector<std::string>{"WAYLAND_DISPLAY", "SWAYSOCK"},
                                               scratch_.Path(), args);
    if (!sway->Started()) GTEST_SKIP() << "sway would not start";
    for (const auto deadline = Clock::now() + 15s; socket.empty() && Clock::now() < deadline && sway->Running();) {
      for (const auto& entry : fs::directory_iterator(runtime_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) socket = name;
      }
      if (socket.empty()) std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(socket.empty()) << "sway did not come up: " << sway->Stderr();
    std::this_thread::sleep_for(500ms);
    helpers_.push_back(std::move(sway));
  }
};

TEST_F(WaylandOnSway, AltEnterTwiceLeavesThePictureCoveringTheOutputAndClicksTaken) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  std::string socket;
  StartSway(1280, 960, socket);
  if (IsSkipped() || socket.empty()) return;
  auto korvel = LaunchOnWayland({"--verbose"}, {{"WAYLAND_DISPLAY", socket}});
  const platform::ViewRect dest{0, 0, 1280, 960};
  WaitForScene(*korvel, dest);
  if (HasFatalFailure()) return;
  const std::string err = korvel->Stderr();
  EXPECT_NE(err.find(kOwnBuffers), std::string::npos) << err;
  // The keys go to sway's window, which passes them to its focused client.
  ASSERT_TRUE(Xdotool(server_->Name(), {"mousemove", "640", "100"}, scratch_.Path()));
  ToggleTwiceAndExpectTheSceneAgain(*korvel, dest, "wayland-sway-toggled");
  ASSERT_TRUE(Key("space"));
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace desktop
