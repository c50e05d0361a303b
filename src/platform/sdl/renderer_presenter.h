// Frames shown through SDL's OpenGL renderer, where a graphics card draws: the virtual screen is
// uploaded into a streaming texture and scaled into the window by the card, with the filter the
// viewport names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/image.h"
#include "soft/viewport.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class RendererPresenter {
 public:
  // Takes `renderer`, made on the window, as its own.
  RendererPresenter(SDL_Renderer* renderer, ScaleMode scale) : renderer_(renderer), scale_(scale) {}
  ~RendererPresenter();
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  // SDL's name for the renderer ("opengl"), or "unknown".
  std::string Name() const;
  // Asks for presentation on the vertical blank, or no longer; false when the renderer refuses.
  bool SetVsync(bool on);
  // A screen texture of width x height in place of the one before. Raises when none can be made.
  void SetMode(int width, int height);
  // The output size in pixels; false when SDL cannot tell.
  bool OutputSize(int& width, int& height) const;
  // Uploads the frame and draws it scaled into the window, bars black; `placed` is told the output
  // size and the viewport before the frame is drawn. The frame is presented no earlier than
  // `notBefore` (MonotonicNanoseconds; 0 for at once). Raises when SDL fails.
  void Present(const Image& frame, std::int64_t notBefore,
               const std::function<void(int outputWidth, int outputHeight, const Viewport& viewport)>& placed);

 private:
  bool EnsureUpscaleTarget(int upscale);

  SDL_Renderer* renderer_;
  ScaleMode scale_;
  SDL_Texture* screen_ = nullptr;    // the virtual screen, streaming, XRGB8888
  SDL_Texture* upscaled_ = nullptr;  // a render target of upscale_ times the virtual size
  int upscale_ = 0;
  int width_ = 0;  // the virtual screen
  int height_ = 0;
};

}  // namespace platform
