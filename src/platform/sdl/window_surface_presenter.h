// Frames shown through the window's own surface (X11 shared memory where the X server offers it; on
// Wayland our own shared-memory buffers on SDL's surface), scaled by our own scaler, with only the
// damaged rectangles sent to the window system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"
#include "present/frame_difference.h"
#include "present/frame_scaler.h"
#include "sdl/wayland_shm_presenter.h"
#include "soft/viewport.h"

struct SDL_Window;
struct SDL_Surface;

namespace platform {

class WindowSurfacePresenter {
 public:
  // On a Wayland window, frames go to our own buffers on its surface; where those cannot be made,
  // to SDL's window surface, and Path() says why.
  WindowSurfacePresenter(SDL_Window* window, ScaleMode scale);
  // What the frames go through, for --verbose: "the window surface", or our Wayland buffers.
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
  bool PaintAll(SDL_Surface* surface, const Image& frame, const Viewport& viewport);

  SDL_Window* window_;
  ScaleMode scale_;
  SDL_Surface* surface_ = nullptr;  // the surface presented to last; a new one is painted in full
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  bool repaintAll_ = true;
  int sent_ = 0;
  FrameScaler scaler_;
  FrameDifference difference_;
  std::vector<std::uint32_t> staging_;  // output pixels, for a surface that is not XRGB8888
  std::unique_ptr<WaylandShmPresenter> wayland_;
  std::string path_;
};

}  // namespace platform
