// The vsync settings on a real X server: each run completes and paces at 60 Hz, and --verbose says
// what timed the frames. It judges the median frame interval, which a busy machine leaves in place
// where presenting costs little (frames come late, never early, and a late one starts the next at
// once): the cases on the window surface run beside the other tests, the OpenGL ones (drawn on the
// CPU by llvmpipe) beside them too, but never beside the suite's builds (tests/desktop/CMakeLists.txt).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <csignal>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "randr_mode.h"

namespace desktop {
namespace {

// A 60 Hz RandR mode of the screen's own size, set on Xvfb's one output, which otherwise reports no
// refresh rate. The mode belongs to the connection that made it (the server drops it when that
// connection closes), so the connection is held for as long as the test runs.
class SixtyHertzMode {
 public:
  SixtyHertzMode(const std::string& displayName, int width, int height) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) return;
    const Window root = DefaultRootWindow(display_);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root);
    if (resources == nullptr) return;
    if (resources->noutput >= 1 && resources->ncrtc >= 1) {
      const RRMode id = AddSixtyHertzMode(display_, root, resources->outputs[0], width, height, "korvel-test-60hz");
      ok_ = XRRSetCrtcConfig(display_, resources, resources->crtcs[0], CurrentTime, 0, 0, id, RR_Rotate_0,
                             &resources->outputs[0], 1) == RRSetConfigSuccess;
      XSync(display_, False);
    }
    XRRFreeScreenResources(resources);
  }
  ~SixtyHertzMode() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  SixtyHertzMode(const SixtyHertzMode&) = delete;
  SixtyHertzMode& operator=(const SixtyHertzMode&) = delete;

  bool Ok() const { return ok_; }

 private:
  Display* display_ = nullptr;
  bool ok_ = false;
};

struct PacingCase {
  const char* name;
  const char* vsync;
  bool openGl;
  bool sixtyHertz;                  // on X: a 60 Hz RandR mode set on the screen
  std::vector<std::string> lines;  // what --verbose must say, in this order
  const char* notSaid = nullptr;   // and a line it must not write
};

const std::string kChosen = "60.00 Hz is within 1 % of 60 Hz: the vertical blank is the clock";
const std::string kDropped = "korvel: vsync: the measured flips are not 60 Hz (median ";
const std::string kOwnPacing = " ms): own 60 Hz pacing\n";

std::map<std::string, std::string> Environment(const PacingCase& c) {
  std::map<std::string, std::string> set{{"KORVEL_FLIP_STATS", "1"}};
  if (c.openGl) set["SDL_RENDER_DRIVER"] = "opengl";
  return set;
}

// The run's standard error: at least `flips` flips, their median interval within 2 % of 1/60 s,
// and the case's lines.
void ExpectPacedAndSaid(const PacingCase& c, const std::string& err, long flips) {
  std::smatch match;
  const std::regex statistics(R"(korvel: flips (\d+) in ([0-9.]+) s \(([0-9.]+) Hz\), interval p50 ([0-9.]+) ms)");
  ASSERT_TRUE(std::regex_search(err, match, statistics)) << err;
  std::cout << "measured: " << match[0] << "\n";
  EXPECT_GT(std::stol(match[1]), flips);
  EXPECT_NEAR(std::stod(match[4]), 1000.0 / 60, 1000.0 / 60 * 0.02) << match[0];
  std::size_t at = 0;
  for (const std::string& line : c.lines) {
    const std::size_t found = err.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing, or out of order: \"" << line << "\"\n" << err;
    if (found != std::string::npos) {
      at = found + line.size();
    }
  }
  if (c.notSaid != nullptr) {
    EXPECT_EQ(err.find(c.notSaid), std::string::npos) << err;
  }
}

std::string CaseName(const ::testing::TestParamInfo<PacingCase>& info) { return info.param.name; }

class VsyncSettings : public DesktopTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(VsyncSettings, TheRunCompletesPacesAtSixtyHertzAndSaysWhatTimedTheFrames) {
  const PacingCase& c = GetParam();
  StartX(640, 480);
  if (IsSkipped() || HasFatalFailure()) return;
  std::optional<SixtyHertzMode> mode;
  if (c.sixtyHertz) {
    mode.emplace(server_->Name(), 640, 480);
    ASSERT_TRUE(mode->Ok()) << "Xvfb did not take a 60 Hz RandR mode";
  }
  auto korvel = Launch({std::string("--vsync=") + c.vsync, "--verbose"}, Environment(c));
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  // The space bar given during the splash ends the run right after it: 2000 frames measured.
  ASSERT_TRUE(x_->SendKey(window, "space"));
  const std::optional<int> status = korvel->WaitFor(120s);
  ASSERT_TRUE(status.has_value()) << "the run did not end";
  EXPECT_EQ(*status, 0) << korvel->Stderr();
  ExpectPacedAndSaid(c, korvel->Stderr(), 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, VsyncSettings,
    ::testing::Values(
        PacingCase{"off_software", "off", false, false, {"vsync off on the window surface: off as asked"}},
        PacingCase{"on_software", "on", false, false, {"vsync on on the window surface: the renderer cannot wait"}},
        PacingCase{"on_opengl", "on", true, false,
                   {"refresh unknown, vsync on on opengl: on as asked at unknown refresh rate: frames wait"}},
        // At 60 Hz the vertical blank is chosen; Xvfb's GLX does not wait for it (the swaps come as
        // fast as they are drawn), the first flips show it, and our own pacing takes over.
        PacingCase{"auto_opengl_60hz", "auto", true, true,
                   {"refresh 60 Hz, vsync auto on opengl: " + kChosen, kDropped, kOwnPacing}},
        // The window surface cannot wait at all, and says so whatever the refresh.
        PacingCase{"auto_software_60hz", "auto", false, true,
                   {"refresh 60 Hz, vsync auto on the window surface: the renderer cannot wait for the vertical "
                    "blank: own 60 Hz pacing"},
                   "korvel: vsync: "}),
    CaseName);

// weston's X11 back-end reports 60 Hz through wl_output, and SDL's EGL swap with interval 1 waits
// for its frame callbacks. But that back-end has no vertical blank: it repaints 10 ms after each
// repaint's end plus the refresh period less its repaint window (7 ms), so its frames come about
// 19.7 ms apart (51 Hz) with its pixman renderer, and further apart with its GL one on llvmpipe.
class VsyncOnWeston : public DesktopTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(VsyncOnWeston, TheFramesOfACompositorSlowerThanSixtyHertzAreMeasuredAndNotWaitedFor) {
  const PacingCase& c = GetParam();
  StartX(800, 600);
  if (IsSkipped() || HasFatalFailure()) return;
  StartWeston("x11-backend.so", {"--use-pixman", "--width=640", "--height=480"});
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = LaunchOnWayland({std::string("--vsync=") + c.vsync, "--verbose"}, Environment(c));
  // Long enough for the first 90 flips and 9 s of what follows them; SIGTERM ends the run as well
  // as the space bar does.
  std::this_thread::sleep_for(12s);
  ASSERT_TRUE(korvel->Running()) << korvel->Stderr();
  korvel->Signal(SIGTERM);
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the run did not end";
  EXPECT_EQ(*status, 0) << korvel->Stderr();
  ExpectPacedAndSaid(c, korvel->Stderr(), 600);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, VsyncOnWeston,
    ::testing::Values(
        // The blank is taken as the clock at first; the first flips show it is not 60 Hz.
        PacingCase{"auto_opengl", "auto", true, false,
                   {"korvel: video driver wayland", "refresh 60 Hz, vsync auto on opengl: " + kChosen, kDropped,
                    kOwnPacing}},
        // Waiting for frames that come at 51 Hz would slow the run: on stops waiting for them too.
        PacingCase{"on_opengl", "on", true, false,
                   {"korvel: video driver wayland", "refresh 60 Hz, vsync on on opengl: " + kChosen, kDropped,
                    " ms): own 60 Hz pacing, frames no longer wait for the vertical blank"}},
        PacingCase{"off_opengl", "off", true, false,
                   {"korvel: video driver wayland", "refresh 60 Hz, vsync off on opengl: off as asked"},
                   "korvel: vsync: "}),
    CaseName);

}  // namespace
}  // namespace desktop
