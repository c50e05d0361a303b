// The window's class and icon: SDL reads the class from its environment when video starts, and
// sets the icon as _NET_WM_ICON on X11.
#include "sdl/window_icon.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kIconSize = 48;
const std::uint32_t kIconPixels[] = {
#include "korvel-48.inc"
};
static_assert(sizeof kIconPixels == kIconSize * kIconSize * sizeof(std::uint32_t));

}  // namespace

void NameWindowClass() {
  constexpr const char* kWindowClass = "korvel";
  // SDL 2.26 takes the class from these variables only (it ignores SDL_HINT_APP_NAME for it).
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  SDL_SetHint(SDL_HINT_APP_NAME, kWindowClass);
}

void SetWindowIcon(SDL_Window* window) {
  // SDL only reads the pixels while it sets the icon, so the constant array may back the surface.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(kIconPixels), kIconSize,
                                                         kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace platform
