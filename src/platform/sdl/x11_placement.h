// Covering the monitor under a window manager that frames every window and knows no EWMH full
// screen (twm): the frame is moved so that the window itself, not its frame, covers the monitor.
#pragma once

struct SDL_Window;

namespace platform {

// Whether some client holds the root window's substructure redirection: a window manager runs,
// with or without EWMH. False where it cannot be asked (not X11).
bool X11WindowManagerRedirects(SDL_Window* window);

// Moves the shown window until its own top-left corner lands at (x, y) on the root window, whatever
// frame the manager put around it (its title bar then lies above the monitor's edge). Asks at most a
// few times, waiting briefly for each move; returns whether the window got there.
bool X11PlaceWindowAt(SDL_Window* window, int x, int y);

}  // namespace platform
