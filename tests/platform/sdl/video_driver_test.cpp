// The video driver choice: only what the environment names, and when the Wayland seat is checked.
#include <gtest/gtest.h>

#include "sdl/video_driver.h"

namespace platform {
namespace {

struct DriverCase {
  const char* what;
  VideoEnvironment environment;
  const char* drivers;
  bool checkWaylandSeat;
};

TEST(ChooseVideoDriver, AsksOnlyForWhatIsNamedAndChecksTheSeatWhereWaylandComesFirst) {
  const DriverCase cases[] = {
      {"nothing named", {nullptr, false, false, false}, "", false},
      {"an X server", {nullptr, true, false, false}, "x11", false},
      {"a compositor", {nullptr, false, true, false}, "wayland", true},
      {"a compositor with a graphics card", {nullptr, false, true, true}, "wayland", true},
      {"both, CPU OpenGL only: X11 through Xwayland", {nullptr, true, true, false}, "x11,wayland", false},
      {"both, with a graphics card", {nullptr, true, true, true}, "x11,wayland", false},
      {"the user names Wayland", {"wayland", true, true, false}, "wayland", true},
      {"the user names Wayland first", {"wayland,x11", true, false, false}, "wayland,x11", true},
      {"the user names X11", {"x11", false, true, false}, "x11", false},
      {"the user names the dummy driver", {"dummy", false, false, false}, "dummy", false},
      {"an empty SDL_VIDEODRIVER names nothing", {"", true, false, false}, "x11", false},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.what);
    const VideoDriverChoice choice = ChooseVideoDriver(c.environment);
    EXPECT_EQ(choice.drivers, c.drivers);
    EXPECT_EQ(choice.checkWaylandSeat, c.checkWaylandSeat);
    EXPECT_EQ(choice.reason.empty(), choice.drivers.empty()) << choice.reason;
  }
  // DISPLAY's value goes with the choice, for the line when the X server cannot be opened.
  EXPECT_EQ(ChooseVideoDriver({nullptr, true, false, false, ":3"}).display, ":3");
  // The reason says why X11 was taken over Wayland on a machine without a graphics card.
  EXPECT_NE(ChooseVideoDriver({nullptr, true, true, false}).reason.find("CPU"), std::string::npos);
}

TEST(MonitorRefusal, NamesTheNumberAskedForAndEveryMonitorOnOneLine) {
  EXPECT_EQ(MonitorRefusal(2, {{"Virtual-1", 0, 0, 1920, 1080}, {"HDMI-2", 1920, 0, 1280, 1024}}),
            "--display=2 names no monitor; there are 2: 0 \"Virtual-1\" 1920x1080+0+0, 1 \"HDMI-2\" 1280x1024+1920+0");
  EXPECT_EQ(MonitorRefusal(1, {{"screen", 0, 0, 640, 480}}),
            "--display=1 names no monitor; there is one: 0 \"screen\" 640x480+0+0");
  EXPECT_EQ(MonitorRefusal(0, {}), "--display=0 names no monitor; the window system lists none");
  // A quote in a name (SDL gives X11 monitors their size in inches) is escaped, and so is a backslash.
  EXPECT_EQ(MonitorRefusal(2, {{"XWAYLAND0 16\"", 0, 0, 1280, 1024}, {"a\\b", 1280, 0, 1024, 768}}),
            "--display=2 names no monitor; there are 2: 0 \"XWAYLAND0 16\\\"\" 1280x1024+0+0, "
            "1 \"a\\\\b\" 1024x768+1280+0");
}

}  // namespace
}  // namespace platform
