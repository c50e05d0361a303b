// The fall-backs, one row each: a screen whose window surface cannot be made, a broken OpenGL driver,
// an 8-bit screen where nothing can draw, a window destroyed by another client, a --display on another
// X screen. Each says what it did in one line, and none ends in Xlib's error report.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"

namespace desktop {
namespace {

int LineCount(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

struct Case {
  const char* what;
  const char* depth;  // of the X screen
  std::map<std::string, std::string> env;
  bool closeFromOutside;  // another client destroys the window while it runs
  std::vector<std::string> args;  // korvel's, beside --verbose
  const char* line;       // said on standard error
  int status;             // -1: still running (and drawing) when it is ended here
  const char* name;
};

class Fallbacks : public DesktopTest, public ::testing::WithParamInterface<Case> {};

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
