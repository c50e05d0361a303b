// The exit tests' shared fixture: the program on a private Xvfb, its copies, its window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/desktop_harness.h"


namespace exits {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1024;
// The splash lasts 2000 frames at 60 Hz.
inline constexpr auto kSplash = std::chrono::milliseconds(2000 * 1000 / 60);
// From the window being shown to the scene surely running: the splash plus loading, with room to spare.
inline constexpr auto kSceneRunning = kSplash + 2500ms;

// Under the sanitizers (an unoptimised, instrumented build) a frame can take longer than a tick on
// a busy machine: the run is checked the same way, but its timing is only reported, not judged.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kInstrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kInstrumented = true;
#else
inline constexpr bool kInstrumented = false;
#endif
#else
inline constexpr bool kInstrumented = false;
#endif

inline const char* const kKeysThatDoNothing[] = {"Escape", "Return", "a", "z", "BackSpace", "Tab", "1"};

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class ExitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::string(KORVEL_BIN_DIR) + "/korvel";
    ASSERT_TRUE(fs::exists(program_)) << "the program was not built: " << program_;
  }

  // Starts a private X server (skipping the test plainly where Xvfb is missing) and connects to it.
  void StartX() {
    server_ = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
    if (!server_->Ok()) GTEST_SKIP() << "these tests need Xvfb (package xvfb): " << server_->Failure();
    x_ = std::make_unique<XClient>(server_->Name());
    ASSERT_TRUE(x_->Ok()) << "cannot connect to Xvfb on " << server_->Name();
  }

  // The program (or a copy of it) on our X server; nothing of the caller's display leaks in. `extra`
  // adds environment variables.
  std::unique_ptr<ChildProcess> Launch(const std::string& program, bool flipStatistics = false,
                                       const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> set = extra;
    set["DISPLAY"] = server_->Name();
    if (flipStatistics) set["KORVEL_FLIP_STATS"] = "1";
    return std::make_unique<ChildProcess>(program, set,
                                          std::vector<std::string>{"WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                                                   "KORVEL_FLIP_STATS"},
                                          scratch_.Path());
  }

  // A copy of the program and its pictures in a directory of its own, to break one picture in.
  std::string CopyOfTheProgram() {
    const fs::path dir = fs::path(scratch_.Path()) / "copy";
    fs::create_directories(dir);
    for (const fs::directory_entry& entry : fs::directory_iterator(KORVEL_BIN_DIR)) {
      if (entry.path().extension() == ".bmp") fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    fs::copy_file(program_, dir / "korvel");
    return (dir / "korvel").string();
  }

  // The program's window as it is now (looked up afresh each time, as a user's tool would).
  unsigned long WaitForTheWindow(ChildProcess& korvel) {
    const std::optional<unsigned long> window = x_->WaitForWindow("Korvel", 15s);
    if (!window) {
      ADD_FAILURE() << "no window titled Korvel appeared; the program wrote: " << korvel.Stderr();
      return 0;
    }
    return *window;
  }

  void ExpectNoWindowLeft() {
    EXPECT_FALSE(x_->AnyWindowTitled("Korvel")) << "a window of the program outlived it";
  }

  std::string program_;
  TempDir scratch_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XClient> x_;
};

}  // namespace exits
