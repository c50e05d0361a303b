// Which presentation path a window gets: SDL's OpenGL renderer where a graphics card draws it, our
// own window-surface path everywhere else.
#pragma once

#include <string>

struct SDL_Renderer;

namespace platform {

// Whether the user names a renderer in SDL_RENDER_DRIVER; an empty name names none.
bool UserChoseRenderer();

// Whether the renderer the user names, if any, is SDL's software one: that is our own window-surface
// path, which does the same work with less copying.
bool UserChoseSoftwareRenderer();

// Whether the window should be made ready for OpenGL: the user names a renderer other than the
// software one, or names none and OpenGL may run on a graphics card (asked of the X server where
// the driver is X11; elsewhere it is found out from the renderer itself).
bool ShouldTryOpenGl(bool onX11);

// Whether the renderer's OpenGL is a rasteriser on the CPU (llvmpipe, softpipe): then the window
// surface, drawn into X11 shared memory, costs a fraction of the CPU time and keeps the 60 Hz far
// better on a busy machine (measured on Xvfb: about 19 % against 67 % of a core).
bool OnSoftwareOpenGl(SDL_Renderer* renderer);

// What the renderer's OpenGL calls its renderer ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty when the
// renderer is no OpenGL one.
std::string OpenGlRendererName(SDL_Renderer* renderer);

}  // namespace platform
