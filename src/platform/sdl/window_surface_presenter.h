// Frames shown through the window's own pixels (on X11 a shared-memory image of our own, else SDL's
// window surface; on Wayland our own shared-memory buffers on SDL's surface), scaled by our own
// scaler, with only the damaged rectangles sent to the window system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"
#include "present/frame_difference.h"
#include "present/frame_scaler.h"
#include "sdl/wayland_shm_presenter.h"
#include "sdl/x11_shm_image.h"
#include "soft/viewport.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace platform {

class WindowSurfacePresenter {
 public:
  // On a Wayland window, frames go to our own buffers on its surface; on an X11 one, to our own
  // shared-memory image; where those cannot be made, to SDL's window surface, and Path() says why.
  // `say` gets a line for --verbose when the image cannot follow the window to a new size later.
  WindowSurfacePresenter(SDL_Window* window, ScaleMode scale, std::function<void(const std::string&)> say = {});
  // What the frames go through, for --verbose: our X11 image or Wayland buffers, or SDL's surface.
  const std::string& Path() const { return path_; }

  // Shows the frame's damage (all of it after RepaintAll, a new surface or a new size). False when
  // the window gives no surface to draw into; SDL_GetError says why.
  bool Present(const Image& frame, const FrameDamage& damage);
  // The next presentation paints the whole window, bars included: it was exposed, shown, restored,
  // or resized.
  void RepaintAll() {
    repaintAll_ = true;
    if (wayland_) wayland_->RepaintAll();
  }
  // The window surface's size in pixels as last presented (0 before the first presentation).
  // How many rectangles the last presentation sent to the window system (0: nothing changed, or the
  // frame was held back for the compositor).
  int SentRects() const { return wayland_ ? wayland_->SentRects() : sent_; }
  int OutputWidth() const { return wayland_ ? wayland_->OutputWidth() : outputWidth_; }
  int OutputHeight() const { return wayland_ ? wayland_->OutputHeight() : outputHeight_; }

 private:
  // The pixels a presentation scales into: our X11 image's or the SDL surface's, or for a surface
  // that is not XRGB8888 a staging buffer converted into `convert` rectangle by rectangle.
  struct Canvas {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0;
    int height = 0;
    SDL_Surface* convert = nullptr;
  };
  // The pixels to draw into, at the window's size; false when the window gives none.
  bool Begin(Canvas& canvas);
  void Convert(const Canvas& canvas, const ViewRect& area);
  // Ends the drawing and sends the rectangles (none: nothing is sent).
  bool Send(const SDL_Rect* rects, int count);
  bool PaintAll(const Canvas& canvas, const Image& frame, const Viewport& viewport);

  SDL_Window* window_;
  ScaleMode scale_;
  std::function<void(const std::string&)> say_;
  SDL_Surface* surface_ = nullptr;  // SDL's surface presented to last; a new one is painted in full
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  bool repaintAll_ = true;
  int sent_ = 0;
  FrameScaler scaler_;
  FrameDifference difference_;
  std::vector<std::uint32_t> staging_;  // output pixels, for a surface that is not XRGB8888
  std::unique_ptr<WaylandShmPresenter> wayland_;
  std::unique_ptr<X11ShmImage> x11_;
  std::string path_;
};

}  // namespace platform
