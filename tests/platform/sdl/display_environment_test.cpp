// The variables the display sets for SDL and libX11 are set when it is made, before the program has a
// second thread: setting one later, beside fontconfig's loading thread reading the environment, can
// move the table that thread is reading (a crash at start-up).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "sdl/sdl_platform.h"

namespace platform {
namespace {

// Sets and unsets variables for one test, and puts back what was there.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

std::string Value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "(unset)";
}

struct EnvironmentCase {
  const char* name;
  std::optional<std::string> display;
  std::optional<std::string> waylandDisplay;
  std::optional<std::string> videoDriver;
  std::optional<std::string> composeFile;  // what the user set
  const char* expectedComposeFile;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class DisplayEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(DisplayEnvironment, IsSetWhenTheDisplayIsMadeNotWhenItConnects) {
  const EnvironmentCase& c = GetParam();
  const ScopedEnvironment scope({{"DISPLAY", c.display},
                                 {"WAYLAND_DISPLAY", c.waylandDisplay},
                                 {"SDL_VIDEODRIVER", c.videoDriver},
                                 {"XCOMPOSEFILE", c.composeFile},
                                 {"SDL_VIDEO_X11_WMCLASS", std::nullopt},
                                 {"SDL_VIDEO_WAYLAND_WMCLASS", std::nullopt}});
  // The video driver as main decides it from the environment.
  const SdlDisplay display(DisplayOptions{}, ChooseVideoDriver(CurrentVideoEnvironment()));
  EXPECT_FALSE(display.Connected());
  EXPECT_EQ(Value("SDL_VIDEO_X11_WMCLASS"), "korvel");
  EXPECT_EQ(Value("SDL_VIDEO_WAYLAND_WMCLASS"), "korvel");
  EXPECT_EQ(Value("XCOMPOSEFILE"), c.expectedComposeFile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayEnvironment,
    ::testing::Values(
        // X11: libX11's compose table is not parsed.
        EnvironmentCase{"x11", ":99", std::nullopt, std::nullopt, std::nullopt, "/dev/null"},
        // A table the user names is kept.
        EnvironmentCase{"x11_user_table", ":99", std::nullopt, std::nullopt, "/home/u/.XCompose", "/home/u/.XCompose"},
        // Wayland alone: xkbcommon reads the variable too, and an empty table would be complained of.
        EnvironmentCase{"wayland", std::nullopt, "wayland-0", std::nullopt, std::nullopt, "(unset)"},
        // The driver the user names decides.
        EnvironmentCase{"named_wayland", ":99", "wayland-0", "wayland", std::nullopt, "(unset)"},
        EnvironmentCase{"named_x11", std::nullopt, "wayland-0", "x11", std::nullopt, "/dev/null"}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
