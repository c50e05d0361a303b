// Keyed blits through a picture's opaque runs: the same pixels as the plain keyed blit, and runs that
// follow every change of the picture or its key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ddraw.h"
#include "headless/headless_platform.h"
#include "soft/blit.h"
#include "text/text_renderer.h"

namespace {

using namespace platform;

constexpr std::uint32_t kKey = 0x00FF00;

// Key-coloured runs of every length, single key pixels, rows that are all key or all opaque, and
// key-coloured pixels whose unused top byte is set.
Image Sprite(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool keyed = y == 1 || (y != 2 && ((x * x + y) % 7 < 3 || x == w - 1));
      image.At(x, y) = keyed ? (x % 2 ? 0xFF000000u | kKey : kKey) : 0x00300000u + y * 1000u + x;
    }
  }
  return image;
}

Image Background(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = 0x00900000u + y * 1000u + x;
  return image;
}

TEST(FindOpaqueRuns, RunsOfEachRowComparingRgbOnly) {
  Image image(8, 2);
  const std::uint32_t k = kKey, o = 0x00123456;
  const std::uint32_t rows[2][8] = {{k, k, o, o, 0xAB000000u | k, o, k, k}, {o, o, o, o, o, o, o, 0xFF000000u | o}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) image.At(x, y) = rows[y][x];
  const OpaqueRuns runs = FindOpaqueRuns(image, kKey);
  ASSERT_EQ(runs.rowFirst, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(runs.runs[0].begin, 2);
  EXPECT_EQ(runs.runs[0].end, 4);
  EXPECT_EQ(runs.runs[1].begin, 5);
  EXPECT_EQ(runs.runs[1].end, 6);
  EXPECT_EQ(runs.runs[2].begin, 0);
  EXPECT_EQ(runs.runs[2].end, 8);
}

TEST(BlitOpaqueRuns, SamePixelsAsTheKeyedBlit) {
  const Image src = Sprite(23, 9);
  const OpaqueRuns runs = FindOpaqueRuns(src, kKey);
  struct Case {
    RECT dst, src;
  };
  const Case cases[] = {{{0, 0, 23, 9}, {0, 0, 23, 9}},   {{5, 3, 28, 12}, {0, 0, 23, 9}},
                        {{0, 0, 10, 4}, {3, 2, 13, 6}},   {{17, 8, 30, 13}, {10, 4, 23, 9}},
                        {{2, 0, 3, 9}, {22, 0, 23, 9}},   {{1, 1, 21, 2}, {2, 1, 22, 2}}};
  for (const Case& c : cases) {
    Image expected = Background(30, 13);
    StretchBlit(expected, c.dst, src, c.src, &kKey);
    Image got = Background(30, 13);
    ASSERT_TRUE(BlitOpaqueRuns(got, c.dst, src, c.src, runs, nullptr));
    EXPECT_EQ(got.pixels, expected.pixels) << "src " << c.src.left << "," << c.src.top << " dst " << c.dst.left << ","
                                           << c.dst.top;
  }
}

TEST(BlitOpaqueRuns, WithAFillSamePixelsAsFillThenBlit) {
  const std::uint32_t fill = 0x00050607;
  const Image src = Sprite(30, 16);
  const OpaqueRuns runs = FindOpaqueRuns(src, kKey);
  for (const RECT s : {RECT{0, 0, 30, 16}, RECT{4, 3, 26, 14}}) {
    const int w = s.right - s.left, h = s.bottom - s.top;
    Image expected = Background(w, h);
    FillThenStretchBlit(expected, fill, RECT{0, 0, w, h}, src, s, &kKey);
    Image got = Background(w, h);
    ASSERT_TRUE(BlitOpaqueRuns(got, RECT{0, 0, w, h}, src, s, runs, &fill));
    EXPECT_EQ(got.pixels, expected.pixels) << s.left;
  }
  // Into a part of the destination: the fill there and nowhere else, as a fill of the part would.
  const RECT part{5, 2, 17, 11};
  Image expected = Background(30, 16);
  FillRect(expected, part, fill);
  StretchBlit(expected, part, src, RECT{7, 4, 19, 13}, &kKey);
  Image got = Background(30, 16);
  ASSERT_TRUE(BlitOpaqueRuns(got, part, src, RECT{7, 4, 19, 13}, runs, &fill));
  EXPECT_EQ(got.pixels, expected.pixels) << "a part";
}

TEST(BlitOpaqueRuns, RefusesWhatItCannotDoAndWritesNothing) {
  Image src = Sprite(10, 5);
  const OpaqueRuns runs = FindOpaqueRuns(src, kKey);
  const OpaqueRuns otherRuns = FindOpaqueRuns(Sprite(10, 6), kKey);
  const Image before = Background(12, 6);
  Image dst = before;
  EXPECT_FALSE(BlitOpaqueRuns(dst, {0, 0, 9, 5}, src, {0, 0, 10, 5}, runs, nullptr));    // stretched
  EXPECT_FALSE(BlitOpaqueRuns(dst, {0, 0, 13, 5}, src, {0, 0, 10, 5}, runs, nullptr));   // does not fit
  EXPECT_FALSE(BlitOpaqueRuns(dst, {0, 0, 10, 5}, src, {0, 0, 10, 5}, otherRuns, nullptr));  // other runs
  EXPECT_FALSE(BlitOpaqueRuns(src, {0, 0, 10, 5}, src, {0, 0, 10, 5}, runs, nullptr));   // same image
  EXPECT_EQ(dst.pixels, before.pixels);
  EXPECT_EQ(src.pixels, Sprite(10, 5).pixels);
}

// Surfaces: the runs are found at the first keyed blit and must follow every change afterwards.
class SurfaceRunsTest : public ::testing::Test {
 protected:
  SurfaceRunsTest() {
    painter->Pixels() = Sprite(20, 8);  // the painter's writable view is fine: it only ever paints
    sprite->Blt(kWhole, painter.get(), kWhole, 0);
    sprite->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{kKey, kKey});
  }
  Surface Make(const std::string& label) {
    return std::make_shared<DirectDrawSurface7>(hp.services(), text, label, 20, 8);
  }
  // Blits the sprite keyed onto a fresh background and checks the result against the plain keyed
  // blit of what the sprite now holds (seen through the read-only view).
  void ExpectKeyedBlitMatches(const std::string& what, std::uint32_t key) {
    Surface dst = Make("dst");
    dst->Blt(kWhole, painterOf(Background(20, 8)).get(), kWhole, 0);
    dst->Blt({0, 0, 18, 7}, sprite.get(), {2, 1, 20, 8}, DDBLT_KEYSRC | DDBLT_WAIT);
    Image expected = Background(20, 8);
    StretchBlit(expected, {0, 0, 18, 7}, std::as_const(*sprite).Pixels(), {2, 1, 20, 8}, &key);
    EXPECT_EQ(std::as_const(*dst).Pixels().pixels, expected.pixels) << what;
  }
  Surface painterOf(const Image& image) {
    Surface s = Make("painter2");
    s->Pixels() = image;
    return s;
  }

  static constexpr RECT kWhole{0, 0, 20, 8};
  HeadlessPlatform hp;
  TextRenderer text;
  Surface painter = Make("painter");
  Surface sprite = Make("sprite");
};

TEST_F(SurfaceRunsTest, FollowEveryChangeOfThePictureOrItsKey) {
  ExpectKeyedBlitMatches("first blit", kKey);
  ExpectKeyedBlitMatches("second blit, runs reused", kKey);

  sprite->Blt({3, 0, 9, 8}, painterOf(Background(20, 8)).get(), {0, 0, 6, 8}, 0);
  ExpectKeyedBlitMatches("after a blit onto the sprite", kKey);

  sprite->BltColorFill({0, 2, 20, 3}, kKey);
  ExpectKeyedBlitMatches("after a part fill with the key colour", kKey);

  TextFont font;
  font.Name = "Arial";
  font.Size = 8;
  sprite->SetFont(font);
  sprite->SetForeColor(0x0000FF);
  sprite->DrawText(0, 0, "Hi", false);
  ExpectKeyedBlitMatches("after text on the sprite", kKey);

  const std::uint32_t otherKey = 0x00900000u + 3 * 1000u + 5;  // a background pixel's colour
  sprite->Blt(kWhole, painterOf(Background(20, 8)).get(), kWhole, 0);
  sprite->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{otherKey, otherKey});
  ExpectKeyedBlitMatches("after a new key", otherKey);

  sprite->BltColorFill(kWhole, kKey);
  sprite->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{kKey, kKey});
  ExpectKeyedBlitMatches("after a whole fill with the key colour", kKey);
}

TEST_F(SurfaceRunsTest, WritingThroughTheWritableViewIsSeenByLaterBlits) {
  ExpectKeyedBlitMatches("runs found", kKey);
  Image& pixels = sprite->Pixels();
  ExpectKeyedBlitMatches("writable view taken", kKey);
  for (auto& p : pixels.pixels) p = 0x00ABCDEF;  // written after the view was handed out
  ExpectKeyedBlitMatches("written through the view", kKey);
}

}  // namespace
