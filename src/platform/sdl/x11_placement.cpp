// Window placement over a manager's frame, through the libX11 that SDL's X11 driver has loaded.
#include "sdl/x11_placement.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>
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
  using SelectInput = int (*)(Display*, Window, long);
  using Withdraw = int (*)(Display*, Window, int);
  using QueryTree = int (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
  using Free = int (*)(void*);
  void* library = nullptr;
  GetWindowAttributes getWindowAttributes = nullptr;
  TranslateCoordinates translateCoordinates = nullptr;
  Sync sync = nullptr;
  SelectInput selectInput = nullptr;
  Withdraw withdraw = nullptr;
  QueryTree queryTree = nullptr;
  Free free = nullptr;

  Xlib() {
    library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return;
    getWindowAttributes = reinterpret_cast<GetWindowAttributes>(dlsym(library, "XGetWindowAttributes"));
    translateCoordinates = reinterpret_cast<TranslateCoordinates>(dlsym(library, "XTranslateCoordinates"));
    sync = reinterpret_cast<Sync>(dlsym(library, "XSync"));
    selectInput = reinterpret_cast<SelectInput>(dlsym(library, "XSelectInput"));
    withdraw = reinterpret_cast<Withdraw>(dlsym(library, "XWithdrawWindow"));
    queryTree = reinterpret_cast<QueryTree>(dlsym(library, "XQueryTree"));
    free = reinterpret_cast<Free>(dlsym(library, "XFree"));
  }
  ~Xlib() {
    if (library != nullptr) dlclose(library);
  }
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;
  bool Ok() const {
    return getWindowAttributes != nullptr && translateCoordinates != nullptr && sync != nullptr &&
           selectInput != nullptr && withdraw != nullptr && queryTree != nullptr && free != nullptr;
  }
};

// The few RandR calls, from the libXrandr SDL's X11 driver has loaded.
struct Xrandr {
  using QueryExtension = Bool (*)(Display*, int*, int*);
  using GetResources = XRRScreenResources* (*)(Display*, Window);
  using FreeResources = void (*)(XRRScreenResources*);
  using GetCrtcInfo = XRRCrtcInfo* (*)(Display*, XRRScreenResources*, RRCrtc);
  using FreeCrtcInfo = void (*)(XRRCrtcInfo*);
  void* library = nullptr;
  QueryExtension queryExtension = nullptr;
  GetResources getResources = nullptr;
  FreeResources freeResources = nullptr;
  GetCrtcInfo getCrtcInfo = nullptr;
  FreeCrtcInfo freeCrtcInfo = nullptr;

  Xrandr() {
    library = dlopen("libXrandr.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return;
    queryExtension = reinterpret_cast<QueryExtension>(dlsym(library, "XRRQueryExtension"));
    getResources = reinterpret_cast<GetResources>(dlsym(library, "XRRGetScreenResourcesCurrent"));
    freeResources = reinterpret_cast<FreeResources>(dlsym(library, "XRRFreeScreenResources"));
    getCrtcInfo = reinterpret_cast<GetCrtcInfo>(dlsym(library, "XRRGetCrtcInfo"));
    freeCrtcInfo = reinterpret_cast<FreeCrtcInfo>(dlsym(library, "XRRFreeCrtcInfo"));
  }
  ~Xrandr() {
    if (library != nullptr) dlclose(library);
  }
  Xrandr(const Xrandr&) = delete;
  Xrandr& operator=(const Xrandr&) = delete;
  bool Ok() const {
    return queryExtension != nullptr && getResources != nullptr && freeResources != nullptr &&
           getCrtcInfo != nullptr && freeCrtcInfo != nullptr;
  }
};

// What the screen-change notices are known by, once asked for (one connection: SDL's).
Window watchedRoot = 0;
int randrEvents = -1;  // RandR's first event number, or -1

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

bool X11WithdrawWindow(SDL_Window* window) {
  Display* display = nullptr;
  Window handle = 0;
  const Xlib xlib;
  if (!xlib.Ok() || !X11Window(window, display, handle)) return false;
  xlib.withdraw(display, handle, DefaultScreen(display));
  xlib.sync(display, 0);
  return true;
}

bool X11WaitForServer(SDL_Window* window) {
  using namespace std::chrono_literals;
  Display* display = nullptr;
  Window handle = 0;
  const Xlib xlib;
  if (!xlib.Ok() || !X11Window(window, display, handle)) return false;
  xlib.sync(display, 0);
  XWindowAttributes attributes{};
  if (xlib.getWindowAttributes(display, handle, &attributes) == 0 || attributes.map_state != IsUnmapped) return true;
  const Window root = DefaultRootWindow(display);
  const auto parent = [&] {
    Window rootReturn = 0;
    Window parentReturn = root;
    Window* children = nullptr;
    unsigned int count = 0;
    if (xlib.queryTree(display, handle, &rootReturn, &parentReturn, &children, &count) == 0) return root;
    if (children != nullptr) xlib.free(children);
    return parentReturn;
  };
  // The manager unmaps its frame before it puts the window back: once the window is on the root,
  // the frame is off the screen.
  const auto deadline = std::chrono::steady_clock::now() + 100ms;
  while (parent() != root && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(500us);
  return true;
}

std::vector<X11Monitor> X11Monitors(SDL_Window* window) {
  std::vector<X11Monitor> monitors;
  Display* display = nullptr;
  Window handle = 0;
  const Xrandr xrandr;
  if (!xrandr.Ok() || !X11Window(window, display, handle)) return monitors;
  int events = 0;
  int errors = 0;
  if (xrandr.queryExtension(display, &events, &errors) == 0) return monitors;
  XRRScreenResources* resources = xrandr.getResources(display, DefaultRootWindow(display));
  if (resources == nullptr) return monitors;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = xrandr.getCrtcInfo(display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    // A CRTC without a mode or an output shows nothing.
    if (crtc->mode != None && crtc->noutput > 0 && crtc->width > 0 && crtc->height > 0) {
      monitors.push_back({resources->crtcs[i], crtc->x, crtc->y, static_cast<int>(crtc->width),
                          static_cast<int>(crtc->height)});
    }
    xrandr.freeCrtcInfo(crtc);
  }
  xrandr.freeResources(resources);
  return monitors;
}

bool X11WatchScreenChanges(SDL_Window* window) {
  Display* display = nullptr;
  Window handle = 0;
  const Xlib xlib;
  if (!xlib.Ok() || !X11Window(window, display, handle)) return false;
  const Window root = DefaultRootWindow(display);
  // A selection replaces what this connection had selected on the root window: SDL's stays in.
  XWindowAttributes attributes{};
  if (xlib.getWindowAttributes(display, root, &attributes) == 0) return false;
  xlib.selectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
  watchedRoot = root;
  const Xrandr xrandr;
  int events = 0;
  int errors = 0;
  randrEvents = xrandr.Ok() && xrandr.queryExtension(display, &events, &errors) != 0 ? events : -1;
  return true;
}

bool X11IsScreenChange(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11 || watchedRoot == 0) return false;
  const XEvent& event = message.msg.x11.event;
  if (event.type == ConfigureNotify) return event.xconfigure.window == watchedRoot;
  return randrEvents >= 0 && (event.type == randrEvents + RRScreenChangeNotify || event.type == randrEvents + RRNotify);
}

}  // namespace platform
