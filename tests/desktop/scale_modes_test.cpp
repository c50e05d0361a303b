// Every scale mode at the monitor sizes users have most: where the picture is, black bars, and a
// real click one screen pixel either side of the hotspot's left edge.
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "desktop_fixture.h"

namespace desktop {
namespace {

// Checks each scale mode at three screen sizes against the viewport that platform::FitViewport
// computes for the same mode and size. Each run goes from pixels to clicks: one screen grab is
// counted for bars, fill and edge columns, then the hotspot's left edge is found with
// WindowPointToVirtual and clicked on both sides. The picture must therefore agree with the mouse
// mapping, not just look right.
struct ScaleCase {
  platform::ScaleMode mode;
  int width;
  int height;
};

class ScaleModes : public DesktopTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleModes, ThePictureIsWhereTheViewportSaysTheBarsAreBlackAndClicksMapToTheRightSideOfTheEdge) {
  const ScaleCase c = GetParam();
  StartX(c.width, c.height);
  // A skip or fatal failure inside a helper returns only from that helper, so the test has to stop
  // itself here.
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch({std::string("--scale=") + platform::ScaleModeName(c.mode)});
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  const platform::Viewport viewport = platform::FitViewport(c.width, c.height, 640, 480, c.mode);
  const platform::ViewRect& dest = viewport.dest;
  WaitForScene(*korvel, dest);
  if (HasFatalFailure()) return;
  const Shot shot = Grab(server_->Name());
  const long inside = NonBlack(shot, dest);
  // Non-black pixels of the whole screen less those inside the picture leave those in the bars.
  EXPECT_EQ(NonBlack(shot, {0, 0, c.width, c.height}) - inside, 0) << "something drawn outside the picture";
  EXPECT_GT(inside, static_cast<long>(dest.w) * dest.h * 9 / 10) << "the picture does not fill its rectangle";
  // Catches a picture one column short or shifted: with dest.h 480, more than 240 pixels of the
  // column must be lit.
  EXPECT_GT(NonBlack(shot, {dest.x, dest.y, 1, dest.h}), dest.h / 2) << "the picture's first column";
  EXPECT_GT(NonBlack(shot, {dest.x + dest.w - 1, dest.y, 1, dest.h}), dest.h / 2) << "the picture's last column";

  // The first screen column on the hotspot, as the mouse mapping has it; one to its left is off it.
  int edge = dest.x;
  const int row = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
  // Ends at the first column that maps to kHotspotLeft or beyond, or fails once a column maps to
  // no point.
  while (true) {
    const auto point = platform::WindowPointToVirtual(edge, row, c.width, c.height, c.width, c.height, viewport, 640, 480);
    ASSERT_TRUE(point.has_value());
    if (point->x >= kHotspotLeft) break;
    ++edge;
  }
  // The miss goes first, before a taken click can leave its reaction on the screen.
  EXPECT_TRUE(ClickMissed(dest, edge - 1, row)) << "a click one pixel left of the hotspot was taken";
  EXPECT_TRUE(ClickTaken(dest, edge, row)) << "a click on the hotspot's first column was not taken";
  SaveShot(std::string("scale-") + platform::ScaleModeName(c.mode) + "-" + std::to_string(c.width) + "x" +
           std::to_string(c.height));
  ExpectSpaceEndsTheRun(*korvel, window);
}

std::vector<ScaleCase> AllCases() {
  std::vector<ScaleCase> cases;
  for (const auto mode : {platform::ScaleMode::kSharp, platform::ScaleMode::kInteger, platform::ScaleMode::kNearest,
                          platform::ScaleMode::kSmooth}) {
    // The first pair spells out its type so that the braced ones after it can take it; four modes
    // by three sizes give 12 cases.
    for (const auto& [w, h] : {std::pair{640, 480}, {1366, 768}, {1920, 1080}}) cases.push_back({mode, w, h});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleModes, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return std::string(platform::ScaleModeName(info.param.mode)) + "_" +
                                  std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace desktop
