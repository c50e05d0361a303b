// The viewport: the fitted rectangle and filtering plan per output size, and window points to virtual pixels.
#include <gtest/gtest.h>

#include "soft/viewport.h"

namespace platform {
namespace {

// Checks the two halves of the scaler's geometry against a 640 x 480 virtual screen. FitViewport
// turns an output size, and optionally a scale mode, into a destination rectangle and a filtering
// plan; WindowPointToVirtual then takes that viewport and maps a window point back to a virtual
// pixel, or to nothing when it falls on a bar or outside the window. The point tests therefore fit
// a viewport first and must pass the same output size to both calls. Most expectations sit in
// tables, and a sweep over uneven scales checks order and end points.
struct FitCase {
  int outputWidth;
  int outputHeight;
  ViewRect dest;
  // 0 marks a scale that is not a whole number, such as 1080 / 480 = 2.25, or one below 1.
  int wholeScale;
  // In this table it is the scale rounded up: 2.25 gives 3 and 4.5 gives 5, while a reduction such
  // as 240 / 480 = 0.5 gives 1.
  int upscale;
};

TEST(FitViewport, KeepsTheAspectCentredAndPlansTheFiltering) {
  // The tighter side sets the scale and the rest is split into bars. For 1365 x 768 that is 768 /
  // 480 = 1.6, a picture 1024 wide and 341 columns left over: 170 go left and 171 right.
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}, 1, 1},          // the virtual screen itself
      {1280, 960, {0, 0, 1280, 960}, 2, 2},        // whole scale, no bars
      {1920, 1080, {240, 0, 1440, 1080}, 0, 3},    // 2.25: bars left and right, nearest to 3x, then linear
      {1280, 1024, {0, 32, 1280, 960}, 2, 2},      // whole scale with bars above and below
      {800, 600, {0, 0, 800, 600}, 0, 2},          // 1.25
      {2560, 1440, {320, 0, 1920, 1440}, 3, 3},    // whole scale 3 with bars
      {3840, 2160, {480, 0, 2880, 2160}, 0, 5},    // 4.5
      {1365, 768, {170, 0, 1024, 768}, 0, 2},      // odd bar width: the extra pixel goes right
      {320, 240, {0, 0, 320, 240}, 0, 1},          // smaller than the virtual screen: linear only
      {1280, 2000, {0, 520, 1280, 960}, 2, 2},     // portrait
      {1, 1, {0, 0, 1, 1}, 0, 1},                  // never an empty rectangle for a real output
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.outputWidth << " x " << c.outputHeight);
    const Viewport viewport = FitViewport(c.outputWidth, c.outputHeight, 640, 480);
    EXPECT_EQ(viewport.dest, c.dest);
    EXPECT_EQ(viewport.wholeScale, c.wholeScale);
    EXPECT_EQ(viewport.upscale, c.upscale);
  }
}

TEST(FitViewport, NoOutputGivesNothingToDraw) {
  // Only the first element names std::pair; the list's element type is deduced from it and the
  // braced rest converts to it.
  for (const auto& [w, h] : {std::pair{0, 480}, {640, 0}, {-5, 100}, {0, 0}}) {
    const Viewport viewport = FitViewport(w, h, 640, 480);
    EXPECT_EQ(viewport.dest, ViewRect{}) << w << " x " << h;
    EXPECT_EQ(viewport.wholeScale, 0);
  }
}

// The window size is in the units of x and y, while the output size is in pixels. They differ only
// in the high DPI rows, and an empty expected means that the point is dropped.
struct PointCase {
  const char* what;
  int windowWidth, windowHeight, outputWidth, outputHeight;
  int x, y;
  std::optional<VirtualPoint> expected;
};

TEST(WindowPointToVirtual, MapsThroughTheViewportAndDropsTheBars) {
  // A high DPI row traced: 1440 x 900 points on 2880 x 1800 pixels fit at 3.75, so the picture is
  // 2400 wide behind a bar of 240 pixels. Point 120 becomes pixel 240, the first picture column,
  // and point 119 is still in the bar. Vertically, point 450 is pixel 900, and 900 / 3.75 = 240.
  const PointCase cases[] = {
      {"identity origin", 640, 480, 640, 480, 0, 0, VirtualPoint{0, 0}},
      {"identity far corner", 640, 480, 640, 480, 639, 479, VirtualPoint{639, 479}},
      {"identity hotspot corner", 640, 480, 640, 480, 168, 352, VirtualPoint{168, 352}},
      {"2x: both window pixels of a virtual pixel", 1280, 1024, 1280, 1024, 337, 32 + 705, VirtualPoint{168, 352}},
      {"2x: the top bar", 1280, 1024, 1280, 1024, 600, 31, std::nullopt},
      {"2x: first row below the top bar", 1280, 1024, 1280, 1024, 600, 32, VirtualPoint{300, 0}},
      {"2x: last row above the bottom bar", 1280, 1024, 1280, 1024, 1279, 991, VirtualPoint{639, 479}},
      {"2x: the bottom bar", 1280, 1024, 1280, 1024, 0, 992, std::nullopt},
      {"1920x1080: the left bar", 1920, 1080, 1920, 1080, 239, 500, std::nullopt},
      {"1920x1080: left edge of the picture", 1920, 1080, 1920, 1080, 240, 0, VirtualPoint{0, 0}},
      {"1920x1080: right edge of the picture", 1920, 1080, 1920, 1080, 1679, 1079, VirtualPoint{639, 479}},
      {"1920x1080: the right bar", 1920, 1080, 1920, 1080, 1680, 500, std::nullopt},
      {"1920x1080: the centre", 1920, 1080, 1920, 1080, 960, 540, VirtualPoint{320, 240}},
      {"800x600: scale 1.25", 800, 600, 800, 600, 210, 440, VirtualPoint{168, 352}},
      {"2560x1440: scale 3", 2560, 1440, 2560, 1440, 320 + 3 * 248 + 2, 3 * 408 + 2, VirtualPoint{248, 408}},
      // High DPI: the window is measured in points, the output in pixels (here twice as many).
      {"high DPI: points map through the output", 640, 480, 1280, 960, 168, 352, VirtualPoint{168, 352}},
      {"high DPI 1440x900 points on 2880x1800", 1440, 900, 2880, 1800, 120, 450, VirtualPoint{0, 240}},
      {"high DPI in the bar", 1440, 900, 2880, 1800, 119, 450, std::nullopt},
      {"outside the window, left", 1280, 1024, 1280, 1024, -1, 100, std::nullopt},
      {"outside the window, below", 1280, 1024, 1280, 1024, 100, 1024, std::nullopt},
      {"empty window", 0, 0, 0, 0, 0, 0, std::nullopt},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fitted to the output and not to the window, because dest is in output pixels.
    const Viewport viewport = FitViewport(c.outputWidth, c.outputHeight, 640, 480);
    EXPECT_EQ(WindowPointToVirtual(c.x, c.y, c.windowWidth, c.windowHeight, c.outputWidth, c.outputHeight, viewport,
                                   640, 480),
              c.expected);
  }
}

// Walks every column of the picture's top row, then takes one point in the bottom row for the
// height.
TEST(WindowPointToVirtual, EveryPointOfThePictureLandsOnTheVirtualScreen) {
  // At awkward scales the arithmetic must still clamp into 0..639 x 0..479 and stay monotonic.
  for (const auto& [w, h] : {std::pair{1366, 768}, {1920, 1080}, {1001, 777}, {641, 481}, {333, 250}}) {
    const Viewport viewport = FitViewport(w, h, 640, 480);
    // Starts below 0 so that the first column may map to virtual column 0.
    int previousX = -1;
    for (int x = viewport.dest.x; x < viewport.dest.x + viewport.dest.w; ++x) {
      const auto point = WindowPointToVirtual(x, viewport.dest.y, w, h, w, h, viewport, 640, 480);
      ASSERT_TRUE(point.has_value()) << w << " x " << h << " at " << x;
      // Equal neighbours are allowed, since an enlarged picture shows one virtual column in
      // several window columns.
      EXPECT_GE(point->x, previousX);
      EXPECT_LE(point->x, 639);
      previousX = point->x;
    }
    // The last column must reach 639 even when reduced. At 333 x 250 that is column 332: its left
    // edge gives 332 * 640 / 333 = 638.08, its centre 332.5 * 640 / 333 = 639.04, so the expected
    // value fits a mapping by pixel centres.
    EXPECT_EQ(previousX, 639) << w << " x " << h;
    const auto bottom = WindowPointToVirtual(viewport.dest.x, viewport.dest.y + viewport.dest.h - 1, w, h, w, h,
                                             viewport, 640, 480);
    ASSERT_TRUE(bottom.has_value());
    EXPECT_EQ(bottom->y, 479) << w << " x " << h;
  }
}

// Every scale mode at the monitor sizes users have most: where the picture goes, how it is filtered,
// and the screen columns one pixel inside and outside the hotspot's left (168) and right (248) edges.
struct ModeCase {
  int outputWidth, outputHeight;
  ScaleMode mode;
  ViewRect dest;
  ScaleFilter filter;
  // Depends on the mode as well as the scale: at 2.25 sharp gives 3 and integer 2, while nearest
  // and smooth give 1. At a whole scale of 2 smooth gives 2 as well.
  int upscale;
  int leftInside, rightInside;  // the first and last screen columns on the hotspot; the next ones out are off it
};

TEST(FitViewport, EveryScaleModePlacesAndFiltersThePictureAndMapsTheHotspotEdges) {
  using enum ScaleMode;
  // At 640 x 480 all four modes agree, smooth included, because a scale of 1 leaves nothing to
  // interpolate. Integer mode rounds the scale down: 1366 x 768 allows 1.6, so the picture stays
  // 640 x 480 with bars of 363 and 144.
  const ModeCase cases[] = {
      {640, 480, kSharp, {0, 0, 640, 480}, ScaleFilter::kNearest, 1, 168, 248},
      {640, 480, kInteger, {0, 0, 640, 480}, ScaleFilter::kNearest, 1, 168, 248},
      {640, 480, kNearest, {0, 0, 640, 480}, ScaleFilter::kNearest, 1, 168, 248},
      {640, 480, kSmooth, {0, 0, 640, 480}, ScaleFilter::kNearest, 1, 168, 248},
      {1366, 768, kSharp, {171, 0, 1024, 768}, ScaleFilter::kSharp, 2, 440, 568},
      {1366, 768, kInteger, {363, 144, 640, 480}, ScaleFilter::kNearest, 1, 531, 611},
      {1366, 768, kNearest, {171, 0, 1024, 768}, ScaleFilter::kNearest, 1, 440, 568},
      {1366, 768, kSmooth, {171, 0, 1024, 768}, ScaleFilter::kLinear, 1, 440, 568},
      {1920, 1080, kSharp, {240, 0, 1440, 1080}, ScaleFilter::kSharp, 3, 618, 799},
      {1920, 1080, kInteger, {320, 60, 1280, 960}, ScaleFilter::kNearest, 2, 656, 817},
      {1920, 1080, kNearest, {240, 0, 1440, 1080}, ScaleFilter::kNearest, 1, 618, 799},
      {1920, 1080, kSmooth, {240, 0, 1440, 1080}, ScaleFilter::kLinear, 1, 618, 799},
      // Whole multiples: sharp and integer agree; smooth still filters linearly.
      {1280, 960, kInteger, {0, 0, 1280, 960}, ScaleFilter::kNearest, 2, 336, 497},
      {1280, 960, kSmooth, {0, 0, 1280, 960}, ScaleFilter::kLinear, 2, 336, 497},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.outputWidth << " x " << c.outputHeight << " " << ScaleModeName(c.mode));
    const Viewport viewport = FitViewport(c.outputWidth, c.outputHeight, 640, 480, c.mode);
    EXPECT_EQ(viewport.dest, c.dest);
    EXPECT_EQ(viewport.filter, c.filter);
    EXPECT_EQ(viewport.upscale, c.upscale);
    // Virtual row 380 scaled to the output; multiplying before dividing keeps the integer result
    // exact, as in 1080 * 380 / 480 = 855.
    const int y = viewport.dest.y + viewport.dest.h * 380 / 480;  // a row through the hotspot
    const auto at = [&](int x) {
      return WindowPointToVirtual(x, y, c.outputWidth, c.outputHeight, c.outputWidth, c.outputHeight, viewport, 640,
                                  480);
    };
    ASSERT_TRUE(at(c.leftInside).has_value());
    EXPECT_EQ(at(c.leftInside)->x, 168);
    EXPECT_EQ(at(c.leftInside - 1)->x, 167);
    EXPECT_EQ(at(c.rightInside)->x, 248);
    // This edge also depends on pixel centres. At 1366 x 768 column 569 is 398 pixels into the
    // picture: 398 / 1.6 = 248.75 would still be on the hotspot, but 398.5 / 1.6 = 249.06 is off
    // it.
    EXPECT_EQ(at(c.rightInside + 1)->x, 249);
  }
}

// The scale here is 0.5, which rounded down to a whole number would be 0 and leave no picture, so
// integer mode has to give the same viewport as sharp.
TEST(FitViewport, IntegerModeOnAnOutputSmallerThanTheScreenReducesLikeSharp) {
  EXPECT_EQ(FitViewport(320, 240, 640, 480, ScaleMode::kInteger), FitViewport(320, 240, 640, 480, ScaleMode::kSharp));
  EXPECT_EQ(FitViewport(320, 240, 640, 480, ScaleMode::kInteger).filter, ScaleFilter::kLinear);
}

TEST(FitViewport, IntegerModeDropsPointsInItsWiderBars) {
  // At scale 2 the picture covers columns 320 to 1599 and rows 60 to 1019. The points below lie
  // just outside its left, top and bottom edges, plus its first pixel; column 319 would be inside
  // the picture in sharp mode, which starts at 240.
  const Viewport viewport = FitViewport(1920, 1080, 640, 480, ScaleMode::kInteger);
  EXPECT_FALSE(WindowPointToVirtual(319, 500, 1920, 1080, 1920, 1080, viewport, 640, 480).has_value());
  EXPECT_FALSE(WindowPointToVirtual(1000, 59, 1920, 1080, 1920, 1080, viewport, 640, 480).has_value());
  EXPECT_EQ(WindowPointToVirtual(320, 60, 1920, 1080, 1920, 1080, viewport, 640, 480), (VirtualPoint{0, 0}));
  EXPECT_FALSE(WindowPointToVirtual(1000, 1020, 1920, 1080, 1920, 1080, viewport, 640, 480).has_value());
}

TEST(ScaleModeName, ParsesEveryNameItGivesAndNothingElse) {
  for (const ScaleMode mode : {ScaleMode::kSharp, ScaleMode::kInteger, ScaleMode::kNearest, ScaleMode::kSmooth}) {
    EXPECT_EQ(ParseScaleMode(ScaleModeName(mode)), mode);
  }
  // Matching is exact: a capital letter or a trailing space is enough to be refused, and so are
  // the empty string and null.
  for (const char* bad : {"", "Sharp", "linear", "integer ", "2x"}) EXPECT_FALSE(ParseScaleMode(bad)) << bad;
  EXPECT_FALSE(ParseScaleMode(nullptr));
}

}  // namespace
}  // namespace platform
