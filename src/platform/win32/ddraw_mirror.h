// The DirectDraw renderer: every fill, blit and text line of the system composed a second time with
// DirectDraw 7 itself, on real DirectDraw surfaces (source colour keys, stretching blits, the front
// and back buffer swapped at each flip), and each shown frame compared with our own compositor's.
#pragma once

#include <cstdint>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/services.h"

struct HWND__;

namespace platform {

class TextRenderer;

// How DirectDraw's frames compared with ours so far.
struct MirrorComparison {
  std::int64_t frames = 0;           // frames compared
  std::int64_t identicalFrames = 0;  // of which every pixel was the same
  std::int64_t differingPixels = 0;  // over all frames
  std::int64_t outsideStretches = 0; // of those, pixels outside every stretching blit's rectangle
  std::int64_t worstPixels = 0;      // in the frame with the most
  std::int64_t worstFrame = 0;       // that frame (1 = the first flip)
  RECT worstBox{};                   // where its differences lie (virtual-screen pixels)
};

// One line for --verbose and the tests: "ddraw: N frames compared, M identical, ...".
std::string FormatMirrorComparison(const MirrorComparison& comparison);

class DirectDrawMirror final : public DrawObserver {
 public:
  // Opens DirectDraw 7 at the normal cooperative level (no exclusive mode, no mode change) for
  // `window`; raises PlatformError when it cannot.
  explicit DirectDrawMirror(HWND__* window);
  ~DirectDrawMirror() override;
  DirectDrawMirror(const DirectDrawMirror&) = delete;
  DirectDrawMirror& operator=(const DirectDrawMirror&) = delete;

  void OnBlt(const DirectDrawSurface7& dst, const RECT& dstRect, const DirectDrawSurface7& src, const RECT& srcRect,
             std::uint32_t flags, std::int32_t status) override;
  void OnColorFill(const DirectDrawSurface7& dst, const RECT& rect, std::uint32_t colour, std::int32_t status) override;
  void OnDrawText(const DirectDrawSurface7& dst, int x, int y, const std::string& text, const TextFont& font,
                  std::uint32_t colour) override;
  void OnFlip(const PresentedFrame& shown) override;
  void OnRelease(const std::string& label) override;

  // The back buffer as DirectDraw has composed it so far (the frame about to be shown), or null
  // before anything was drawn; valid until the next call.
  const Image* ComposedBackBuffer();

  const MirrorComparison& Comparison() const { return comparison_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  MirrorComparison comparison_;
  std::vector<RECT> stretched_;  // this frame's stretching blits onto the back buffer
};

}  // namespace platform
