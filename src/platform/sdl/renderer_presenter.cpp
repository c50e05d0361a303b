// The renderer presentation: the frame into a streaming texture, scaled by the graphics card.
#include "sdl/renderer_presenter.h"

#include <SDL.h>

#include "sdl/sdl_error.h"
#include "soft/frame_pacer.h"

namespace platform {

namespace {

// Takes the pointer by reference and nulls it, so a second call does nothing and the null tests
// elsewhere stay valid.
void DestroyTexture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

}  // namespace

RendererPresenter::~RendererPresenter() {
  // Textures go before their renderer: SDL_DestroyRenderer frees the textures that belong to it,
  // which would leave these pointers dangling.
  DestroyTexture(upscaled_);
  DestroyTexture(screen_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

std::string RendererPresenter::Name() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
}

bool RendererPresenter::SetVsync(bool on) { return SDL_RenderSetVSync(renderer_, on ? 1 : 0) == 0; }

void RendererPresenter::SetMode(int width, int height) {
  width_ = width;
  height_ = height;
  // The upscale target's size derives from the old mode, so it goes too; the next sharp frame
  // makes a new one.
  DestroyTexture(upscaled_);
  upscale_ = 0;
  DestroyTexture(screen_);
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (screen_ == nullptr) RaiseSdlError("cannot create the screen texture");
}

bool RendererPresenter::OutputSize(int& width, int& height) const {
  return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0;
}

bool RendererPresenter::EnsureUpscaleTarget(int upscale) {
  // The target is kept from frame to frame and made anew only when the multiple changes, as after
  // a resize.
  if (upscaled_ != nullptr && upscale_ == upscale) return true;
  DestroyTexture(upscaled_);
  // Stays 0 until a new target exists, so a failure leaves no stale multiple behind.
  upscale_ = 0;
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return false;
  upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width_ * upscale,
                                height_ * upscale);
  if (upscaled_ == nullptr) return false;
  SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
  upscale_ = upscale;
  return true;
}

void RendererPresenter::Present(
    const Image& frame, std::int64_t notBefore,
    const std::function<void(int outputWidth, int outputHeight, const Viewport& viewport)>& placed) {
  // The pitch assumes rows of 4-byte pixels without padding, 2560 bytes for a width of 640. The
  // frame must have the size given to SetMode; SdlDisplay::Present checks that first.
  if (SDL_UpdateTexture(screen_, nullptr, frame.pixels.data(), width_ * 4) != 0) RaiseSdlError("cannot flip");
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) RaiseSdlError("cannot flip");
  const Viewport viewport = FitViewport(outputWidth, outputHeight, width_, height_, scale_);
  placed(outputWidth, outputHeight, viewport);
  const SDL_Rect dest{viewport.dest.x, viewport.dest.y, viewport.dest.w, viewport.dest.h};
  SDL_Texture* source = screen_;
  ScaleFilter filter = viewport.filter;
  // Without a render target the sharp filter falls back to plain nearest, so the frame is still
  // shown.
  if (filter == ScaleFilter::kSharp && !EnsureUpscaleTarget(viewport.upscale)) filter = ScaleFilter::kNearest;
  switch (filter) {
    case ScaleFilter::kNearest:
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
      break;
    case ScaleFilter::kSharp:
      // Sharp but even: nearest up to the whole multiple, then the only linear step, a reduction.
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
      SDL_SetRenderTarget(renderer_, upscaled_);
      SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
      // Back to the window before the clear and the final copy, which would otherwise draw into
      // the texture.
      SDL_SetRenderTarget(renderer_, nullptr);
      source = upscaled_;
      break;
    case ScaleFilter::kLinear:
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeLinear);
      break;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole output, which leaves black bars wherever dest does not reach.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  // The wait comes after the drawing calls, so only the presentation itself is left to do when the
  // time arrives.
  if (notBefore != 0) SleepUntil(notBefore);
  SDL_RenderPresent(renderer_);
}

}  // namespace platform
