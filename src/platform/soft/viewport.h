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

// How the user wants the virtual screen scaled into the output.
enum class ScaleMode {
  kSharp,    // the largest rectangle of the screen's aspect: nearest up to the next whole multiple, then linear down
  kInteger,  // the largest whole multiple that fits, black bars around it (linear down where even 1x does not fit)
  kNearest,  // the largest rectangle of the screen's aspect, nearest filtering alone
  kSmooth,   // the largest rectangle of the screen's aspect, linear filtering alone
};

// The mode's name as the command line spells it ("sharp", "integer", "nearest", "smooth"), and back.
const char* ScaleModeName(ScaleMode mode);
std::optional<ScaleMode> ParseScaleMode(const char* name);

// The filtering that takes the virtual screen to dest.
enum class ScaleFilter {
  kNearest,        // straight to dest with nearest filtering (exact at whole multiples)
  kSharp,          // nearest up to `upscale` times the virtual size, then one linear reduction to dest
  kLinear,         // straight to dest with linear filtering
};

// How the virtual screen is drawn into an output of a given size.
struct Viewport {
  ViewRect dest;       // where the picture goes, centred; black bars around it
  int wholeScale = 0;  // > 0 when dest is exactly this whole multiple of the virtual size: nearest filtering straight to dest
  int upscale = 1;     // for kSharp: the whole multiple enlarged to with nearest filtering before the linear reduction
  ScaleFilter filter = ScaleFilter::kNearest;
  bool operator==(const Viewport&) const = default;
};

// A pixel of the virtual screen.
struct VirtualPoint {
  int x = 0;
  int y = 0;
  bool operator==(const VirtualPoint&) const = default;
};

// The viewport of a virtualWidth x virtualHeight screen in an output of outputWidth x outputHeight
// pixels, scaled as `mode` says. Any size that is not positive gives an empty dest (nothing drawn,
// every point dropped). Drawing and mouse mapping both take their rectangle from here.
Viewport FitViewport(int outputWidth, int outputHeight, int virtualWidth, int virtualHeight,
                     ScaleMode mode = ScaleMode::kSharp);

// The virtual pixel under the window point (windowX, windowY), in window coordinates, which differ
// from output pixels on a high-DPI display (window size versus output size). Points in the bars or
// outside the window give nothing; points inside dest always give a pixel of the virtual screen.
std::optional<VirtualPoint> WindowPointToVirtual(int windowX, int windowY, int windowWidth, int windowHeight,
                                                 int outputWidth, int outputHeight, const Viewport& viewport,
                                                 int virtualWidth, int virtualHeight);

}  // namespace platform
