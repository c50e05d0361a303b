// The window-surface presentation: scale the damage into the window's pixels, send only those
// rectangles.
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

WindowSurfacePresenter::WindowSurfacePresenter(SDL_Window* window, ScaleMode scale,
                                               std::function<void(const std::string&)> say)
    : window_(window), scale_(scale), say_(std::move(say)) {
  path_ = "the window surface";
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string why;
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
    wayland_ = WaylandShmPresenter::Create(window, scale, why);
    path_ = wayland_ ? "shared-memory buffers on the window's Wayland surface"
                     : "SDL's window surface (no buffers of our own on Wayland: " + why + ")";
    return;
  }
  x11_ = X11ShmImage::Create(window, why);
  if (x11_) {
    path_ = "the window's shared-memory image, put with no round trip a frame";
  } else if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    path_ = "SDL's window surface (no shared-memory image of our own: " + why + ")";
  }
}

bool WindowSurfacePresenter::Begin(Canvas& canvas) {
  if (x11_) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    std::string why;
    if (x11_->Resize(width, height, why)) {
      canvas = Canvas{x11_->Pixels(), x11_->Pitch(), width, height, nullptr};
      return true;
    }
    // SDL's own surface from now on, which has a way without shared memory too.
    x11_.reset();
    if (say_) say_("fall-back: no shared-memory image of " + std::to_string(width) + "x" + std::to_string(height) +
                   " (" + why + "): SDL's window surface in its place");
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (surface != surface_) {
    surface_ = surface;
    repaintAll_ = true;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  std::uint32_t* direct = DirectPixels(surface);
  if (direct == nullptr && staging_.size() != static_cast<std::size_t>(surface->w) * surface->h) {
    staging_.assign(static_cast<std::size_t>(surface->w) * surface->h, 0);
  }
  canvas = Canvas{direct != nullptr ? direct : staging_.data(), direct != nullptr ? surface->pitch / 4 : surface->w,
                  surface->w, surface->h, direct != nullptr ? nullptr : surface};
  return true;
}

void WindowSurfacePresenter::Convert(const Canvas& canvas, const ViewRect& area) {
  SDL_Surface* surface = canvas.convert;
  if (surface == nullptr) return;
  SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_RGB888, canvas.pixels + area.y * canvas.pitch + area.x,
                    canvas.pitch * 4, surface->format->format,
                    static_cast<Uint8*>(surface->pixels) + area.y * surface->pitch +
                        area.x * surface->format->BytesPerPixel,
                    surface->pitch);
}

bool WindowSurfacePresenter::Send(const SDL_Rect* rects, int count) {
  if (surface_ != nullptr && SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (count == 0) return true;
  sent_ = count;
  if (x11_) {
    x11_->Put(rects, count);
    return true;
  }
  return SDL_UpdateWindowSurfaceRects(window_, rects, count) == 0;
}

bool WindowSurfacePresenter::Present(const Image& frame, const FrameDamage& given) {
  if (wayland_) return wayland_->Present(frame, given);
  sent_ = 0;
  Canvas canvas;
  if (!Begin(canvas)) return false;
  if (canvas.width != outputWidth_ || canvas.height != outputHeight_) {
    outputWidth_ = canvas.width;
    outputHeight_ = canvas.height;
    repaintAll_ = true;
  }
  const Viewport viewport = FitViewport(canvas.width, canvas.height, frame.width, frame.height, scale_);
  if (!scaler_.ConfiguredFor(viewport, frame.width, frame.height)) {
    scaler_.Configure(viewport, frame.width, frame.height);
    repaintAll_ = true;
  }
  // Known damage is narrowed to what changed, and a frame of which nothing is known is compared
  // with the last one. Where each output pixel is a virtual one, the known damage is sent as it is:
  // comparing it would read as many pixels as narrowing saves, and the copy kept for comparing
  // would be one more copy of them (it is dropped: a frame of which nothing is known is then all
  // damage).
  const bool oneToOne = viewport.filter == ScaleFilter::kNearest && viewport.wholeScale == 1;
  if (oneToOne && !given.full) difference_.Forget();
  const FrameDamage damage = oneToOne && !given.full ? given : difference_.Next(frame, given);
  if (repaintAll_ || damage.full) return PaintAll(canvas, frame, viewport);

  SDL_Rect rects[FrameDamage::kCapacity];
  int count = 0;
  for (int i = 0; i < damage.count; ++i) {
    const RECT& r = damage.rects[i];
    const ViewRect area = scaler_.OutputArea(ViewRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    if (area.w <= 0 || area.h <= 0) continue;
    scaler_.Scale(frame.pixels.data(), frame.width, canvas.pixels, canvas.pitch, area);
    Convert(canvas, area);
    rects[count++] = ToSdl(area);
  }
  // Nothing changed: nothing is sent, and the window keeps showing the same picture.
  return Send(rects, count);
}

bool WindowSurfacePresenter::PaintAll(const Canvas& canvas, const Image& frame, const Viewport& viewport) {
  repaintAll_ = false;
  // The bars, black: the rows above and below dest, and its sides.
  const ViewRect& d = viewport.dest;
  for (int y = 0; y < canvas.height; ++y) {
    std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch;
    if (y < d.y || y >= d.y + d.h || d.w <= 0) {
      std::fill(row, row + canvas.width, 0U);
    } else {
      std::fill(row, row + d.x, 0U);
      std::fill(row + d.x + d.w, row + canvas.width, 0U);
    }
  }
  scaler_.Scale(frame.pixels.data(), frame.width, canvas.pixels, canvas.pitch, d);
  const SDL_Rect whole{0, 0, canvas.width, canvas.height};
  Convert(canvas, ViewRect{0, 0, canvas.width, canvas.height});
  if (x11_) return Send(&whole, 1);
  if (surface_ != nullptr && SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  sent_ = 1;
  return SDL_UpdateWindowSurface(window_) == 0;
}

}  // namespace platform
