// The desktop tests' fixture: screenshots through Xlib, real input through xdotool, window managers.
#include "desktop_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace desktop {

namespace fs = std::filesystem;

Shot Grab(const std::string& displayName) {
  Shot shot;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return shot;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image != nullptr) {
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return shot;
}

bool WritePpm(const Shot& shot, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (const std::uint32_t p : shot.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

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

bool Xdotool(const std::string& displayName, const std::vector<std::string>& args, const std::string& scratch) {
  ChildProcess tool("xdotool", {{"DISPLAY", displayName}}, {}, scratch, args);
  const std::optional<int> status = tool.WaitFor(10s);
  return status && *status == 0;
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

namespace {

// Whether a window manager has announced itself on the root window (EWMH's supporting check), or,
// for one without EWMH, has taken the root window's substructure redirection.
bool Managed(const std::string& displayName, bool ewmh) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  bool managed = false;
  if (ewmh) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    managed = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                 &items, &after, &data) == Success &&
              items == 1;
    if (data != nullptr) XFree(data);
  } else {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    managed = (attributes.all_event_masks & SubstructureRedirectMask) != 0;
  }
  XCloseDisplay(display);
  return managed;
}

}  // namespace

void DesktopTest::StartWindowManager(const std::string& name) {
  std::string program = name;
  std::vector<std::string> args;
  if (name == "openbox") args = {"--config-file", "/dev/null"};
  if (name == "xfwm4") {
    // xfwm4 reads its settings through xfconf, which it reaches on a session bus: one of its own,
    // ended with it when the X server goes.
    program = "dbus-run-session";
    args = {"--", "xfwm4", "--compositor=off"};
  }
  auto wm = std::make_unique<ChildProcess>(
      program, std::map<std::string, std::string>{{"DISPLAY", server_->Name()}, {"NO_AT_BRIDGE", "1"}},
      std::vector<std::string>{"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}, scratch_.Path(), args);
  if (!wm->Started()) GTEST_SKIP() << name << " is not installed";
  const bool ewmh = name != "twm";
  const auto deadline = Clock::now() + 15s;
  while (!Managed(server_->Name(), ewmh) && Clock::now() < deadline && wm->Running()) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(wm->Running()) << name << " ended: " << wm->Stderr();
  ASSERT_TRUE(Managed(server_->Name(), ewmh)) << name << " did not take the screen";
  std::this_thread::sleep_for(300ms);
  helpers_.push_back(std::move(wm));
}

void DesktopTest::StartWeston(const std::string& backend, const std::vector<std::string>& args) {
  runtime_ = (fs::path(scratch_.Path()) / "runtime").string();
  fs::create_directories(runtime_);
  chmod(runtime_.c_str(), 0700);
  std::map<std::string, std::string> set{{"XDG_RUNTIME_DIR", runtime_}};
  std::vector<std::string> unset{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  if (server_) {
    set["DISPLAY"] = server_->Name();
  } else {
    unset.emplace_back("DISPLAY");
  }
  std::vector<std::string> all{"--backend=" + backend, std::string("--socket=") + kWaylandSocket, "--idle-time=0"};
  all.insert(all.end(), args.begin(), args.end());
  auto weston = std::make_unique<ChildProcess>("weston", set, unset, scratch_.Path(), all);
  if (!weston->Started()) GTEST_SKIP() << "these tests need weston (package weston)";
  const fs::path socket = fs::path(runtime_) / kWaylandSocket;
  const auto deadline = Clock::now() + 15s;
  while (!fs::exists(socket) && Clock::now() < deadline && weston->Running()) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(socket)) << "weston did not come up: " << weston->Stderr();
  std::this_thread::sleep_for(500ms);  // its shell and outputs
  weston_ = weston.get();
  helpers_.push_back(std::move(weston));
  if (server_) westonPointerKnown_ = BringThePointerIntoWeston();
}

namespace {

// The X server's viewable top-level windows' rectangles.
std::vector<XClient::Geometry> TopLevels(const std::string& displayName) {
  std::vector<XClient::Geometry> rects;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return rects;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable) {
        rects.push_back({a.x, a.y, a.width, a.height, true});
      }
    }
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
  return rects;
}

bool Inside(const XClient::Geometry& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

bool DesktopTest::BringThePointerIntoWeston() {
  // weston's X11 back-end takes the pointer's position only when the pointer enters one of its
  // windows; after that it follows X's motion events as relative moves. A window mapped under the
  // pointer may miss that entry (about every other start here), and then weston's pointer sits at
  // 0,0 while X's is elsewhere, and every click lands away from where the test aimed. So the pointer
  // goes to a spot of the root window outside weston's windows and comes back in.
  const std::vector<XClient::Geometry> windows = TopLevels(server_->Name());
  if (windows.empty()) return false;
  for (const auto& [x, y] : {std::pair{width_ - 1, height_ - 1}, std::pair{width_ - 1, 0}, std::pair{0, height_ - 1}}) {
    if (std::any_of(windows.begin(), windows.end(), [&](const XClient::Geometry& r) { return Inside(r, x, y); })) {
      continue;
    }
    const XClient::Geometry& first = windows.front();
    return Xdotool(server_->Name(), {"mousemove", "--sync", std::to_string(x), std::to_string(y)}, scratch_.Path()) &&
           Xdotool(server_->Name(),
                   {"mousemove", "--sync", std::to_string(first.x + first.width / 2),
                    std::to_string(first.y + first.height / 2)},
                   scratch_.Path());
  }
  return false;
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
  // anywhere below the root, as a user's tool would.
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline) {
    if (const std::optional<unsigned long> window = x_->WaitForWindow("Korvel", 100ms)) return *window;
    Display* display = XOpenDisplay(server_->Name().c_str());
    if (display != nullptr) {
      Window root = 0, parent = 0, *frames = nullptr;
      unsigned int count = 0;
      unsigned long found = 0;
      XQueryTree(display, DefaultRootWindow(display), &root, &parent, &frames, &count);
      for (unsigned int i = 0; i < count && found == 0; ++i) {
        Window r = 0, p = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, frames[i], &r, &p, &children, &n) == 0) continue;
        for (unsigned int j = 0; j < n && found == 0; ++j) {
          char* name = nullptr;
          if (XFetchName(display, children[j], &name) != 0 && name != nullptr && std::string(name) == "Korvel") {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[j], &attributes) != 0 && attributes.map_state == IsViewable) {
              found = children[j];
            }
          }
          if (name != nullptr) XFree(name);
        }
        if (children != nullptr) XFree(children);
      }
      if (frames != nullptr) XFree(frames);
      XCloseDisplay(display);
      if (found != 0) return found;
    }
    if (!korvel.Running()) break;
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
