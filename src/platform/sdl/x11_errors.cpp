// The Xlib error handler, on the libX11 SDL loaded (the program links no X library of its own).
#include "sdl/x11_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace platform {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = Handler (*)(Handler);
using Sync = int (*)(Display*, Bool);

struct Xlib {
  SetErrorHandler setErrorHandler = nullptr;
  Sync sync = nullptr;
  Xlib() {
    // RTLD_NOLOAD yields a handle only if libX11 is already in the process; it is kept open, so
    // the pointers stay valid.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return;
    setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"));
    sync = reinterpret_cast<Sync>(dlsym(library, "XSync"));
  }
};

// The lookup runs once, at the first call, and nulls found then would stay: callers first check
// that SDL runs on X11.
const Xlib& Library() {
  static const Xlib xlib;
  return xlib;
}

// One thread runs SDL's video calls, so the handler's state needs no lock.
Handler previous = nullptr;
bool installed = false;
XID watched = 0;
bool lost = false;
int trapDepth = 0;
int trapped = 0;

int OnError(Display* display, XErrorEvent* error) {
  // The trap comes first: inside one, even an error naming the watched window is only counted, and
  // `lost` stays as it was.
  if (trapDepth > 0) {
    ++trapped;
    return 0;
  }
  if (watched != 0 && error->resourceid == watched) {
    lost = true;
    return 0;
  }
  return previous != nullptr ? previous(display, error) : 0;
}

void Install() {
  // A second installation would get OnError back as `previous`, and forwarding an error would then
  // recurse without end.
  if (installed || Library().setErrorHandler == nullptr) return;
  previous = Library().setErrorHandler(&OnError);
  installed = true;
}

Display* X11DisplayOf(SDL_Window* window, XID* id) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version from the struct, so it is filled in before the call.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  if (id != nullptr) *id = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

void WatchX11Window(SDL_Window* window) {
  XID id = 0;
  if (X11DisplayOf(window, &id) == nullptr) return;
  Install();
  watched = id;
}

bool X11WindowLost() { return lost; }

X11ErrorTrap::X11ErrorTrap(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
  Install();
  if (!installed) return;
  display_ = X11DisplayOf(window, nullptr);
  active_ = true;
  // Only the outermost trap resets the count: one opened inside a trap that has counted 2 reports
  // 3 after its first error.
  if (trapDepth++ == 0) trapped = 0;
}

X11ErrorTrap::~X11ErrorTrap() {
  if (!active_) return;
  // Synced before the depth drops, so that late errors still meet the trap and not the previous
  // handler.
  if (display_ != nullptr && Library().sync != nullptr) Library().sync(static_cast<Display*>(display_), False);
  --trapDepth;
}

int X11ErrorTrap::Errors(SDL_Window* window) {
  if (!active_) return 0;
  // A window made after the trap began supplies the connection here, and the destructor then syncs
  // on it too.
  if (display_ == nullptr) display_ = X11DisplayOf(window, nullptr);
  if (display_ != nullptr && Library().sync != nullptr) Library().sync(static_cast<Display*>(display_), False);
  return trapped;
}

}  // namespace platform
