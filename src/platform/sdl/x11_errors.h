// Xlib's protocol errors kept from ending the process: Xlib's default handler prints a report and
// exits at the first one. Errors about the program's own window (destroyed by another client) mark it
// lost, to be taken as a close request; errors inside a trap are counted for the caller; any other
// error goes to the handler that was there before.
#pragma once

#include <SDL.h>

namespace platform {

// Installs the handler on the libX11 that SDL loaded (nothing where SDL runs without X11), and
// watches `window`'s X window; again after the window was made anew.
void WatchX11Window(SDL_Window* window);
// Whether the watched window was destroyed under the program (an error named it).
bool X11WindowLost();

// Counts the X errors raised while it lives, swallowing them (a window or renderer made for OpenGL,
// where a broken driver's GLX request fails). Errors are only known once the server has answered:
// Errors() waits for that on `window`'s connection (or the one given at the start), and so does the
// end of the trap.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(SDL_Window* window = nullptr);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  int Errors(SDL_Window* window = nullptr);

 private:
  bool active_ = false;
  void* display_ = nullptr;
};

}  // namespace platform
