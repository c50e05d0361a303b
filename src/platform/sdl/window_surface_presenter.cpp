// The window-surface presentation: scale the damage into the surface, send only those rectangles.
#include "sdl/window_surface_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The surface's pixels as XRGB8888 rows, or null when its format is another (then a staging buffer
// is scaled into and converted from).
std::uint32_t* DirectPixels(SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  if (surface->pitch % 4 != 0) return nullptr;
  return static_cast<std::uint32_t*>(surface->pixels);
}

SDL_Rect ToSdl(const ViewRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

}  // namespace

WindowSurfacePresenter::WindowSurfacePresenter(SDL_Window* window, ScaleMode scale) : window_(window), scale_(scale) {
  path_ = "the window surface";
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "wayland") != 0) return;
  std::string why;
  wayland_ = WaylandShmPresenter::Create(window, scale, why);
  path_ = wayland_ ? "shared-memory buffers on the window's Wayland surface"
                   : "SDL's window surface (no buffers of our own on Wayland: " + why + ")";
}

bool WindowSurfacePresenter::Present(const Image& frame, const FrameDamage& given) {
  if (wayland_) return wayland_->Present(frame, given);
  sent_ = 0;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (surface != surface_ || surface->w != outputWidth_ || surface->h != outputHeight_) {
    surface_ = surface;
    outputWidth_ = surface->w;
    outputHeight_ = surface->h;
    repaintAll_ = true;
  }
  const Viewport viewport = FitViewport(surface->w, surface->h, frame.width, frame.height, scale_);
  if (!scaler_.ConfiguredFor(viewport, frame.width, frame.height)) {
    scaler_.Configure(viewport, frame.width, frame.height);
    repaintAll_ = true;
  }
  // Known damage is taken as it is; a frame of which nothing is known is compared with the last one.
  const FrameDamage damage = difference_.Next(frame, given);
  if (repaintAll_ || damage.full) return PaintAll(surface, frame, viewport);

  SDL_Rect rects[FrameDamage::kCapacity];
  int count = 0;
  std::uint32_t* direct = DirectPixels(surface);
  const int pitch = direct != nullptr ? surface->pitch / 4 : surface->w;
  if (direct == nullptr) staging_.resize(static_cast<std::size_t>(surface->w) * surface->h);
  std::uint32_t* target = direct != nullptr ? direct : staging_.data();
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  for (int i = 0; i < damage.count; ++i) {
    const RECT& r = damage.rects[i];
    const ViewRect area = scaler_.OutputArea(ViewRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    if (area.w <= 0 || area.h <= 0) continue;
    scaler_.Scale(frame.pixels.data(), frame.width, target, pitch, area);
    if (direct == nullptr) {
      SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_RGB888, target + area.y * pitch + area.x, pitch * 4,
                        surface->format->format,
                        static_cast<Uint8*>(surface->pixels) + area.y * surface->pitch +
                            area.x * surface->format->BytesPerPixel,
                        surface->pitch);
    }
    rects[count++] = ToSdl(area);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Nothing changed: nothing is sent, and the window keeps showing the same picture.
  if (count == 0) return true;
  sent_ = count;
  return SDL_UpdateWindowSurfaceRects(window_, rects, count) == 0;
}

bool WindowSurfacePresenter::PaintAll(SDL_Surface* surface, const Image& frame, const Viewport& viewport) {
  repaintAll_ = false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  std::uint32_t* direct = DirectPixels(surface);
  const int pitch = direct != nullptr ? surface->pitch / 4 : surface->w;
  if (direct == nullptr) staging_.assign(static_cast<std::size_t>(surface->w) * surface->h, 0);
  std::uint32_t* target = direct != nullptr ? direct : staging_.data();
  // The bars, black: the rows above and below dest, and its sides.
  const ViewRect& d = viewport.dest;
  for (int y = 0; y < surface->h; ++y) {
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < d.y || y >= d.y + d.h || d.w <= 0) {
      std::fill(row, row + surface->w, 0U);
    } else {
      std::fill(row, row + d.x, 0U);
      std::fill(row + d.x + d.w, row + surface->w, 0U);
    }
  }
  scaler_.Scale(frame.pixels.data(), frame.width, target, pitch, d);
  if (direct == nullptr) {
    SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, target, pitch * 4, surface->format->format,
                      surface->pixels, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  sent_ = 1;
  return SDL_UpdateWindowSurface(window_) == 0;
}

}  // namespace platform
