// The renderer choice: the user's hint, the X server's extensions, the OpenGL renderer's name.
#include "sdl/renderer_probe.h"

#include <SDL.h>

#include <cctype>
#include <cstring>
#include <string>

#include "sdl/x11_probe.h"

namespace platform {

bool UserChoseRenderer() {
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // An empty hint counts as no choice, just like an unset one.
  return hint != nullptr && *hint != '\0';
}

bool UserChoseSoftwareRenderer() {
  // UserChoseRenderer comes first so that a null hint never reaches the comparison, which ignores
  // case.
  return UserChoseRenderer() && SDL_strcasecmp(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software") == 0;
}

bool ShouldTryOpenGl(bool onX11) {
  if (UserChoseSoftwareRenderer()) return false;
  // The X11 probe runs only on X11 with no hint set; a hint naming another renderer than software
  // skips it.
  return UserChoseRenderer() || !onX11 || X11MayAccelerateOpenGl();
}

std::string OpenGlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // The six-character prefix accepts both "opengl" and "opengles2".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return "";
  // glGetString returns null when no context is current, hence the check below.
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  return name == nullptr ? "" : reinterpret_cast<const char*>(name);
}

bool OnSoftwareOpenGl(SDL_Renderer* renderer) {
  std::string lower = OpenGlRendererName(renderer);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An empty name matches none of these, so a renderer that is not OpenGL gives false.
  return lower.find("llvmpipe") != std::string::npos || lower.find("softpipe") != std::string::npos ||
         lower.find("software rasterizer") != std::string::npos;
}

}  // namespace platform
