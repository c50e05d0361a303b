// The Windows build under Wine: korvel-replay.exe's pictures and trace byte for byte beside the
// Linux build's; the live korvel.exe full screen on Xvfb with openbox, against the replay's splash,
// with real clicks, Alt+Enter and the space bar; and the ways a run ends with an error. The
// programs run from a folder named with non-ASCII letters, as a user's may be.
//
// Each test (each CTest case of this program) has a Wine prefix of its own, made once per run
// (windows.prefix), and so a Wine server of its own, which follows one X server: each starts its
// own Xvfb and window manager, and ends the prefix's Wine server when it is done, so that the next
// case's Wine takes the next X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "desktop/desktop_fixture.h"
#include "headless/headless_platform.h"
#include "platform/ddraw.h"
#include "window/korvel_order.h"
#include "shell/main_loop.h"
#include "present/frame_scaler.h"
#include "support/tool_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktop::Clock;

// The folder the Windows programs are copied into: Latin, Nordic and Japanese letters.
constexpr const char* kForeignFolder = "Strand-\xC3\x86r\xC3\xB8-\xE6\x97\xA5\xE6\x9C\xAC";

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What every Wine run gets: the run's own prefix, no debug chatter, and UTF-8 for the file names
// Wine hands the programs (under the C locale it would not know how to spell the folder above).
std::map<std::string, std::string> WineEnvironment() {
  return {{"WINEPREFIX", Setting("KORVEL_WINE_PREFIX")},
          {"WINEDEBUG", "-all"},
          {"LC_ALL", "C.UTF-8"},
          {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"}};
}

// A path as the Windows programs take it: on Wine's drive Z:, which is the Unix root.
std::string WindowsPath(const fs::path& path) { return "Z:" + path.string(); }

// Copies the Windows build's programs, pictures and text pack into `dir`/kForeignFolder, leaving out
// `missing`; returns the folder.
fs::path CopyBuild(const fs::path& dir, const std::vector<std::string>& missing = {}) {
  const fs::path folder = dir / kForeignFolder;
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(Setting("KORVEL_WINDOWS_BIN"))) {
    const std::string name = entry.path().filename().string();
    const bool wanted = name.ends_with(".exe") || name.ends_with(".bmp") || name.ends_with(".pack");
    if (wanted && std::find(missing.begin(), missing.end(), name) == missing.end()) {
      fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing);
    }
  }
  return folder;
}

// Ends the Wine server of the test's prefix and every Wine program it serves.
void EndWine() {
  std::string command = "WINEPREFIX='" + Setting("KORVEL_WINE_PREFIX") + "' wineserver -k >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    // No server was running: nothing to end.
  }
}

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Setting("KORVEL_WINDOWS_BIN").empty() || Setting("KORVEL_WINE_PREFIX").empty()) {
      GTEST_SKIP() << "run through CTest, which builds the Windows programs and the Wine prefix first";
    }
    ASSERT_TRUE(fs::exists(fs::path(Setting("KORVEL_WINDOWS_BIN")) / "korvel.exe"));
    ASSERT_TRUE(fs::exists(fs::path(Setting("KORVEL_WINE_PREFIX")) / "system.reg")) << "no Wine prefix";
  }
  void TearDown() override { EndWine(); }

  // Runs a Windows program under Wine with the run's prefix, and waits for it to end.
  static replay_test::ToolRun Wine(const fs::path& exe, const std::vector<std::string>& args) {
    std::vector<std::string> command;
    for (const auto& [name, value] : WineEnvironment()) command.push_back(name + "=" + value);
    command.push_back("wine");
    command.push_back(exe.string());
    command.insert(command.end(), args.begin(), args.end());
    return replay_test::RunTool("/usr/bin/env", command);
  }

  replay_test::TempDir dir_;
};

// The replay script's input: a click on the hotspot early in the scene, a second one later, and a
// double click right after it; the trace shows each of them taken.
constexpr const char* kScript =
    "2010 click\n"
    "2060 click\n"
    "2100 dblclick\n";
// The splash's first frames, the first of the scene, and the frames around each click.
constexpr const char* kShots = "1-3,1000,2000-2030,2055-2075,2095-2140,2200";
constexpr int kShotCount = 3 + 1 + 31 + 21 + 46 + 1;

TEST_F(WineTest, ReplayWritesTheLinuxBuildsPicturesAndTraceByteForByte) {
  const fs::path script = fs::path(dir_.Path()) / "script.txt";
  replay_test::WriteFile(script.string(), kScript);
  const fs::path linuxOut = fs::path(dir_.Path()) / "linux";
  const fs::path windowsOut = fs::path(dir_.Path()) / "windows";
  const replay_test::ToolRun linux = replay_test::RunReplay(
      {"--frames", "2210", "--script", script.string(), "--shot", kShots, "--out", linuxOut.string(), "--trace",
       (linuxOut / "trace.csv").string()});
  ASSERT_EQ(linux.status, 0) << linux.err;
  const fs::path folder = CopyBuild(dir_.Path());
  fs::create_directories(windowsOut);
  const replay_test::ToolRun windows =
      Wine(folder / "korvel-replay.exe",
           {"--frames", "2210", "--script", WindowsPath(script), "--shot", kShots, "--out", WindowsPath(windowsOut),
            "--trace", WindowsPath(windowsOut / "trace.csv")});
  ASSERT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(windows.out, linux.out);

  const std::string trace = replay_test::ReadFile((linuxOut / "trace.csv").string());
  EXPECT_EQ(replay_test::ReadFile((windowsOut / "trace.csv").string()), trace);
  // The script's input was taken: the ball changed layers and the badge was drawn.
  const replay_test::Trace rows(trace);
  ASSERT_TRUE(rows.Valid());
  EXPECT_NE(rows.Int(2005, "Korvel"), rows.Int(2050, "Korvel"));
  EXPECT_NE(rows.Find("badge_drawn", "1", 2010), 0);

  int compared = 0;
  for (const auto& entry : fs::directory_iterator(linuxOut)) {
    if (entry.path().extension() != ".png") continue;
    const std::string mine = replay_test::ReadFile((windowsOut / entry.path().filename()).string());
    ASSERT_FALSE(mine.empty()) << "korvel-replay.exe wrote no " << entry.path().filename();
    EXPECT_TRUE(mine == replay_test::ReadFile(entry.path().string())) << entry.path().filename() << " differs";
    ++compared;
  }
  EXPECT_EQ(compared, kShotCount);
}

// The splash as the Linux build composes it (frame 2 on, it does not change), and where its text lines
// are: rows that GDI's letters may fill differently from the Linux renderer's.
struct Splash {
  platform::Image frame;
  struct Band {
    int top = 0;
    int bottom = 0;
  };
  std::vector<Band> textRows;
};

Splash LinuxSplash() {
  struct Stop {};
  class Recorder final : public platform::DrawObserver {
   public:
    Recorder(platform::HeadlessPlatform& hp, Splash& splash) : hp_(hp), splash_(splash) {}
    void OnDrawText(const platform::DirectDrawSurface7&, int /*x*/, int y, const std::string&,
                    const platform::TextFont& font, std::uint32_t) override {
      // A line reaches at most about twice its em below the point it is drawn at.
      const int em = static_cast<int>(font.Size * 96 / 72 + 0.5f);
      splash_.textRows.push_back({y - 4, y + 2 * em + 4});
    }
    void OnFlip(const platform::PresentedFrame& shown) override {
      if (hp_.display.Flips() < 2) return;
      splash_.frame = shown.Pixels();
      throw Stop{};
    }

   private:
    platform::HeadlessPlatform& hp_;
    Splash& splash_;
  };
  Splash splash;
  platform::HeadlessPlatform hp;
  Recorder recorder(hp, splash);
  hp.SetObserver(&recorder);
  {
    Korvel_Order order(hp.services(), KORVEL_BIN_DIR);
    try {
      platform::RunToExit([&] { Load(order); });
    } catch (const Stop&) {
    }
  }
  hp.SetObserver(nullptr);
  return splash;
}

// The Linux splash scaled as the Win32 display scales it into a screen of width x height.
std::vector<std::uint32_t> ScaledSplash(const Splash& splash, int width, int height) {
  const platform::Viewport viewport = platform::FitViewport(width, height, 640, 480, platform::ScaleMode::kSharp);
  platform::FrameScaler scaler;
  scaler.Configure(viewport, 640, 480);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
  scaler.Scale(splash.frame.pixels.data(), 640, out.data(), width, viewport.dest);
  return out;
}

struct LiveCase {
  int width;
  int height;
  const char* text;  // "gdi" or "packed"
};

class WineLiveTest : public desktop::DesktopTest, public ::testing::WithParamInterface<LiveCase> {
 protected:
  void SetUp() override {
    if (Setting("KORVEL_WINDOWS_BIN").empty() || Setting("KORVEL_WINE_PREFIX").empty()) {
      GTEST_SKIP() << "run through CTest, which builds the Windows programs and the Wine prefix first";
    }
    EndWine();
    program_ = "wine";
  }
  void TearDown() override {
    EndWine();
    desktop::DesktopTest::TearDown();
  }

  std::unique_ptr<ChildProcess> LaunchExe(const fs::path& exe, std::vector<std::string> args) {
    args.insert(args.begin(), exe.string());
    return Launch(args, WineEnvironment());
  }

  // The badge's near-white pixels in the lower right, at their fullest over half a second.
  std::vector<bool> BadgeMask(const platform::ViewRect& dest) {
    const int left = desktop::ScreenX(dest, 495), right = desktop::ScreenX(dest, 639);
    const int top = desktop::ScreenY(dest, 430), bottom = desktop::ScreenY(dest, 464);
    std::vector<bool> best;
    long bestCount = -1;
    for (int i = 0; i < 10; ++i) {
      const desktop::Shot shot = desktop::Grab(server_->Name());
      std::vector<bool> mask;
      long count = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const std::uint32_t p = shot.At(x, y);
          const bool white = (p >> 16 & 0xFF) >= 235 && (p >> 8 & 0xFF) >= 235 && (p & 0xFF) >= 235;
          mask.push_back(white);
          count += white;
        }
      }
      if (count > bestCount) {
        bestCount = count;
        best = std::move(mask);
      }
      std::this_thread::sleep_for(50ms);
    }
    return best;
  }
};

TEST_P(WineLiveTest, SplashSceneClicksAltEnterAndTheSpaceBar) {
  const LiveCase c = GetParam();
  StartX(c.width, c.height);
  StartWindowManager("openbox");
  const Splash splash = LinuxSplash();
  ASSERT_EQ(splash.frame.width, 640);
  const fs::path folder = CopyBuild(scratch_.Path());
  auto korvel = LaunchExe(folder / "korvel.exe", {std::string("--text=") + c.text});
  const unsigned long window = WaitForKorvel(*korvel);
  const XClient::Geometry full = x_->WindowGeometry(window);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.width, c.width);
  EXPECT_EQ(full.height, c.height);

  // The splash, once it is up, pixel for pixel as the Linux build composes and our scaler scales it;
  // with GDI's letters, everywhere but the rows of its text.
  const platform::Viewport viewport = platform::FitViewport(c.width, c.height, 640, 480, platform::ScaleMode::kSharp);
  const std::vector<std::uint32_t> expected = ScaledSplash(splash, c.width, c.height);
  const bool packed = std::string(c.text) == "packed";
  auto isTextRow = [&](int screenY) {
    const double virtualY = (screenY - viewport.dest.y) * 480.0 / viewport.dest.h;
    for (const Splash::Band& band : splash.textRows) {
      if (virtualY >= band.top - 1 && virtualY < band.bottom + 1) return true;
    }
    return false;
  };
  long differing = 0, compared = 0;
  int firstX = -1, firstY = -1;
  const auto deadline = Clock::now() + 20s;
  do {
    std::this_thread::sleep_for(500ms);
    const desktop::Shot shot = desktop::Grab(server_->Name());
    ASSERT_EQ(shot.width, c.width);
    differing = compared = 0;
    for (int y = 0; y < c.height; ++y) {
      if (!packed && isTextRow(y)) continue;
      for (int x = 0; x < c.width; ++x) {
        ++compared;
        if ((shot.At(x, y) & 0xFFFFFF) != (expected[static_cast<std::size_t>(y) * c.width + x] & 0xFFFFFF)) {
          if (differing++ == 0) {
            firstX = x;
            firstY = y;
          }
        }
      }
    }
  } while (differing != 0 && Clock::now() < deadline);
  SaveShot("windows-splash-" + std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.text);
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels compared; the first at " << firstX << "," << firstY;
  EXPECT_GT(compared, static_cast<long>(c.width) * c.height / 3);

  WaitForScene(*korvel, viewport.dest);
  SaveShot("windows-scene-" + std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.text);
  const int hotspotX = desktop::ScreenX(viewport.dest, (desktop::kHotspotLeft + desktop::kHotspotRight) / 2.0);
  const int hotspotY = desktop::ScreenY(viewport.dest, (desktop::kHotspotTop + desktop::kHotspotBottom) / 2.0);
  // A click brings the ball one layer forward and a double click sends it one back: each shows the
  // badge, with another number after the double click than after the click. The babe's own kicks
  // move the ball and show the badge too; a pair they disturbed is tried again.
  bool movedBack = false;
  for (int attempt = 0; attempt < 3 && !movedBack; ++attempt) {
    ASSERT_TRUE(ClickTaken(viewport.dest, hotspotX, hotspotY)) << "a click on the hotspot showed no badge";
    const std::vector<bool> afterClick = BadgeMask(viewport.dest);
    if (attempt == 0) SaveShot("windows-badge-" + std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.text);
    ASSERT_TRUE(desktop::Xdotool(server_->Name(), {"mousemove", std::to_string(hotspotX), std::to_string(hotspotY)},
                                 scratch_.Path()));
    ASSERT_TRUE(desktop::Xdotool(server_->Name(), {"click", "--repeat", "2", "--delay", "80", "1"}, scratch_.Path()));
    const std::vector<bool> afterDoubleClick = BadgeMask(viewport.dest);
    movedBack = std::count(afterDoubleClick.begin(), afterDoubleClick.end(), true) > 20 && afterDoubleClick != afterClick;
    std::this_thread::sleep_for(1500ms);
  }
  EXPECT_TRUE(movedBack) << "no double click showed the badge with another number than the click before it";

  // Alt+Enter: a framed window (the window manager's title bar above it), then full screen again.
  ASSERT_TRUE(Key("alt+Return"));
  XClient::Geometry framed{};
  for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(100ms)) {
    framed = x_->WindowGeometry(window);
    if (framed.y > 0) break;
  }
  SaveShot("windows-framed-" + std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.text);
  EXPECT_GT(framed.y, 0) << "no title bar above the window after Alt+Enter";
  EXPECT_TRUE(framed.width < c.width || framed.height < c.height)
      << "framed " << framed.width << "x" << framed.height << "+" << framed.x << "+" << framed.y;
  ASSERT_TRUE(Key("alt+Return"));
  XClient::Geometry again{};
  for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(100ms)) {
    again = x_->WindowGeometry(window);
    if (again.y == 0 && again.width == c.width && again.height == c.height) break;
  }
  EXPECT_EQ(again.x, 0);
  EXPECT_EQ(again.y, 0);
  EXPECT_EQ(again.width, c.width);
  EXPECT_EQ(again.height, c.height);
  // And the scene fills the monitor's picture again, to its right edge (a window drawn at its old,
  // framed size would leave that black).
  std::this_thread::sleep_for(500ms);
  const platform::ViewRect rightEdge{desktop::ScreenX(viewport.dest, 636), desktop::ScreenY(viewport.dest, 100), 1,
                                     desktop::ScreenY(viewport.dest, 400) - desktop::ScreenY(viewport.dest, 100)};
  EXPECT_GE(desktop::NonBlack(desktop::Grab(server_->Name()), rightEdge), rightEdge.h * 9 / 10)
      << "full screen again, but the picture does not reach its right edge";
  SaveShot("windows-full-again-" + std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.text);

  ExpectSpaceEndsTheRun(*korvel, window);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(x_->AnyWindowTitled("Korvel")) << "a window was left behind";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WineLiveTest,
                         ::testing::Values(LiveCase{640, 480, "gdi"}, LiveCase{1920, 1080, "packed"}),
                         [](const ::testing::TestParamInfo<LiveCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
                                  info.param.text;
                         });

// The ways a run ends before the scene: status and the line on standard error.
struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> missing;  // pictures taken away
  int status;
  std::string line;  // what standard error holds
};

class WineExitTest : public WineLiveTest {};

TEST_F(WineExitTest, ErrorsEndWithTheirStatusAndLine) {
  StartX(800, 600);
  StartWindowManager("openbox");
  const std::vector<ExitCase> cases = {
      {"a missing picture", {}, {"splash.bmp"}, 1,
       std::string("korvel: cannot load Z:/") /* the folder, then */},
      {"a bad flag", {"--bogus"}, {}, 2, "korvel: unknown option --bogus (see korvel --help)"},
      {"a bad value", {"--scale=huge"}, {}, 2, "--scale wants sharp, integer, nearest or smooth"},
      {"a monitor that is not there", {"--display=3"}, {}, 2, "--display=3 names no monitor; there is one: 0"},
      {"--version", {"--version"}, {}, 0, ""},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path folder = CopyBuild(dir.Path(), c.missing);
    auto korvel = LaunchExe(folder / "korvel.exe", c.args);
    const std::optional<int> status = korvel->WaitFor(60s);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(*status, c.status) << korvel->Stderr();
    EXPECT_NE(korvel->Stderr().find(c.line), std::string::npos) << korvel->Stderr();
    if (!c.missing.empty()) {
      EXPECT_NE(korvel->Stderr().find(std::string(kForeignFolder) + "/" + c.missing.front() +
                                      ": No such file or directory\n"),
                std::string::npos)
          << korvel->Stderr();
    }
    EXPECT_FALSE(x_->AnyWindowTitled("Korvel")) << "a window was left behind";
  }
}

// Started as Explorer starts it, with no console and no standard handles to write to, the error
// comes in a message box; the run ends with status 1 once it is closed.
TEST_F(WineExitTest, WithoutAConsoleTheErrorIsShownInAMessageBox) {
  StartX(800, 600);
  StartWindowManager("openbox");
  TempDir dir;
  const fs::path folder = CopyBuild(dir.Path(), {"splash.bmp"});
  // Wine's start.exe starts it the way the shell does: ShellExecuteEx, nothing inherited.
  auto korvel = Launch({"start", "/wait", "/unix", (folder / "korvel.exe").string()}, WineEnvironment());
  // The main window can be up for a moment before the missing picture ends the start (seen on two
  // busy cores): the box is the window of that title that does not cover the screen.
  unsigned long box = 0;
  XClient::Geometry geometry;
  const auto deadline = Clock::now() + 20s;
  do {
    box = WaitForKorvel(*korvel);
    geometry = x_->WindowGeometry(box);
    if (geometry.width < 800) break;
    std::this_thread::sleep_for(50ms);
  } while (Clock::now() < deadline);
  EXPECT_LT(geometry.width, 800) << "not a message box: " << geometry.width << "x" << geometry.height;
  SaveShot("windows-message-box");
  EXPECT_TRUE(korvel->Running()) << "the run ended before the box was closed";
  ASSERT_TRUE(desktop::Xdotool(server_->Name(), {"windowactivate", "--sync", std::to_string(box)}, scratch_.Path()));
  ASSERT_TRUE(Key("Return"));
  const std::optional<int> status = korvel->WaitFor(20s);
  ASSERT_TRUE(status.has_value()) << "still running after the box was closed";
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(korvel->Stderr().find("cannot load"), std::string::npos) << "the line went to standard error too";
}

// --renderer=ddraw: DirectDraw 7 composes every frame on surfaces of its own, shown in the window and
// compared with our compositor's. They agree everywhere but where a blit stretches (the ball at its
// layer's size), where the two pick their source pixels differently.
class WineDirectDrawTest : public WineLiveTest {};

TEST_F(WineDirectDrawTest, FramesEqualOursOutsideTheStretchingBlits) {
  StartX(640, 480);
  StartWindowManager("openbox");
  const fs::path folder = CopyBuild(scratch_.Path());
  auto korvel = LaunchExe(folder / "korvel.exe", {"--renderer=ddraw", "--text=packed"});
  const unsigned long window = WaitForKorvel(*korvel);
  const platform::Viewport viewport = platform::FitViewport(640, 480, 640, 480, platform::ScaleMode::kSharp);
  WaitForScene(*korvel, viewport.dest);
  SaveShot("windows-ddraw-scene-640x480");
  std::this_thread::sleep_for(2s);
  // Away from the window's centre first: xdotool's synchronous move there waits for ever when the
  // pointer is there already, as it is on a fresh Xvfb.
  ASSERT_TRUE(desktop::Xdotool(server_->Name(), {"mousemove", "10", "10"}, scratch_.Path()));
  ExpectSpaceEndsTheRun(*korvel, window);

  const std::string err = korvel->Stderr();
  long long frames = -1, identical = -1, differing = -1, outside = -1;
  const std::size_t at = err.find("korvel: ddraw: ");
  ASSERT_NE(at, std::string::npos) << err;
  ASSERT_EQ(std::sscanf(err.c_str() + at,
                        "korvel: ddraw: %lld frames compared with our compositor, %lld identical, %lld pixels "
                        "differing in all, %lld of them outside the stretching blits",
                        &frames, &identical, &differing, &outside),
            4)
      << err;
  std::cout << err.substr(at, err.find('\n', at) - at) << '\n';
  // The splash's 2000 frames and the scene's first ones.
  EXPECT_GT(frames, 2000) << err;
  EXPECT_GE(identical, 2000) << err;
  EXPECT_EQ(outside, 0) << err;
}

}  // namespace
