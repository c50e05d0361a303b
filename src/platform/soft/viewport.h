// Where the virtual screen sits in a window's output, and how a window point maps back into it.
#pragma once

#include <optional>

namespace platform {

// A rectangle in output pixels: its top-left corner and its size.
struct ViewRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const ViewRect&) const = default;
};

// How the virtual screen is drawn into an output of a given size.
struct Viewport {
  ViewRect dest;       // the largest rectangle of the virtual screen's aspect, centred; black bars around it
  int wholeScale = 0;  // > 0 when dest is exactly this whole multiple of the virtual size: nearest filtering straight to dest
  int upscale = 1;     // the whole multiple enlarged to with nearest filtering; unless it equals wholeScale, a
                       // linear reduction to dest follows (1 with no wholeScale: dest is smaller, linear only)
  bool operator==(const Viewport&) const = default;
};

// A pixel of the virtual screen.
struct VirtualPoint {
  int x = 0;
  int y = 0;
  bool operator==(const VirtualPoint&) const = default;
};

// The viewport of a virtualWidth x virtualHeight screen in an output of outputWidth x outputHeight
// pixels. Any size that is not positive gives an empty dest (nothing drawn, every point dropped).
Viewport FitViewport(int outputWidth, int outputHeight, int virtualWidth, int virtualHeight);

// The virtual pixel under the window point (windowX, windowY), in window coordinates, which differ
// from output pixels on a high-DPI display (window size versus output size). Points in the bars or
// outside the window give nothing; points inside dest always give a pixel of the virtual screen.
std::optional<VirtualPoint> WindowPointToVirtual(int windowX, int windowY, int windowWidth, int windowHeight,
                                                 int outputWidth, int outputHeight, const Viewport& viewport,
                                                 int virtualWidth, int virtualHeight);

}  // namespace platform
