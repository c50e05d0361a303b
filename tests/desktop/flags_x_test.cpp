// The desktop flags on a real X server: a windowed start, a monitor that does not exist, and what
// --verbose tells. The vsync settings' pacing is measured apart, in pacing_x_test.cpp.
#include <gtest/gtest.h>

#include <regex>
#include <signal.h>
#include <thread>

#include "desktop_fixture.h"

namespace desktop {
namespace {

using DesktopFlags = DesktopTest;

// Splits at newlines, which are dropped. A final newline adds no empty line ("a\nb\n" gives "a"
// and "b"), but a blank line in the middle is kept as an empty string.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST_F(DesktopFlags, WindowedStartsAsATwiceSizedCentredWindowAndAltEnterGivesFullScreen) {
  StartX(1920, 1080);
  // A skip or fatal failure inside StartX returns only from StartX, so the test has to stop itself
  // here.
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch({"--windowed"});
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  // Time for the window to settle before its place is measured: 1280x960 at 320,60.
  std::this_thread::sleep_for(1s);
  // Twice the virtual screen, centred on the monitor.
  ExpectWindowAt(window, (1920 - 1280) / 2, (1080 - 960) / 2, 1280, 960);
  // Alt+Enter still gives full screen.
  ASSERT_TRUE(Xdotool(server_->Name(), {"mousemove", "960", "540"}, scratch_.Path()));
  // No window manager is started here to give the window focus, so the pointer was first put at
  // 960,540, inside the window, for the key to reach it.
  ASSERT_TRUE(Key("alt+Return"));
  std::this_thread::sleep_for(1s);
  // The window is looked up again, so the check does not rely on its id outliving the switch.
  const XClient::Geometry full = x_->WindowGeometry(WaitForKorvel(*korvel));
  EXPECT_EQ(full.width, 1920);
  EXPECT_EQ(full.height, 1080);
  korvel->Signal(SIGINT);
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << korvel->Stderr();
}

TEST_F(DesktopFlags, AMonitorThatDoesNotExistIsOneLineNamingThoseThereAreAndStatusTwo) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch({"--display=1"});
  // With a single monitor the only index is 0, so 1 is the first one out of range. The program
  // must end by itself, without a signal.
  const std::optional<int> status = korvel->WaitFor(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 2);
  // The whole of standard error is compared, so one extra line fails too.
  EXPECT_EQ(korvel->Stderr(),
            "korvel: --display=1 names no monitor; there is one: 0 \"screen\" 1280x1024+0+0 (see korvel --help)\n");
  EXPECT_FALSE(x_->AnyWindowTitled("Korvel"));
  // The monitor that does exist is taken.
  auto first = Launch({"--display=0"});
  EXPECT_NE(WaitForKorvel(*first), 0UL);
}

TEST_F(DesktopFlags, VerboseTellsTheDriverRendererScalingVsyncAndFontsOneLineEach) {
  StartX(1366, 768);
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch({"--verbose", "--scale=integer"}, {{"SDL_RENDER_DRIVER", "opengl"}});
  ASSERT_NE(WaitForKorvel(*korvel), 0UL);
  // Long enough for the start-up lines to be written, yet well inside the splash of about 33 s.
  std::this_thread::sleep_for(4s);
  korvel->Signal(SIGINT);
  const std::optional<int> status = korvel->WaitFor(40s);  // a signal during the splash ends it at once
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << korvel->Stderr();
  const std::vector<std::string> lines = LinesOf(korvel->Stderr());
  // At integer scale 768 rows hold 480 only once, so the picture stays 640x480 and is centred:
  // (1366 - 640) / 2 = 363 and (768 - 480) / 2 = 144.
  const char* const expected[] = {
      R"(^korvel: video driver x11 \(DISPLAY names an X server\)$)",
      R"(^korvel: renderer opengl on llvmpipe.* \(named in SDL_RENDER_DRIVER\)$)",
      R"(^korvel: refresh .*, vsync auto on opengl: .+$)",
      R"(^korvel: output 1366x768, picture 640x480 at 363,144, scale integer: nearest$)",
      R"(^korvel: font "Arial" bold: /.+\.(ttf|otf|pfb) \(.+\)$)",
      R"(^korvel: font "Impact"( bold)?: /.+ \(.+\)$)",
  };
  for (const char* pattern : expected) {
    const std::regex re(pattern);
    int count = 0;
    // Each match adds one. The patterns are anchored at both ends, so a whole line must fit; order
    // and repeats do not matter.
    for (const std::string& line : lines) count += std::regex_search(line, re);
    EXPECT_GE(count, 1) << "no line like " << pattern << " in:\n" << korvel->Stderr();
  }
  // rfind from position 0 can match only at the start, making this a prefix test. A blank line or
  // a library's own message on standard error fails it.
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("korvel: ", 0), 0u) << line;
}

}  // namespace
}  // namespace desktop
