// Which of SDL's video drivers to ask for, and whether a Wayland compositor can take input at all.
#pragma once

#include <string>
#include <vector>

namespace platform {

// What the environment names, as the choice needs it.
struct VideoEnvironment {
  const char* userDriver = nullptr;  // SDL_VIDEODRIVER, taken as it is when set
  bool displaySet = false;           // DISPLAY names an X server
  bool waylandSet = false;           // WAYLAND_DISPLAY names a Wayland compositor
  bool hardwareOpenGl = false;       // a DRM render node exists: OpenGL can run on a graphics card
  const char* display = nullptr;     // DISPLAY's value, as it is
};

struct VideoDriverChoice {
  std::string drivers;            // SDL_VIDEODRIVER's value to set; empty: nothing to open
  bool checkWaylandSeat = false;  // Wayland would be tried first: ask its registry for a seat before SDL_Init
  std::string reason;             // for --verbose
  std::string display;            // DISPLAY's value, named in the line when SDL cannot open the display
};

// The driver list and why: only what is named, X11 first where both are (through Xwayland SDL 2.26
// presents far more cheaply than through its Wayland driver, which uploads even its software
// frame buffer through OpenGL).
VideoDriverChoice ChooseVideoDriver(const VideoEnvironment& environment);

// What the environment of this process names; hardwareOpenGl from /dev/dri's render nodes.
VideoEnvironment CurrentVideoEnvironment();

// Whether SDL's video, once initialised, runs on its X11 driver.
bool OnX11();

enum class WaylandSeat {
  kPresent,       // the compositor's registry lists a wl_seat
  kAbsent,        // connected, and the registry lists none: SDL 2.26 would crash in SDL_Init
  kNoCompositor,  // no connection: SDL reports that itself
};

// Connects to the compositor named by WAYLAND_DISPLAY, reads its registry once and disconnects.
WaylandSeat ProbeWaylandSeat();

// A monitor as the window system lists it.
struct MonitorInfo {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// The one line for a --display that names no monitor: the number asked for and every monitor there is.
std::string MonitorRefusal(int asked, const std::vector<MonitorInfo>& monitors);
// The one line for a --display that names a monitor of another X screen than DISPLAY's, which the
// window cannot be shown on: the number asked for, every monitor, and what to do instead.
std::string OtherScreenRefusal(int asked, const std::vector<MonitorInfo>& monitors);

}  // namespace platform
