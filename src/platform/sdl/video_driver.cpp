// The video driver choice and the Wayland seat probe.
#include "sdl/video_driver.h"

#include <SDL.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// An empty variable counts as unset, so DISPLAY="" leaves displaySet false even though the display
// pointer itself is not null.
bool Named(const char* value) { return value != nullptr && *value != '\0'; }

bool HasRenderNode() {
  std::error_code error;
  // The error_code overload makes a missing /dev/dri an empty range instead of an exception, and
  // the answer is then false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    // rfind with position 0 is a prefix test: renderD128 matches, card0 does not.
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// `data` is the bool that ProbeWaylandSeat registers with the listener. It is only ever set, so
// the order of the globals and a second seat make no difference.
void NoteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

// Does nothing, but the listener needs an entry for each event: libwayland aborts when an event
// meets a null handler.
void ForgetGlobal(void*, wl_registry*, std::uint32_t) {}

}  // namespace

// The user's own choice returns before DISPLAY and WAYLAND_DISPLAY are weighed. With none of the
// three named, drivers and reason stay empty.
VideoDriverChoice ChooseVideoDriver(const VideoEnvironment& environment) {
  VideoDriverChoice choice;
  if (environment.display != nullptr) choice.display = environment.display;
  if (environment.userDriver != nullptr && *environment.userDriver != '\0') {
    choice.drivers = environment.userDriver;
    // Only the first driver in the list counts: "wayland,x11" asks for the seat check,
    // "x11,wayland" does not.
    choice.checkWaylandSeat = choice.drivers.rfind("wayland", 0) == 0;
    choice.reason = "named in SDL_VIDEODRIVER";
    return choice;
  }
  if (environment.displaySet && environment.waylandSet) {
    choice.drivers = "x11,wayland";
    // The render node changes only the explanation; the driver list is the same either way.
    choice.reason = environment.hardwareOpenGl
                        ? "X11 first where DISPLAY and WAYLAND_DISPLAY are both set (Xwayland)"
                        : "X11 through Xwayland: OpenGL here is only a CPU rasteriser (no render node in "
                          "/dev/dri), on which SDL's Wayland driver costs several times the CPU";
  } else if (environment.displaySet) {
    choice.drivers = "x11";
    choice.reason = "DISPLAY names an X server";
  } else if (environment.waylandSet) {
    choice.drivers = "wayland";
    choice.checkWaylandSeat = true;
    choice.reason = "WAYLAND_DISPLAY names a Wayland compositor";
  }
  return choice;
}

VideoEnvironment CurrentVideoEnvironment() {
  VideoEnvironment environment;
  // These pointers lead into the process environment and are not copies, so ChooseVideoDriver,
  // which copies them into strings, has to run before either variable is changed.
  environment.userDriver = std::getenv("SDL_VIDEODRIVER");
  environment.display = std::getenv("DISPLAY");
  environment.displaySet = Named(environment.display);
  environment.waylandSet = Named(std::getenv("WAYLAND_DISPLAY"));
  environment.hardwareOpenGl = HasRenderNode();
  return environment;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL returns null until its video is initialised, which strcmp could not take; the answer is
  // then false.
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

WaylandSeat ProbeWaylandSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return WaylandSeat::kNoCompositor;
  bool seat = false;
  // Stays as it is when the registry or the round trip fails, so those cases read like a failed
  // connection.
  WaylandSeat result = WaylandSeat::kNoCompositor;
  if (wl_registry* registry = wl_display_get_registry(display); registry != nullptr) {
    static const wl_registry_listener kListener{NoteGlobal, ForgetGlobal};
    // The handlers run inside the round trip below, while `seat` is still alive.
    wl_registry_add_listener(registry, &kListener, &seat);
    // One round trip brings every global the compositor announces.
    if (wl_display_roundtrip(display) >= 0) result = seat ? WaylandSeat::kPresent : WaylandSeat::kAbsent;
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  return result;
}

namespace {

// A name between double quotes, with any quote or backslash in it escaped: SDL names X11 monitors
// with their size in inches after them ("HDMI-1 27\"").
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

namespace {

// "there are 2: 0 "screen" 1280x1024+0+0, 1 ..."
std::string MonitorList(const std::vector<MonitorInfo>& monitors) {
  std::string line = monitors.size() == 1 ? "there is one: " : "there are " + std::to_string(monitors.size()) + ": ";
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const MonitorInfo& m = monitors[i];
    if (i > 0) line += ", ";
    // The index printed is the position in the vector, from 0. A monitor left of the origin keeps
    // its sign after the plus: x = -1280, y = 0 gives "+-1280+0".
    line += std::to_string(i) + " " + Quoted(m.name) + " " + std::to_string(m.width) + "x" + std::to_string(m.height) +
            "+" + std::to_string(m.x) + "+" + std::to_string(m.y);
  }
  return line;
}

}  // namespace

std::string MonitorRefusal(int asked, const std::vector<MonitorInfo>& monitors) {
  const std::string line = "--display=" + std::to_string(asked) + " names no monitor; ";
  // Answered here because MonitorList would print "there are 0: " for an empty list.
  if (monitors.empty()) return line + "the window system lists none";
  return line + MonitorList(monitors);
}

std::string OtherScreenRefusal(int asked, const std::vector<MonitorInfo>& monitors) {
  return "--display=" + std::to_string(asked) +
         " names a monitor of another X screen, where the window cannot be shown (run with DISPLAY naming "
         "that screen, :N.1 say); " +
         MonitorList(monitors);
}

}  // namespace platform
