// Scaling the virtual screen into an output buffer, a rectangle at a time, as a viewport says.
#pragma once

#include <cstdint>
#include <vector>

#include "soft/viewport.h"

namespace platform {

// Scales XRGB8888 pixels of a virtualWidth x virtualHeight screen into the viewport's dest rectangle
// of an output buffer. Nearest filtering takes the source pixel under each output pixel's centre
// (whole multiples are then exact copies). The sharp filter is nearest up to `upscale` times the
// virtual size, then one linear reduction to dest, computed in one pass: each output pixel mixes at
// most two source columns and two source rows, with weights in 1/256 steps. The linear filter is the
// same reduction from the virtual screen itself. Only output pixels inside dest are ever written.
class FrameScaler {
 public:
  // Prepares the per-column and per-row tables; kept until the viewport or the virtual size changes.
  void Configure(const Viewport& viewport, int virtualWidth, int virtualHeight);
  bool ConfiguredFor(const Viewport& viewport, int virtualWidth, int virtualHeight) const {
    return configured_ && viewport == viewport_ && virtualWidth == virtualWidth_ && virtualHeight == virtualHeight_;
  }

  // The output rectangle whose pixels depend on the virtual rectangle `area` (clipped to the screen):
  // for the linear steps it reaches one output pixel further wherever a neighbour is mixed in.
  // Empty (w or h 0) when the area is empty or outside the screen.
  ViewRect OutputArea(const ViewRect& area) const;

  // Writes the output pixels of `outArea` (clipped to dest) from `source` (virtual pixels, rows of
  // `sourcePitch` pixels) into `out` (output pixels, rows of `outPitch` pixels, origin at output 0, 0).
  void Scale(const std::uint32_t* source, int sourcePitch, std::uint32_t* out, int outPitch,
             const ViewRect& outArea) const;

 private:
  // One output column or row: the source index or two, and the weight of the second in 1/256.
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
  };
  static std::vector<Tap> Taps(int outputLength, int virtualLength, ScaleFilter filter, int upscale);
  static ViewRect Clip(const ViewRect& area, const ViewRect& bounds);

  bool configured_ = false;
  Viewport viewport_;
  int virtualWidth_ = 0;
  int virtualHeight_ = 0;
  std::vector<Tap> columns_;  // dest.w entries
  std::vector<Tap> rows_;     // dest.h entries
  // The columns again, a field an array, as the row loops read them.
  std::vector<std::int32_t> columnFirst_;
  std::vector<std::int32_t> columnSecond_;
  std::vector<std::uint16_t> columnWeight_;
  bool columnsMix_ = false;  // whether any column mixes two source columns
};

}  // namespace platform
