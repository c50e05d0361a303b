// The fall-backs, one row each: a screen whose window surface cannot be made, a broken OpenGL driver,
// an 8-bit screen where nothing can draw, a window destroyed by another client, a --display on another
// X screen, a screen resized by RandR with no window manager. Each says what it did in one line, and
// none ends in Xlib's error report.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "randr_mode.h"

namespace desktop {
namespace {

int LineCount(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// The X screen resized through RandR, as `xrandr --output screen --mode WxH` would on a real one: a
// mode of that size on the screen's one output (made here where the server has none), the screen
// then as large as the mode. Xvfb drops a mode with the connection that made it and goes back to its
// own size: the connection is held while the test runs.
class RandrScreen {
 public:
  explicit RandrScreen(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {}
  ~RandrScreen() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  RandrScreen(const RandrScreen&) = delete;
  RandrScreen& operator=(const RandrScreen&) = delete;

  bool Resize(int width, int height) {
    if (display_ == nullptr) return false;
    const Window root = DefaultRootWindow(display_);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root);
    if (resources == nullptr) return false;
    bool ok = false;
    if (resources->noutput >= 1 && resources->ncrtc >= 1) {
      RRMode id = None;
      for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& m = resources->modes[i];
        if (m.width == static_cast<unsigned>(width) && m.height == static_cast<unsigned>(height)) id = m.id;
      }
      if (id == None) {
        id = AddSixtyHertzMode(display_, root, resources->outputs[0], width, height,
                               "korvel-test-" + std::to_string(width) + "x" + std::to_string(height));
      }
      // Growing, the screen first (the monitor must fit in it); shrinking, the monitor first.
      XWindowAttributes now{};
      XGetWindowAttributes(display_, root, &now);
      const bool grows = width > now.width || height > now.height;
      const int mmWidth = width * 254 / 960;  // 96 dots an inch
      const int mmHeight = height * 254 / 960;
      XGrabServer(display_);
      if (grows) XRRSetScreenSize(display_, root, width, height, mmWidth, mmHeight);
      ok = XRRSetCrtcConfig(display_, resources, resources->crtcs[0], CurrentTime, 0, 0, id, RR_Rotate_0,
                            &resources->outputs[0], 1) == RRSetConfigSuccess;
      if (!grows) XRRSetScreenSize(display_, root, width, height, mmWidth, mmHeight);
      XUngrabServer(display_);
      XSync(display_, False);
    }
    XRRFreeScreenResources(resources);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
    return ok && attributes.width == width && attributes.height == height;
  }

 private:
  Display* display_;
};

struct Case {
  const char* what;
  const char* depth;  // of the X screen
  std::map<std::string, std::string> env;
  bool closeFromOutside;  // another client destroys the window while it runs
  std::vector<std::string> args;  // korvel's, beside --verbose
  const char* line;       // said on standard error
  int status;             // -1: still running (and drawing) when it is ended here
  const char* name;
  bool screenChange = false;  // with no window manager, the screen shrunk and grown again while it runs
};

class Fallbacks : public DesktopTest, public ::testing::WithParamInterface<Case> {
 protected:
  // The picture covers the whole width x height screen as the default scale fits it: nothing outside,
  // its edges drawn, and a click at the hotspot where the new picture has it taken.
  void ExpectThePictureCovers(int width, int height) {
    const platform::ViewRect dest = platform::FitViewport(width, height, 640, 480, platform::ScaleMode::kSharp).dest;
    const Shot shot = Grab(server_->Name());
    ASSERT_EQ(shot.width, width);
    ASSERT_EQ(shot.height, height);
    const long inside = NonBlack(shot, dest);
    EXPECT_EQ(NonBlack(shot, {0, 0, width, height}) - inside, 0) << "something drawn outside the picture";
    EXPECT_GT(inside, static_cast<long>(dest.w) * dest.h * 9 / 10) << "the picture does not fill its rectangle";
    for (const platform::ViewRect& edge : {platform::ViewRect{dest.x, dest.y, 1, dest.h},
                                           platform::ViewRect{dest.x + dest.w - 1, dest.y, 1, dest.h},
                                           platform::ViewRect{dest.x, dest.y, dest.w, 1},
                                           platform::ViewRect{dest.x, dest.y + dest.h - 1, dest.w, 1}}) {
      EXPECT_GT(NonBlack(shot, edge), (edge.w + edge.h) / 2)
          << "an edge of the picture at " << edge.x << "," << edge.y << " (" << edge.w << "x" << edge.h << ")";
    }
    const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
    const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
    EXPECT_TRUE(ClickTaken(dest, x, y)) << "a click at the hotspot, at " << x << "," << y << ", was not taken";
  }
};

const Case kCases[] = {
    {"a 30-bit screen: SDL's renderer in place of the window surface", "30", {}, false,
     {}, "korvel: fall-back: the window surface cannot be made (Unknown window pixel format): renderer ", -1,
     "thirty_bit"},
    {"a broken OpenGL driver: a plain window and the window surface", "24",
     {{"LIBGL_DRIVERS_PATH", "/nonexistent"}, {"SDL_RENDER_DRIVER", "opengl"}}, false, {},
     "korvel: fall-back: OpenGL's set-up failed with ", -1, "broken_opengl"},
    {"an 8-bit screen: nothing can draw there, one line and status 1", "8", {}, false, {},
     "korvel: cannot flip: Unknown window pixel format; and no renderer can be made either", 1,
     "eight_bit"},
    {"the window destroyed by another client: a close request", "24", {}, true, {},
     "korvel: the window was destroyed by another client: taken as a close request", 0,
     "closed_from_outside"},
    {"--display naming a monitor of a second X screen: refused with the list, status 2", "24+", {}, false,
     {"--display=1"}, "korvel: --display=1 names a monitor of another X screen", 2, "second_x_screen"},
    {"with no window manager, the screen shrunk by RandR, then grown: the window covers the monitor each time",
     "24", {}, false, {},
     "korvel: fall-back: the screen changed with no window manager to follow it: the window covers its monitor "
     "again, 800x600 at 0,0",
     -1, "screen_change", true},
};

TEST_P(Fallbacks, EachSaysItselfInOneLineAndTheRunGoesOnOrEndsPlainly) {
  const Case& c = GetParam();
  // "24+": a second X screen beside the first.
  const std::string depth = std::string(c.depth).substr(0, 2);
  std::vector<std::string> screens{"-screen", "0", "1280x1024x" + depth};
  if (std::string(c.depth).back() == '+') screens.insert(screens.end(), {"-screen", "1", "800x600x24"});
  StartX(1280, 1024, screens);
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string flips = scratch_.Path() + "/flips";
  std::map<std::string, std::string> env = c.env;
  env["KORVEL_FLIP_LOG"] = flips;
  std::vector<std::string> args{"--verbose"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  auto korvel = Launch(args, env);
  if (c.closeFromOutside) {
    WaitForKorvel(*korvel);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(Xdotool(server_->Name(), {"search", "--name", "^Korvel$", "windowclose"}, scratch_.Path()));
  }
  if (c.screenChange) {
    ASSERT_NE(WaitForKorvel(*korvel), 0UL);
    RandrScreen screen(server_->Name());
    ASSERT_TRUE(screen.Resize(800, 600)) << "Xvfb's screen could not be made 800x600 through RandR";
    WaitForScene(*korvel, platform::FitViewport(800, 600, 640, 480, platform::ScaleMode::kSharp).dest);
    if (HasFatalFailure()) return;
    SaveShot("fallback-screen-shrunk-800x600");
    ExpectThePictureCovers(800, 600);
    ASSERT_TRUE(screen.Resize(1280, 1024)) << "Xvfb's screen could not be given its own size back";
    std::this_thread::sleep_for(500ms);
    SaveShot("fallback-screen-grown-1280x1024");
    ExpectThePictureCovers(1280, 1024);
    EXPECT_NE(korvel->Stderr().find("the window covers its monitor again, 1280x1024 at 0,0"), std::string::npos)
        << korvel->Stderr();
  }
  const std::optional<int> status = korvel->WaitFor(c.status < 0 ? 4s : 10s);
  const std::string err = korvel->Stderr();
  if (c.status < 0) {
    EXPECT_FALSE(status.has_value()) << "the run ended: " << err;
    // Still drawing at 60 Hz: the splash has had well over a hundred frames.
    EXPECT_GT(LineCount(flips), 100) << err;
  } else {
    ASSERT_TRUE(status.has_value()) << "the run did not end: " << err;
    EXPECT_EQ(*status, c.status) << err;
  }
  EXPECT_NE(err.find(c.line), std::string::npos) << err;
  EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
  if (c.status == 1) {
    // The failure is the last line.
    EXPECT_EQ(err.substr(err.rfind('\n', err.size() - 2) + 1).rfind(c.line, 0), 0U) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Fallbacks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop
