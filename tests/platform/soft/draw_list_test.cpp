// Recorded drawing: the damage between two lists, and surfaces that draw late but show exactly what
// drawing at once would have shown, through a flipping chain read at irregular intervals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/headless_platform.h"
#include "platform/ddraw.h"
#include "platform/error.h"
#include "soft/blit.h"
#include "soft/draw_list.h"
#include "support/flipping_chain.h"
#include "text/text_renderer.h"

namespace {

using namespace platform;

constexpr std::uint32_t kGreen = 0x00FF00;
constexpr RECT kScreen{0, 0, 640, 480};

DrawOp Fill(RECT r, std::uint32_t rgb) {
  DrawOp op;
  op.kind = DrawOp::Kind::Fill;
  op.dst = r;
  op.rgb = rgb;
  return op;
}
DrawOp Blit(RECT dst, std::uint64_t content, RECT src) {
  DrawOp op;
  op.kind = DrawOp::Kind::Blit;
  op.dst = dst;
  op.sourceContent = content;
  op.src = src;
  op.keyed = true;
  op.key = kGreen;
  return op;
}
DrawOp Text(int x, int y, const std::string& text) {
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  op.dst = RECT{x, y, x + 100, y + 12};
  op.x = x;
  op.y = y;
  op.text = text;
  return op;
}
DrawView View(std::uint64_t base, std::vector<DrawOp> ops) {
  auto list = std::make_shared<DrawList>(DrawList{base, std::move(ops)});
  return DrawView{list, list->ops.size()};
}

TEST(DiffDamage, OnlyTheOperationsThatDifferDamage) {
  const RECT sprite{100, 100, 150, 140}, moved{104, 100, 154, 140}, ball{300, 200, 340, 240};
  const DrawOp backdrop = Blit(kScreen, 7, kScreen);
  struct Case {
    const char* what;
    std::vector<DrawOp> a, b;
    std::vector<RECT> damage;  // the region's rectangles, in any order
  };
  const std::vector<Case> cases = {
      {"the same frame", {Fill(kScreen, 0), backdrop, Blit(sprite, 3, {0, 0, 50, 40})},
       {Fill(kScreen, 0), backdrop, Blit(sprite, 3, {0, 0, 50, 40})}, {}},
      {"a sprite moved (old and new place touch: one box)",
       {Fill(kScreen, 0), backdrop, Blit(sprite, 3, {0, 0, 50, 40}), Text(10, 5, "title")},
       {Fill(kScreen, 0), backdrop, Blit(moved, 3, {0, 0, 50, 40}), Text(10, 5, "title")},
       {RECT{100, 100, 154, 140}}},
      {"another picture at the same place", {Fill(kScreen, 0), Blit(sprite, 3, {0, 0, 50, 40})},
       {Fill(kScreen, 0), Blit(sprite, 4, {0, 0, 50, 40})}, {sprite}},
      {"a line shown in one frame only", {Fill(kScreen, 0), Text(500, 435, "Korvel = 1")}, {Fill(kScreen, 0)},
       {RECT{500, 435, 600, 447}}},
      {"the ball changes layer: the same blit elsewhere in the order",
       {Fill(kScreen, 0), Blit(ball, 9, {0, 0, 40, 40}), Blit(sprite, 3, {0, 0, 50, 40})},
       {Fill(kScreen, 0), Blit(sprite, 3, {0, 0, 50, 40}), Blit(ball, 9, {0, 0, 40, 40})}, {ball}},
      {"another colour of the whole fill", {Fill(kScreen, 0)}, {Fill(kScreen, 1)}, {kScreen}},
      {"a text in another colour", {Text(10, 5, "a")}, {[] { DrawOp t = Text(10, 5, "a"); t.rgb = 1; return t; }()},
       {RECT{10, 5, 110, 17}}},
  };
  for (const Case& c : cases) {
    DamageRegion region;
    ASSERT_TRUE(DiffDamage(View(0, c.a), View(0, c.b), 640, 480, region)) << c.what;
    std::vector<RECT> got = region.Rects();
    ASSERT_EQ(got.size(), c.damage.size()) << c.what;
    for (const RECT& want : c.damage) {
      EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << c.what;
    }
  }
}

TEST(DiffDamage, ListsOverOtherPixelsCompareOnlyWithThemselves) {
  DamageRegion region;
  // Operations over a loaded picture (base 7) say nothing about pixels they do not touch.
  EXPECT_FALSE(DiffDamage(View(7, {Fill({0, 0, 4, 4}, 1)}), View(0, {Fill(kScreen, 1)}), 640, 480, region));
  EXPECT_FALSE(DiffDamage(View(7, {}), View(8, {}), 640, 480, region));
  EXPECT_FALSE(DiffDamage(DrawView{}, View(0, {}), 640, 480, region));
  // The same list, longer: what was added.
  auto list = std::make_shared<DrawList>(DrawList{7, {Fill({0, 0, 4, 4}, 1), Fill({8, 8, 9, 9}, 2)}});
  ASSERT_TRUE(DiffDamage(DrawView{list, 1}, DrawView{list, 2}, 640, 480, region));
  ASSERT_EQ(region.Rects().size(), 1u);
  EXPECT_EQ(region.Rects()[0], (RECT{8, 8, 9, 9}));
  // Damage is clipped to the surface, and more rectangles than a display takes become fewer.
  DamageRegion many;
  for (int i = 0; i < 40; ++i) many.Add(RECT{i * 15, 0, i * 15 + 5, 5});
  const FrameDamage damage = many.ToFrameDamage();
  EXPECT_FALSE(damage.full);
  EXPECT_EQ(damage.count, FrameDamage::kCapacity);
  std::int64_t covered = 0;
  for (int i = 0; i < damage.count; ++i) {
    const RECT& r = damage.rects[i];
    covered += static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
  }
  EXPECT_GE(covered, many.Area());
}

// Checks each shown frame it is told to read against the frame drawn at once, and that outside the
// damage it reports the frame equals the one shown before.
class FrameChecker : public DrawObserver {
 public:
  void OnFlip(const PresentedFrame& shown) override {
    ++flips;
    const FrameDamage& damage = shown.Damage();
    if (previous && !damage.full) {
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          bool inside = false;
          for (int i = 0; i < damage.count; ++i) {
            const RECT& r = damage.rects[i];
            inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
          }
          if (!inside && previous->At(x, y) != expected->At(x, y)) {
            ADD_FAILURE() << "flip " << flips << ": pixel " << x << "," << y << " changed outside the damage";
            return;
          }
        }
      }
      damageChecked += 1;
    }
    if (read) {
      const Image& pixels = shown.Pixels();
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          if (pixels.At(x, y) != expected->At(x, y)) {
            ADD_FAILURE() << "flip " << flips << ": pixel " << x << "," << y << " is " << pixels.At(x, y)
                          << ", drawn at once " << expected->At(x, y);
            return;
          }
        }
      }
      ++framesRead;
    }
    previous = std::make_unique<Image>(*expected);
  }
  const Image* expected = nullptr;
  bool read = false;
  int flips = 0, framesRead = 0, damageChecked = 0;
  std::unique_ptr<Image> previous;
};

class RecordedSurfaceTest : public ::testing::Test {
 protected:
  // A surface whose pixels come from operations only (nothing written through Pixels()), so that
  // it records: bands of colour with key-green holes.
  Surface Striped(const std::string& label, int w, int h, std::uint32_t colour) {
    auto s = std::make_shared<DirectDrawSurface7>(hp.services(), text, label, w, h);
    s->BltColorFill(RECT{0, 0, w, h}, colour);
    for (int x = 0; x + 2 <= w; x += 5) s->BltColorFill(RECT{x, 0, x + 2, h}, x % 3 == 0 ? kGreen : colour + x);
    s->BltColorFill(RECT{0, h / 2, w, h / 2 + 1}, kGreen);
    s->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{kGreen, kGreen});
    return s;
  }
  Image Settled(const Surface& s) { return std::as_const(*s).Pixels(); }

  HeadlessPlatform hp;
  TextRenderer text;
};

TEST_F(RecordedSurfaceTest, AFlippingChainShowsWhatDrawingAtOnceShows) {
  FrameChecker checker;
  hp.SetObserver(&checker);
  korvel_test::FlippingChain chain(hp);
  const Surface& primary = chain.primary;
  const Surface& back = chain.back;

  Surface backdrop = Striped("backdrop", 640, 480, 0x203040);
  Surface sprite = Striped("sprite", 50, 40, 0x805000);
  Surface ball = Striped("ball", 20, 20, 0xC00000);
  const Image backdropPixels = Settled(backdrop), spritePixels = Settled(sprite), ballPixels = Settled(ball);
  TextFont font;
  font.Name = "Arial";
  font.Size = 10;
  back->SetFont(font);

  constexpr std::uint32_t key = kGreen;
  // A bar over the top of the ball, drawn after it: a part of the ball drawn again must not cover it.
  constexpr RECT kOverBall{290, 98, 420, 104};
  Image expected(640, 480);
  // Frames read 1, 2, 3 and 5 flips apart: the buffer read has been shown 0 to 4 frames before.
  const std::vector<int> readAt = {1, 2, 3, 5, 6, 8, 9, 10, 13, 18, 19, 20, 25, 30, 31, 32, 33, 40};
  for (int f = 1; f <= 40; ++f) {
    const int bx = 100 + (f / 3) * 7, by = 200 + (f % 4) * 3;  // still for some frames
    const int side = 20 + (f / 5) % 3 * 11;  // the ball's size steps as it moves
    const RECT spriteAt{bx, by, bx + 50, by + 40};
    const int ballX = 300 + (f / 5) * 9;  // still for five frames at a time
    const RECT ballAt{ballX, 100, ballX + side, 100 + side};
    // Small fills that move under the ball and under the title, so that only parts of those are damage.
    const RECT underBall{280 + f * 3, 110, 284 + f * 3, 114}, underTitle{f * 6, 8, f * 6 + 5, 14};
    const bool ballInFront = f % 10 < 5;
    const std::string line = "frame " + std::to_string(f / 4);

    back->BltColorFill(kScreen, 0);
    back->Blt(kScreen, backdrop.get(), kScreen, DDBLT_KEYSRC);
    back->BltColorFill(underBall, 0x0000FF);
    back->BltColorFill(underTitle, 0x00FFFF);
    if (!ballInFront) back->Blt(ballAt, ball.get(), RECT{0, 0, 20, 20}, DDBLT_KEYSRC);
    back->Blt(spriteAt, sprite.get(), RECT{0, 0, 50, 40}, DDBLT_KEYSRC);
    if (ballInFront) back->Blt(ballAt, ball.get(), RECT{0, 0, 20, 20}, DDBLT_KEYSRC);
    back->BltColorFill(kOverBall, 0x808080);
    back->SetForeColor(0x0000FF);
    back->DrawText(10, 5, "A fixed title", false);
    back->SetForeColor(0xFFFFFF);
    back->DrawText(bx - 20, by + 10, line, false);  // over the sprite's edge, moving with it
    if (f % 7 == 0) back->BltColorFill(RECT{600, 0, 640, 40}, 0x00FF00FF);

    FillRect(expected, kScreen, 0);
    StretchBlit(expected, kScreen, backdropPixels, kScreen, &key);
    FillRect(expected, underBall, 0x0000FF);
    FillRect(expected, underTitle, 0x00FFFF);
    if (!ballInFront) StretchBlit(expected, ballAt, ballPixels, RECT{0, 0, 20, 20}, &key);
    StretchBlit(expected, spriteAt, spritePixels, RECT{0, 0, 50, 40}, &key);
    if (ballInFront) StretchBlit(expected, ballAt, ballPixels, RECT{0, 0, 20, 20}, &key);
    FillRect(expected, kOverBall, 0x808080);
    text.Draw(expected, 10, 5, "A fixed title", font, 0xFF0000);
    text.Draw(expected, bx - 20, by + 10, line, font, 0xFFFFFF);
    if (f % 7 == 0) FillRect(expected, RECT{600, 0, 640, 40}, 0x00FF00FF);

    checker.expected = &expected;
    checker.read = std::find(readAt.begin(), readAt.end(), f) != readAt.end();
    primary->Flip(nullptr, DDFLIP_WAIT);
    if (HasFailure()) break;
  }
  hp.SetObserver(nullptr);
  EXPECT_EQ(checker.framesRead, static_cast<int>(readAt.size()));
  EXPECT_EQ(checker.damageChecked, 39);
}

TEST_F(RecordedSurfaceTest, ARecordedBlitReadsItsSourceAsItWasThen) {
  auto dst = std::make_shared<DirectDrawSurface7>(hp.services(), text, "dst", 8, 8);
  auto src = std::make_shared<DirectDrawSurface7>(hp.services(), text, "src", 4, 4);
  auto gone = std::make_shared<DirectDrawSurface7>(hp.services(), text, "gone", 4, 4);
  dst->BltColorFill(RECT{0, 0, 8, 8}, 0x111111);
  src->BltColorFill(RECT{0, 0, 4, 4}, 0x220000);
  gone->BltColorFill(RECT{0, 0, 4, 4}, 0x003300);
  ASSERT_EQ(dst->Blt(RECT{0, 0, 4, 4}, src.get(), RECT{0, 0, 4, 4}, 0), DD_OK);
  ASSERT_EQ(dst->Blt(RECT{4, 4, 8, 8}, gone.get(), RECT{0, 0, 4, 4}, 0), DD_OK);
  // The source changes, its key changes, the other source goes away: the blits show them as they were.
  src->BltColorFill(RECT{0, 0, 4, 4}, 0x440000);
  src->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{0x220000, 0x220000});
  gone.reset();
  const Image& pixels = std::as_const(*dst).Pixels();
  EXPECT_EQ(pixels.At(0, 0), 0x220000u);
  EXPECT_EQ(pixels.At(7, 7), 0x003300u);
  EXPECT_EQ(pixels.At(7, 0), 0x111111u);
  // A blit from a surface into itself reads what was recorded before it.
  dst->Blt(RECT{4, 0, 8, 4}, dst.get(), RECT{0, 0, 4, 4}, 0);
  EXPECT_EQ(std::as_const(*dst).Pixels().At(7, 0), 0x220000u);
}

TEST_F(RecordedSurfaceTest, TextThatCannotBeDrawnRaisesAtOnce) {
  auto dst = std::make_shared<DirectDrawSurface7>(hp.services(), text, "dst", 8, 8);
  TextFont font;
  font.Name = "Arial";
  font.Size = 0;  // out of range
  dst->SetFont(font);
  EXPECT_THROW(dst->DrawText(0, 0, "x", false), PlatformError);
}

}  // namespace
