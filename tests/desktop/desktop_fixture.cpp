// The desktop tests' fixture: the program's window, its scene and badge on screen, and real input,
// on the desktop harness's servers, window managers and compositors.
#include "desktop_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

namespace desktop {

namespace fs = std::filesystem;

long NonBlack(const Shot& shot, const platform::ViewRect& rect) {
  long count = 0;
  for (int y = std::max(0, rect.y); y < std::min(shot.height, rect.y + rect.h); ++y) {
    for (int x = std::max(0, rect.x); x < std::min(shot.width, rect.x + rect.w); ++x) count += shot.At(x, y) != 0;
  }
  return count;
}

int ScreenX(const platform::ViewRect& dest, double virtualX) {
  return dest.x + static_cast<int>(std::floor((virtualX + 0.5) * dest.w / 640.0));
}

int ScreenY(const platform::ViewRect& dest, double virtualY) {
  return dest.y + static_cast<int>(std::floor((virtualY + 0.5) * dest.h / 480.0));
}

void DesktopTest::SetUp() {
  program_ = std::string(KORVEL_BIN_DIR) + "/korvel";
  ASSERT_TRUE(fs::exists(program_)) << "the program was not built: " << program_;
}

void DesktopTest::TearDown() {
  // The X server first: window managers and compositors end with it and clean up after themselves
  // (dbus-run-session ends its bus); only what is still running then is killed.
  x_.reset();
  server_.reset();
  for (auto& helper : helpers_) helper->WaitFor(3s);
  helpers_.clear();
  weston_ = nullptr;
  westonPointerKnown_ = false;
}

void DesktopTest::StartX(int width, int height, const std::vector<std::string>& extra) {
  width_ = width;
  height_ = height;
  server_ = std::make_unique<XvfbServer>(width, height, extra);
  if (!server_->Ok()) GTEST_SKIP() << "these tests need Xvfb (package xvfb): " << server_->Failure();
  x_ = std::make_unique<XClient>(server_->Name());
  ASSERT_TRUE(x_->Ok()) << "cannot connect to Xvfb on " << server_->Name();
}

void DesktopTest::StartWindowManager(const std::string& name) {
  Helper wm = ::StartWindowManager(name, server_->Name(), scratch_.Path());
  if (wm.missing) GTEST_SKIP() << name << " is not installed";
  if (wm.process) helpers_.push_back(std::move(wm.process));
  ASSERT_TRUE(wm.failure.empty()) << wm.failure;
}

void DesktopTest::StartWeston(const std::string& backend, const std::vector<std::string>& args) {
  runtime_ = (fs::path(scratch_.Path()) / "runtime").string();
  Helper weston = ::StartWeston(backend, server_ ? server_->Name() : std::string(), runtime_, kWaylandSocket, args,
                                scratch_.Path());
  if (weston.missing) GTEST_SKIP() << "these tests need weston (package weston)";
  if (weston.process) {
    weston_ = weston.process.get();
    helpers_.push_back(std::move(weston.process));
  }
  ASSERT_TRUE(weston.failure.empty()) << weston.failure;
  if (server_) westonPointerKnown_ = BringThePointerIntoWeston(server_->Name(), width_, height_, scratch_.Path());
}

std::unique_ptr<ChildProcess> DesktopTest::LaunchOnWayland(const std::vector<std::string>& args,
                                                           std::map<std::string, std::string> set,
                                                           std::vector<std::string> unset) {
  set.emplace("WAYLAND_DISPLAY", kWaylandSocket);
  set.emplace("XDG_RUNTIME_DIR", runtime_);
  for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "KORVEL_FLIP_STATS"}) {
    if (set.count(name) == 0) unset.emplace_back(name);
  }
  auto korvel = std::make_unique<ChildProcess>(program_, set, unset, scratch_.Path(), args);
  EXPECT_TRUE(korvel->Started());
  return korvel;
}

std::string DesktopTest::WestonLog() const { return weston_ != nullptr ? weston_->Stderr() : std::string(); }

std::unique_ptr<ChildProcess> DesktopTest::Launch(const std::vector<std::string>& args,
                                                  std::map<std::string, std::string> set,
                                                  std::vector<std::string> unset) {
  if (server_ && set.count("DISPLAY") == 0) set["DISPLAY"] = server_->Name();
  for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "KORVEL_FLIP_STATS"}) {
    if (set.count(name) == 0) unset.emplace_back(name);
  }
  auto korvel = std::make_unique<ChildProcess>(program_, set, unset, scratch_.Path(), args);
  EXPECT_TRUE(korvel->Started());
  return korvel;
}

unsigned long DesktopTest::WaitForKorvel(ChildProcess& korvel) {
  // Under a window manager the top-level window is its frame: the program's window is found by title
  // below it too.
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline) {
    if (const std::optional<unsigned long> window = FindWindowTitled(server_->Name(), "Korvel")) return *window;
    if (!korvel.Running()) break;
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "no window titled Korvel appeared; the program wrote: " << korvel.Stderr();
  return 0;
}

void DesktopTest::ExpectWindowAt(unsigned long window, int x, int y, int width, int height) {
  const XClient::Geometry geometry = x_->WindowGeometry(window);
  EXPECT_EQ(geometry.x, x);
  EXPECT_EQ(geometry.y, y);
  EXPECT_EQ(geometry.width, width);
  EXPECT_EQ(geometry.height, height);
}

void DesktopTest::WaitForScene(ChildProcess& korvel, const platform::ViewRect& dest) {
  // The splash lasts 2000 frames, longer than 33 s where frames come late (llvmpipe on a busy
  // machine): the scene is there once the picture's left margin, black on the splash, shows the
  // backdrop. Then a moment more for the first frames of the main loop.
  const platform::ViewRect margin{ScreenX(dest, 2), ScreenY(dest, 100), 1, ScreenY(dest, 400) - ScreenY(dest, 100)};
  const auto deadline = Clock::now() + 150s;
  std::this_thread::sleep_for(kSceneRunning - 5s);
  while (Clock::now() < deadline && korvel.Running() && NonBlack(Grab(server_->Name()), margin) < margin.h / 2) {
    std::this_thread::sleep_for(250ms);
  }
  ASSERT_TRUE(korvel.Running()) << "the run ended during the splash: " << korvel.Stderr();
  ASSERT_GE(NonBlack(Grab(server_->Name()), margin), margin.h / 2) << "the scene never came: " << korvel.Stderr();
  std::this_thread::sleep_for(1s);
}

long DesktopTest::BadgeScore(const platform::ViewRect& dest, int samples) {
  const int left = ScreenX(dest, 495), right = ScreenX(dest, 639);
  const int top = ScreenY(dest, 430), bottom = ScreenY(dest, 464);
  long best = 0;
  for (int i = 0; i < samples; ++i) {
    const Shot shot = Grab(server_->Name());
    long white = 0;
    for (int y = std::max(0, top); y < std::min(shot.height, bottom); ++y) {
      for (int x = std::max(0, left); x < std::min(shot.width, right); ++x) {
        const std::uint32_t p = shot.At(x, y);
        white += (p >> 16 & 0xFF) >= 235 && (p >> 8 & 0xFF) >= 235 && (p & 0xFF) >= 235;
      }
    }
    best = std::max(best, white);
    std::this_thread::sleep_for(60ms);
  }
  // In virtual pixels, whatever the scale.
  return static_cast<long>(best * 640.0 * 480.0 / (static_cast<double>(dest.w) * dest.h));
}

bool DesktopTest::ClickAt(int x, int y) {
  if (weston_ != nullptr && server_ && !westonPointerKnown_) {
    ADD_FAILURE() << "weston's pointer never entered its window from outside, so it is not where X's is: "
                     "leave room on the X screen beside weston's outputs";
    return false;
  }
  return Xdotool(server_->Name(), {"mousemove", std::to_string(x), std::to_string(y)}, scratch_.Path()) &&
         Xdotool(server_->Name(), {"click", "1"}, scratch_.Path());
}

bool DesktopTest::Key(const std::string& keys) { return Xdotool(server_->Name(), {"key", keys}, scratch_.Path()); }

bool DesktopTest::ClickShowsBadge(const platform::ViewRect& dest, int x, int y) {
  // A badge still blinking from before (a kick ends with one too) would hide what the click did.
  const auto deadline = Clock::now() + 6s;
  while (BadgeScore(dest, 4) > 30 && Clock::now() < deadline) std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(ClickAt(x, y));
  const bool shown = BadgeScore(dest, 10) > 60;
  // Past the double-click time, so that the next click counts as a click of its own.
  std::this_thread::sleep_for(700ms);
  return shown;
}

bool DesktopTest::ClickTaken(const platform::ViewRect& dest, int x, int y) {
  // The babe refuses clicks while she kicks (about a second): a refused click is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (ClickShowsBadge(dest, x, y)) return true;
    std::this_thread::sleep_for(1500ms);
  }
  return false;
}

bool DesktopTest::ClickMissed(const platform::ViewRect& dest, int x, int y) {
  // A badge can also come from a kick that ends just then: only a badge after each of two clicks,
  // some seconds apart, counts as a click taken.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ClickShowsBadge(dest, x, y)) return true;
    std::this_thread::sleep_for(3s);
  }
  return false;
}

void DesktopTest::ExpectSpaceEndsTheRun(ChildProcess& korvel, unsigned long window) {
  // Real input goes to the window with the keyboard focus: the program's, if it took it.
  const XClient::Geometry geometry = x_->WindowGeometry(window);
  ASSERT_TRUE(Xdotool(server_->Name(),
                      {"mousemove", "--sync", std::to_string(geometry.x + geometry.width / 2),
                       std::to_string(geometry.y + geometry.height / 2)},
                      scratch_.Path()));
  ASSERT_TRUE(Key("space"));
  const std::optional<int> status = korvel.WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the space bar did not end the run";
  EXPECT_EQ(*status, 0) << korvel.Stderr();
}

void DesktopTest::SaveShot(const std::string& name) {
  const char* dir = std::getenv("KORVEL_SHOTS_DIR");
  if (dir == nullptr || *dir == '\0') return;
  fs::create_directories(dir);
  WritePpm(Grab(server_->Name()), (fs::path(dir) / (name + ".ppm")).string());
}

}  // namespace desktop
