// Two monitors: weston's X11 back-end with two outputs inside one Xvfb, and the program on the
// Xwayland server weston starts, which shows X11 clients two monitors (two RandR outputs). Each
// output is an X window on the Xvfb, so a screenshot of the Xvfb root shows both monitors.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "desktop_fixture.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Monitor 0 and monitor 1, side by side: weston lays its outputs out from left to right, and the
// test moves their windows on the Xvfb to the same places.
constexpr platform::ViewRect kMonitor0{0, 0, 1280, 1024};
constexpr platform::ViewRect kMonitor1{1280, 0, 1024, 768};
constexpr platform::ViewRect kMonitors[] = {kMonitor0, kMonitor1};

// A window's title: _NET_WM_NAME where it has one (weston's output windows have no other), else WM_NAME.
std::string TitleOf(Display* display, Window window) {
  std::string title;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (title.empty() && XFetchName(display, window, &name) != 0 && name != nullptr) title = name;
  if (name != nullptr) XFree(name);
  return title;
}

struct FoundWindow {
  unsigned long id = 0;
  platform::ViewRect rect;
};

// The first viewable window titled `title` anywhere in the tree of `displayName`, with its rectangle
// on the root window (weston's manager puts each client window into a frame of its own).
std::optional<FoundWindow> FindWindow(const std::string& displayName, const std::string& title) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return std::nullopt;
  std::optional<FoundWindow> found;
  std::vector<Window> pending{DefaultRootWindow(display)};
  while (!pending.empty() && !found) {
    const Window window = pending.back();
    pending.pop_back();
    XWindowAttributes attributes;
    if (TitleOf(display, window) == title && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
      found = FoundWindow{window, platform::ViewRect{x, y, attributes.width, attributes.height}};
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
      pending.insert(pending.end(), children, children + count);
      if (children != nullptr) XFree(children);
    }
  }
  XCloseDisplay(display);
  return found;
}

std::optional<platform::ViewRect> WindowTitled(const std::string& displayName, const std::string& title) {
  const std::optional<FoundWindow> found = FindWindow(displayName, title);
  return found ? std::optional<platform::ViewRect>(found->rect) : std::nullopt;
}

bool Same(const platform::ViewRect& a, const platform::ViewRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string Describe(const std::optional<platform::ViewRect>& rect) {
  if (!rect) return "no window";
  return std::to_string(rect->w) + "x" + std::to_string(rect->h) + "+" + std::to_string(rect->x) + "+" +
         std::to_string(rect->y);
}

// How many pixels of `rect` differ plainly between two shots of the same screen (weston repaints its
// desktop a few steps of colour apart at times).
long Differing(const Shot& a, const Shot& b, const platform::ViewRect& rect) {
  long count = 0;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      bool differs = false;
      for (const int shift : {16, 8, 0}) {
        differs |= std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF)) > 24;
      }
      count += differs;
    }
  }
  return count;
}

class TwoMonitors : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) return;
    StartX(kMonitor0.w + kMonitor1.w, kMonitor0.h);
    if (IsSkipped() || HasFatalFailure()) return;
    StartWestonWithXwayland();
  }

  // weston on the Xvfb with two outputs of different sizes and Xwayland; its output windows are
  // moved side by side, and the Xwayland server's name is taken from weston's log.
  void StartWestonWithXwayland() {
    if (!fs::exists("/usr/bin/Xwayland")) GTEST_SKIP() << "these tests need Xwayland (package xwayland)";
    const fs::path config = fs::path(scratch_.Path()) / "weston.ini";
    std::ofstream(config) << "[output]\nname=X1\nmode=" << kMonitor0.w << "x" << kMonitor0.h
                          << "\n[output]\nname=X2\nmode=" << kMonitor1.w << "x" << kMonitor1.h << "\n";
    StartWeston("x11-backend.so", {"--config=" + config.string(), "--output-count=2", "--xwayland"});
    if (IsSkipped() || HasFatalFailure()) return;
    const std::regex listening(R"(xserver listening on display (:[0-9]+))");
    const auto deadline = Clock::now() + 20s;
    std::smatch match;
    std::string log = WestonLog();
    while (!std::regex_search(log, match, listening) && Clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      log = WestonLog();
    }
    ASSERT_TRUE(std::regex_search(log, match, listening)) << "weston started no Xwayland:\n" << log;
    xwayland_ = match[1];
    // Both output windows come up at the top left of the Xvfb: the second goes to the right of the first.
    std::optional<FoundWindow> second;
    for (int i = 0; i < 100 && !second; ++i) {
      second = FindWindow(server_->Name(), "Weston Compositor - X2");
      if (!second) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(second.has_value()) << "weston's second output window did not appear";
    ASSERT_TRUE(Xdotool(
        server_->Name(),
        {"windowmove", "--sync", std::to_string(second->id), std::to_string(kMonitor1.x), std::to_string(kMonitor1.y)},
        scratch_.Path()));
    std::this_thread::sleep_for(500ms);  // the shell's panel and background on both outputs
  }

  // The program on the Xwayland server, as an X11 client.
  std::unique_ptr<ChildProcess> LaunchOnXwayland(const std::vector<std::string>& args) {
    return Launch(args, {{"DISPLAY", xwayland_}});
  }

  // Puts the pointer on a monitor (through the Xvfb, as a user's mouse would).
  void PointAt(const platform::ViewRect& monitor) {
    ASSERT_TRUE(
        Xdotool(server_->Name(),
                {"mousemove", std::to_string(monitor.x + monitor.w / 3), std::to_string(monitor.y + monitor.h / 3)},
                scratch_.Path()));
    std::this_thread::sleep_for(200ms);
  }

  // The program's window once it covers one of the monitors (or where it is after 15 s).
  std::optional<platform::ViewRect> WaitForFullScreen(ChildProcess& korvel) {
    std::optional<platform::ViewRect> rect;
    const auto deadline = Clock::now() + 15s;
    while (Clock::now() < deadline && korvel.Running()) {
      rect = WindowTitled(xwayland_, "Korvel");
      if (rect && (Same(*rect, kMonitor0) || Same(*rect, kMonitor1))) break;
      std::this_thread::sleep_for(50ms);
    }
    // A manager that moves the window on afterwards would do so now.
    std::this_thread::sleep_for(300ms);
    return WindowTitled(xwayland_, "Korvel");
  }

  std::string xwayland_;
};

TEST_F(TwoMonitors, TheWindowCoversTheMonitorAskedForWhereverThePointerIs) {
  // With the pointer (and so the focus) on the other monitor, weston's manager would put a window that
  // comes up full screen there; every run must still land on the monitor asked for.
  for (int round = 0; round < 6; ++round) {
    for (const int monitor : {1, 0}) {
      PointAt(kMonitors[1 - monitor]);
      if (HasFatalFailure()) return;
      auto korvel = LaunchOnXwayland({"--display=" + std::to_string(monitor)});
      const std::optional<platform::ViewRect> rect = WaitForFullScreen(*korvel);
      EXPECT_TRUE(rect && Same(*rect, kMonitors[monitor]))
          << "--display=" << monitor << " in round " << round << ": the window is " << Describe(rect) << ", not "
          << Describe(kMonitors[monitor]) << "; " << korvel->Stderr();
      korvel->Signal(SIGINT);  // during the splash it ends at once
      const std::optional<int> status = korvel->WaitFor(10s);
      ASSERT_TRUE(status.has_value());
      EXPECT_EQ(*status, 0) << korvel->Stderr();
    }
  }
}

TEST_F(TwoMonitors, OnTheSecondMonitorTheSceneFillsItAloneAndAClickAtTheHotspotIsTaken) {
  PointAt(kMonitor0);
  if (HasFatalFailure()) return;
  const Shot before = Grab(server_->Name());
  auto korvel = LaunchOnXwayland({"--display=1", "--verbose"});
  WaitForScene(*korvel, kMonitor1);
  if (HasFatalFailure()) return;
  SaveShot("two-monitors-display1");
  const Shot shot = Grab(server_->Name());
  // The picture is laid out for the second monitor's 1024 x 768: at 4:3 it leaves no bar, so each
  // edge of that monitor shows the scene (a layout for another size leaves black rows or columns).
  const platform::ViewRect edges[] = {
      {kMonitor1.x, kMonitor1.y, kMonitor1.w, 2},
      {kMonitor1.x, kMonitor1.y + kMonitor1.h - 2, kMonitor1.w, 2},
      {kMonitor1.x, kMonitor1.y, 2, kMonitor1.h},
      {kMonitor1.x + kMonitor1.w - 2, kMonitor1.y, 2, kMonitor1.h},
  };
  for (const platform::ViewRect& edge : edges) {
    EXPECT_GE(NonBlack(shot, edge), edge.w * edge.h * 9 / 10)
        << "an edge of monitor 1 is black at " << Describe(edge) << ": " << korvel->Stderr();
  }
  EXPECT_NE(korvel->Stderr().find("korvel: output 1024x768, picture 1024x768 at 0,0"), std::string::npos)
      << korvel->Stderr();
  // Monitor 0 still shows weston's desktop below its panel (the clock's minute and the pointer aside).
  const platform::ViewRect desktop{kMonitor0.x, kMonitor0.y + 40, kMonitor0.w, kMonitor0.h - 40};
  EXPECT_LT(Differing(before, shot, desktop), desktop.w * desktop.h / 100) << "monitor 0 changed";
  // The mouse is mapped on monitor 1: a real click at the hotspot there shows the badge.
  const int x = ScreenX(kMonitor1, (kHotspotLeft + kHotspotRight) / 2.0);
  const int y = ScreenY(kMonitor1, (kHotspotTop + kHotspotBottom) / 2.0);
  EXPECT_TRUE(ClickTaken(kMonitor1, x, y)) << "a click at the hotspot on monitor 1 was not taken";
  korvel->Signal(SIGINT);
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << korvel->Stderr();
}

TEST_F(TwoMonitors, OnWaylandItselfTheSecondMonitorIsTakenToo) {
  // SDL's Wayland driver names the output when it asks for full screen: the splash is laid out for
  // monitor 1 and shown there, and monitor 0 keeps its desktop.
  PointAt(kMonitor0);
  if (HasFatalFailure()) return;
  const Shot before = Grab(server_->Name());
  auto korvel = LaunchOnWayland({"--display=1", "--verbose"});
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline && korvel->Running() &&
         korvel->Stderr().find("korvel: output ") == std::string::npos) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(korvel->Stderr().find("korvel: video driver wayland"), std::string::npos) << korvel->Stderr();
  EXPECT_NE(korvel->Stderr().find("korvel: output 1024x768, picture 1024x768 at 0,0"), std::string::npos)
      << korvel->Stderr();
  std::this_thread::sleep_for(1s);
  // The splash covers all of monitor 1 (its black ground where weston's desktop was).
  const Shot shot = Grab(server_->Name());
  EXPECT_GT(Differing(before, shot, kMonitor1), kMonitor1.w * kMonitor1.h * 9 / 10) << "monitor 1 kept its desktop";
  const platform::ViewRect desktop{kMonitor0.x, kMonitor0.y + 40, kMonitor0.w, kMonitor0.h - 40};
  EXPECT_LT(Differing(before, shot, desktop), desktop.w * desktop.h / 100) << "monitor 0 changed";
  korvel->Signal(SIGINT);
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << korvel->Stderr();
}

TEST_F(TwoMonitors, AMonitorPastTheLastIsOneLineNamingBothAndStatusTwo) {
  auto korvel = LaunchOnXwayland({"--display=2"});
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 2);
  // SDL names an X11 monitor with its size in inches, quote mark included: escaped within the quotes.
  const std::regex line(
      R"(korvel: --display=2 names no monitor; there are 2: 0 "XWAYLAND0 [0-9]+\\"" 1280x1024\+0\+0, )"
      R"(1 "XWAYLAND1 [0-9]+\\"" 1024x768\+1280\+0 \(see korvel --help\)\n)");
  EXPECT_TRUE(std::regex_match(korvel->Stderr(), line)) << korvel->Stderr();
  EXPECT_FALSE(WindowTitled(xwayland_, "Korvel").has_value());
}

}  // namespace
}  // namespace desktop
