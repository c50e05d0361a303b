// Questions asked of the X server before the window is shown: can OpenGL run on a graphics card, and
// is a window manager running. Both go through the libxcb that SDL's X11 driver has loaded already.
#pragma once

struct SDL_Window;

namespace platform {

// Whether OpenGL on the X display named by DISPLAY can run on anything but the CPU. Mesa draws on a
// graphics card only through the server's DRI3 or DRI2 extension, NVIDIA's driver only through its
// NV-GLX extension; without any of them (Xvfb, a bare frame-buffer server) an OpenGL renderer would
// be llvmpipe, found out only after loading Mesa and LLVM (about 60 MB and 100 ms) to be dropped
// again. Asked on a short XCB connection of our own (one round trip). Anything that cannot be found
// out counts as "maybe": then OpenGL is tried and its renderer's name decides.
bool X11MayAccelerateOpenGl();

// How many X screens the X server named by DISPLAY has (1 where it cannot be asked). SDL 2.26 lists
// the monitors of every screen, each screen's from 0,0, but shows a window on DISPLAY's screen only.
int X11ScreenCount();

enum class WindowManager {
  kNone,     // nothing manages windows: a window's own geometry is what shows
  kRunning,  // an EWMH window manager answers: full screen is its to grant
  kUnknown,  // not an X11 window, or the server could not be asked
};

// Whether an EWMH window manager runs on the window's X server: the root window's
// _NET_SUPPORTING_WM_CHECK names a window that names itself the same way (a manager that died leaves
// the root's property behind, naming a window that is gone). Asked on the connection SDL opened.
WindowManager X11WindowManager(SDL_Window* window);

}  // namespace platform
