// Covering the monitor where no window manager makes a window full screen: under one that frames
// every window and knows no EWMH full screen (twm), the frame is moved so that the window itself, not
// its frame, covers the monitor; and with none, the monitors as the X server has them now, read
// afresh when the screen changes (SDL 2.26 keeps the monitors it found at the start). At the end, the
// window withdrawn ahead of SDL, and the server caught up with before the process goes.
#pragma once

#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform {

// Whether some client holds the root window's substructure redirection: a window manager runs,
// with or without EWMH. False where it cannot be asked (not X11).
bool X11WindowManagerRedirects(SDL_Window* window);

// Moves the shown window until its own top-left corner lands at (x, y) on the root window, whatever
// frame the manager put around it (its title bar then lies above the monitor's edge). Asks at most a
// few times, waiting briefly for each move; returns whether the window got there.
bool X11PlaceWindowAt(SDL_Window* window, int x, int y);

// Withdraws the shown window (unmaps it, and tells a window manager so) and waits until the server
// has done it. False where the window is not an X11 one.
bool X11WithdrawWindow(SDL_Window* window);
// Waits until the X server has carried out every request sent on the window's connection, and, for a
// withdrawn window that a manager had framed, until the manager has taken its frame away (it puts the
// window back on the root window then), at most 100 ms: a frame with no background of its own would
// go on showing the last picture. False where the window is not an X11 one.
bool X11WaitForServer(SDL_Window* window);

// A lit monitor as the X server has it now: the RandR CRTC that shows it (its id stays the same
// when its mode or place changes) and its rectangle on the root window.
struct X11Monitor {
  unsigned long crtc = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// The X screen's lit monitors, asked of the server on the window's connection; empty where RandR
// cannot be asked (not X11, no RandR).
std::vector<X11Monitor> X11Monitors(SDL_Window* window);

// Has the window's connection told of the X screen changing: the root window's resizes (selected
// here, beside what SDL selects there) and RandR's notices (which SDL selects), both handed on as
// SDL_SYSWMEVENT once those are enabled. SDL 2.26 itself sends no display event for either, and
// RandR's screen-change notice never reaches the application through it. False where it cannot.
bool X11WatchScreenChanges(SDL_Window* window);
// Whether an X event that SDL handed on says the screen or one of its monitors changed.
bool X11IsScreenChange(const SDL_SysWMmsg& message);

}  // namespace platform
