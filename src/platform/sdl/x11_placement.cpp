// Window placement over a manager's frame, through the libX11 that SDL's X11 driver has loaded.
#include "sdl/x11_placement.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

// The few libX11 calls needed, looked up in the library SDL has loaded (nothing is linked).
struct Xlib {
  using GetWindowAttributes = int (*)(Display*, Window, XWindowAttributes*);
  using TranslateCoordinates = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);
  using Sync = int (*)(Display*, int);
  void* library = nullptr;
  GetWindowAttributes getWindowAttributes = nullptr;
  TranslateCoordinates translateCoordinates = nullptr;
  Sync sync = nullptr;

  Xlib() {
    library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return;
    getWindowAttributes = reinterpret_cast<GetWindowAttributes>(dlsym(library, "XGetWindowAttributes"));
    translateCoordinates = reinterpret_cast<TranslateCoordinates>(dlsym(library, "XTranslateCoordinates"));
    sync = reinterpret_cast<Sync>(dlsym(library, "XSync"));
  }
  ~Xlib() {
    if (library != nullptr) dlclose(library);
  }
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;
  bool Ok() const { return getWindowAttributes != nullptr && translateCoordinates != nullptr && sync != nullptr; }
};

bool X11Window(SDL_Window* window, Display*& display, Window& handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return true;
}

}  // namespace

bool X11WindowManagerRedirects(SDL_Window* window) {
  Display* display = nullptr;
  Window handle = 0;
  const Xlib xlib;
  if (!xlib.Ok() || !X11Window(window, display, handle)) return false;
  XWindowAttributes root{};
  if (xlib.getWindowAttributes(display, DefaultRootWindow(display), &root) == 0) return false;
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool X11PlaceWindowAt(SDL_Window* window, int x, int y) {
  using namespace std::chrono_literals;
  Display* display = nullptr;
  Window handle = 0;
  const Xlib xlib;
  if (!xlib.Ok() || !X11Window(window, display, handle)) return false;
  const auto where = [&](int& ax, int& ay) {
    Window child = 0;
    xlib.sync(display, 0);
    return xlib.translateCoordinates(display, handle, DefaultRootWindow(display), 0, 0, &ax, &ay, &child) != 0;
  };
  // A manager reads a move request as its frame's place, or as the window's, or differently on a
  // first map than later: each try corrects the request by how far the window landed from (x, y).
  int askX = x;
  int askY = y;
  int ax = 0;
  int ay = 0;
  if (!where(ax, ay)) return false;
  for (int attempt = 0; attempt < 4 && (ax != x || ay != y); ++attempt) {
    askX -= ax - x;
    askY -= ay - y;
    SDL_SetWindowPosition(window, askX, askY);
    // The manager moves the frame in its own time: up to 200 ms for the window to leave its place.
    const int lastX = ax;
    const int lastY = ay;
    for (int wait = 0; wait < 50 && ax == lastX && ay == lastY; ++wait) {
      std::this_thread::sleep_for(4ms);
      if (!where(ax, ay)) return false;
    }
  }
  return ax == x && ay == y;
}

}  // namespace platform
