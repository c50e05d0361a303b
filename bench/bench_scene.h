// The scene a benchmark frame draws: the real pictures on surfaces of a headless DirectDraw7, and
// the rectangles, texts and colours of one steady scene frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ddraw.h"
#include "headless/headless_platform.h"
#include "platform/text_font.h"
#include "scene/clipping.h"
#include "scene/scene_layout.h"

namespace bench {

inline constexpr platform::RECT kWholeScreen = kScreenRect;
inline constexpr std::uint32_t kSpriteBlt = platform::DDBLT_KEYSRC | platform::DDBLT_WAIT;
// The ball's drawn sides the benchmarks compare: those of the four layer presets.
inline constexpr std::array<int, 4> kBallSides{35, 55, 75, 90};  // back to front: layers 3 to 0

// One line of the overlay: where, in which font and colour (0x00BBGGRR, as SetForeColor takes it).
struct OverlayLine {
  int x = 0;
  int y = 0;
  std::string text;
  platform::TextFont font;
  std::uint32_t colour = 0;
};

// The scene's layout: the sprites' rectangles by the system's clipping rule, and the overlay lines
// with the font each one is drawn in once the font steps have run (Bold carried over from the splash).
struct SceneLayout {
  SpriteRects rocks;
  SpriteRects sign;
  SpriteRects babe;
  SpriteRects BallAt(int side) const;  // the ball at its benchmark position, drawn side x side
  std::vector<OverlayLine> lines;      // title, credit line, help line, badge
};

SceneLayout MakeSceneLayout();

// A surface's pixels through the read-only view, which (unlike the writable one) leaves the surface's
// opaque-run shortcut on, as in the program, where nothing ever writes a picture's pixels.
inline const platform::Image& PixelsOf(const platform::Surface& surface) { return std::as_const(*surface).Pixels(); }

// A headless platform whose real DirectDraw7 made a primary surface with its back buffer and loaded
// the scene's pictures, each keyed on pure green as the system keys them.
class BenchScene {
 public:
  // Reads the pictures from `pictureDir`; raises platform::PlatformError when one cannot be loaded.
  explicit BenchScene(const std::string& pictureDir);

  platform::HeadlessPlatform headless;
  std::unique_ptr<platform::DirectX7> root;
  platform::DirectDraw directDraw;
  platform::Surface primary;
  platform::Surface back;
  platform::Surface backdrop;
  platform::Surface rocks;
  platform::Surface sign;
  platform::Surface babe;
  platform::Surface ball;
  SceneLayout layout;
};

// The frame on our layer, with the surface calls the scene's frame makes, in its order, for the
// ball behind the babe: backdrop, rocks, sign, ball, babe, then the four texts when `withText`.
// No flip and no wait.
void ComposeOurScene(BenchScene& scene, int ballSide, bool withText = true);
// The black fill that follows every flip.
void ClearOurBackBuffer(BenchScene& scene);

// Each overlay line drawn alone, white on a black 640 x 480 image by our renderer: the low byte of
// every pixel is then exactly the line's coverage there (255 full, 0 none).
std::vector<platform::Image> OverlayCoverage(const SceneLayout& layout);

}  // namespace bench
