// The program's name and icon on its window, so that desktops match it to its desktop entry
// (StartupWMClass=korvel, korvel.desktop) and window managers and task bars show its icon.
#pragma once

struct SDL_Window;

namespace platform {

// The window class (X11 WM_CLASS) and the Wayland application id of every window: "korvel",
// whatever the executable is called. Call before SDL's video starts; a class the user sets in
// SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS is kept.
void NameWindowClass();

// Gives `window` the program's 48 px icon (drawn by the picture generator and built in, so no file
// has to be found). A window manager that shows no icons loses nothing; a failure is not an error.
void SetWindowIcon(SDL_Window* window);

}  // namespace platform
