// A whole-surface fill held back until the next operation: every way of looking at the pixels, and
// every operation that follows, sees exactly what an immediate fill would have left.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ddraw.h"
#include "headless/headless_platform.h"
#include "soft/blit.h"
#include "support/flipping_chain.h"
#include "text/text_renderer.h"

namespace {

using namespace platform;

// Checks that holding back a whole-surface fill cannot be noticed from outside. The tests issue
// the fill, then read the pixels, let an observer look, blit, fill, draw text or flip, and compare
// with an image on which the same steps were done at once. Surfaces start with a pattern rather
// than one colour, so a fill that was lost or came too late leaves old pixels behind. The observer
// copies what it sees during the notification, because later operations change the surface.
constexpr std::uint32_t kFillBgr = 0x00332211;  // as BltColorFill takes it
constexpr std::uint32_t kKey = 0x00FF00;
constexpr RECT kWhole{0, 0, 24, 10};

// Sees the destination's pixels from inside the fill's own notification, as an observer may.
class PixelPeeker : public DrawObserver {
 public:
  // The destination is const here, so this goes through the read-only view. That view has to show
  // the fill even while BltColorFill is still reporting it.
  void OnColorFill(const DirectDrawSurface7& dst, const RECT&, std::uint32_t, std::int32_t) override {
    seenAtFill = dst.Pixels();
  }
  void OnFlip(const PresentedFrame& shown) override { lastShown = shown.Pixels(); }
  Image seenAtFill;
  Image lastShown;
};

class PendingFillTest : public ::testing::Test {
 protected:
  Surface Make(const std::string& label, int w, int h) {
    auto surface = std::make_shared<DirectDrawSurface7>(hp.services(), text, label, w, h);
    Image& pixels = surface->Pixels();
    // Every third pixel along a row is key-coloured, so keyed blits from such a surface leave gaps
    // through which the fill must show.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.At(x, y) = (x + y) % 3 == 0 ? kKey : 0x00500000u + y * 100u + x;
    return surface;
  }
  // What the plain operations give: the surface's old pixels, filled, then `then` applied.
  template <typename Then>
  Image Expected(const Image& before, Then then) {
    // Works on a copy, so the caller's picture stays as it was. The fill comes before `then`, the
    // order in which the surface received its operations.
    Image image = before;
    FillRect(image, RECT{0, 0, image.width, image.height}, kFillBgr);
    then(image);
    return image;
  }

  HeadlessPlatform hp;
  TextRenderer text;
  Surface dst = Make("dst", 24, 10);
  Surface sprite = Make("sprite", 24, 10);
};

TEST_F(PendingFillTest, ReadingThePixelsShowsTheFill) {
  const Image before = dst->Pixels();
  ASSERT_EQ(dst->BltColorFill(kWhole, kFillBgr), DD_OK);
  const DirectDrawSurface7& constView = *dst;
  EXPECT_EQ(constView.Pixels().pixels, Expected(before, [](Image&) {}).pixels);
}

TEST_F(PendingFillTest, AnObserverSeesTheFillAtOnce) {
  PixelPeeker peeker;
  hp.SetObserver(&peeker);
  dst->BltColorFill(kWhole, kFillBgr);
  // The peeker is a local of the test while the platform belongs to the fixture, so it is taken
  // off before it goes out of scope.
  hp.SetObserver(nullptr);
  EXPECT_EQ(peeker.seenAtFill.pixels, PixelVector(240, kFillBgr));
}

TEST_F(PendingFillTest, EachFollowingOperationSeesTheFill) {
  sprite->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{kKey, kKey});
  // One copy serves all steps, because none of them writes to the sprite.
  const Image spritePixels = sprite->Pixels();
  const std::uint32_t key = kKey;
  struct Step {
    std::string name;
    std::function<void(DirectDrawSurface7&)> onSurface;
    std::function<void(Image&)> onImage;
  };
  const Step steps[] = {
      {"whole keyed blit (one pass)",
       [&](DirectDrawSurface7& s) { s.Blt(kWhole, sprite.get(), kWhole, DDBLT_KEYSRC | DDBLT_WAIT); },
       [&](Image& i) { StretchBlit(i, kWhole, spritePixels, kWhole, &key); }},
      {"whole blit without the key",
       [&](DirectDrawSurface7& s) { s.Blt(kWhole, sprite.get(), kWhole, DDBLT_WAIT); },
       [&](Image& i) { StretchBlit(i, kWhole, spritePixels, kWhole, nullptr); }},
      {"part blit", [&](DirectDrawSurface7& s) { s.Blt({2, 1, 9, 7}, sprite.get(), {0, 0, 7, 6}, DDBLT_KEYSRC); },
       [&](Image& i) { StretchBlit(i, {2, 1, 9, 7}, spritePixels, {0, 0, 7, 6}, &key); }},
      {"stretched whole blit",
       [&](DirectDrawSurface7& s) { s.Blt(kWhole, sprite.get(), {0, 0, 12, 5}, DDBLT_KEYSRC); },
       [&](Image& i) { StretchBlit(i, kWhole, spritePixels, {0, 0, 12, 5}, &key); }},
      {"refused blit", [&](DirectDrawSurface7& s) { s.Blt({0, 0, 25, 10}, sprite.get(), kWhole, DDBLT_KEYSRC); },
       [](Image&) {}},
      {"partial fill", [](DirectDrawSurface7& s) { s.BltColorFill({1, 1, 5, 5}, 0x00ABCDEF); },
       [](Image& i) { FillRect(i, {1, 1, 5, 5}, 0x00ABCDEF); }},
      {"blit from itself", [](DirectDrawSurface7& s) { s.Blt({0, 0, 12, 5}, &s, {12, 5, 24, 10}, 0); },
       [](Image& i) {
         // The two rectangles do not overlap, and after the fill both hold only the fill colour.
         // Old pixels in the top-left part would mean that the source was read before the fill was
         // carried out.
         const Image copy = i;
         StretchBlit(i, {0, 0, 12, 5}, copy, {12, 5, 24, 10}, nullptr);
       }},
  };
  for (const Step& step : steps) {
    // The surface is not rebuilt between steps, so each one starts from the pixels the previous
    // step left. The reference starts from the same picture.
    const Image before = dst->Pixels();
    dst->BltColorFill(kWhole, kFillBgr);
    step.onSurface(*dst);
    EXPECT_EQ(dst->Pixels().pixels, Expected(before, step.onImage).pixels) << step.name;
  }
}

TEST_F(PendingFillTest, AFilledSurfaceUsedAsASourceGivesTheFill) {
  // Here the fill is held by the source, not the destination. The blit must carry it out before
  // reading, or the sprite's initial pattern would be copied.
  sprite->BltColorFill(kWhole, kFillBgr);
  dst->Blt(kWhole, sprite.get(), kWhole, DDBLT_WAIT);
  EXPECT_EQ(dst->Pixels().pixels, PixelVector(240, kFillBgr));
}

TEST_F(PendingFillTest, TextIsDrawnOverTheFill) {
  // The same text on an eagerly filled image is the reference.
  TextFont font;
  font.Name = "Arial";
  font.Size = 8;
  Image expected(24, 10, kFillBgr);
  // White has the same value in either byte order, so the colour can go to the renderer and to
  // SetForeColor unchanged.
  text.Draw(expected, 1, 0, "Hi", font, 0xFFFFFF);

  dst->BltColorFill(kWhole, kFillBgr);
  dst->SetFont(font);
  dst->SetForeColor(0xFFFFFF);
  dst->DrawText(1, 0, "Hi", false);
  EXPECT_EQ(dst->Pixels().pixels, expected.pixels);
}

TEST_F(PendingFillTest, AFlipShowsTheFilledBackBuffer) {
  PixelPeeker peeker;
  hp.SetObserver(&peeker);
  korvel_test::FlippingChain chain(hp);
  chain.back->BltColorFill({0, 0, 640, 480}, kFillBgr);
  chain.primary->Flip(nullptr, DDFLIP_WAIT);
  EXPECT_EQ(peeker.lastShown.pixels, PixelVector(640 * 480, kFillBgr));
  // The buffer that came back is filled after the next whole fill and a blit over half of it.
  chain.back->BltColorFill({0, 0, 640, 480}, 0);
  // A part fill follows a whole one and covers columns 0 to 319 only. Column 0 must show the
  // second colour and column 639 the first, which proves that both fills were applied, in order.
  chain.back->BltColorFill({0, 0, 320, 480}, kFillBgr);
  chain.primary->Flip(nullptr, DDFLIP_WAIT);
  EXPECT_EQ(peeker.lastShown.At(0, 0), kFillBgr);
  EXPECT_EQ(peeker.lastShown.At(639, 479), 0u);
  // The observer comes off before the chain and the peeker are destroyed, so it gets no reports
  // from their teardown.
  hp.SetObserver(nullptr);
}

}  // namespace
