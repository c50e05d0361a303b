// The desktop tests' fixture: the real program on a private Xvfb of a chosen size, with a window
// manager or a compositor where asked (started by the desktop harness), screenshots of the root
// window, and real (XTest) input.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "soft/viewport.h"
#include "support/desktop_harness.h"

namespace desktop {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The splash lasts 2000 frames at 60 Hz; from the window being shown the scene surely runs after this.
inline constexpr auto kSceneRunning = std::chrono::milliseconds(2000 * 1000 / 60) + 2500ms;

// The hotspot in virtual pixels: columns 168 to 248, rows 352 to 408.
inline constexpr int kHotspotLeft = 168;
inline constexpr int kHotspotRight = 248;
inline constexpr int kHotspotTop = 352;
inline constexpr int kHotspotBottom = 408;

// The harness's screenshots and real input, under the names the desktop tests give them.
using ::Grab;
using ::Shot;
using ::WritePpm;
using ::Xdotool;

// How many pixels of `rect` are not black.
long NonBlack(const Shot& shot, const platform::ViewRect& rect);

// Where the virtual pixel (x, y) lands on the screen, for a picture at `dest` (its centre).
int ScreenX(const platform::ViewRect& dest, double virtualX);
int ScreenY(const platform::ViewRect& dest, double virtualY);

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A private Xvfb of width x height (skipping plainly where Xvfb is missing).
  void StartX(int width, int height, const std::vector<std::string>& extra = {});
  // A window manager on it ("openbox", "xfwm4", "fluxbox", "twm"), waited for until it manages the screen.
  void StartWindowManager(const std::string& name);
  // weston with `backend` ("x11-backend.so" inside our Xvfb, "headless-backend.so" without one) on
  // a socket of its own in a runtime directory of its own, waited for until it accepts clients.
  // `args` go to weston as they are ("--output-count=2", "--xwayland", "--width=1280", ...). On an
  // X server, leave room on the screen beside weston's outputs: the pointer is brought into them
  // from there, so that weston's pointer is where X's is (ClickAt fails otherwise).
  void StartWeston(const std::string& backend, const std::vector<std::string>& args = {});
  // The program on the compositor alone: with DISPLAY unset it cannot take X11 instead.
  std::unique_ptr<ChildProcess> LaunchOnWayland(const std::vector<std::string>& args,
                                                std::map<std::string, std::string> set = {},
                                                std::vector<std::string> unset = {});
  // weston's XDG_RUNTIME_DIR and its socket's name there (the clients' WAYLAND_DISPLAY).
  const std::string& WaylandRuntimeDir() const { return runtime_; }
  static constexpr const char* kWaylandSocket = "korvel-test";
  // weston's log so far (its standard error), for messages and for what it announced.
  std::string WestonLog() const;
  // The program with `args` on our X server (or, with `wayland`, on the compositor named there).
  std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& args,
                                       std::map<std::string, std::string> set = {},
                                       std::vector<std::string> unset = {});
  // The program's top-level window (or its window manager's frame's client), waiting for it.
  unsigned long WaitForKorvel(ChildProcess& korvel);
  // Expects the window's own rectangle on the root window to be x, y, width x height.
  void ExpectWindowAt(unsigned long window, int x, int y, int width, int height);
  // Waits until the splash is over and the scene runs in a picture at `dest`.
  void WaitForScene(ChildProcess& korvel, const platform::ViewRect& dest);

  // The badge's white text in the lower right: the near-white pixels of its rectangle, the most of
  // `samples` shots over about half a second (the badge blinks in phases of four frames).
  long BadgeScore(const platform::ViewRect& dest, int samples = 8);
  // Clicks at a screen point with real input (XTest through xdotool): moves, then presses and releases.
  bool ClickAt(int x, int y);
  // Presses keys with real input ("space", "alt+Return").
  bool Key(const std::string& keys);
  // Whether a click at the screen point shows the badge where none was shown before.
  bool ClickShowsBadge(const platform::ViewRect& dest, int x, int y);
  // Whether the hotspot takes a click there (tried again while the babe may be kicking), or misses it.
  bool ClickTaken(const platform::ViewRect& dest, int x, int y);
  bool ClickMissed(const platform::ViewRect& dest, int x, int y);
  // Ends the run with the space bar (real input to the focused window) and expects status 0.
  void ExpectSpaceEndsTheRun(ChildProcess& korvel, unsigned long window);

  // Saves a screenshot where the screenshots go (KORVEL_SHOTS_DIR, when set).
  void SaveShot(const std::string& name);

  std::string program_;
  TempDir scratch_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XClient> x_;
  std::vector<std::unique_ptr<ChildProcess>> helpers_;  // window managers, compositors
  ChildProcess* weston_ = nullptr;                        // among helpers_, once started
  std::string runtime_;                                   // weston's XDG_RUNTIME_DIR
  bool westonPointerKnown_ = false;                       // weston's pointer entered from outside
  int width_ = 0;
  int height_ = 0;
};

}  // namespace desktop
