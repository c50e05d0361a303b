// The renderer on real faces: size at 96 DPI, where and in what colour lines land, clipping,
// underline and bold, the line cache and its bound, and its errors.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/error.h"
#include "text/text_renderer.h"

namespace platform {
namespace {

constexpr std::uint32_t kBack = 0x204060;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kCyan = 0x00FFFF;

TextFont Font(const char* name, float size, bool bold = true, bool underline = false, bool italic = false) {
  TextFont font;
  font.Name = name;
  font.Size = size;
  font.Bold = bold;
  font.Underline = underline;
  font.Italic = italic;
  return font;
}

// The pixels that differ from the background: their bounding box, count and total difference.
struct Ink {
  int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max();
  int maxX = -1, maxY = -1;
  int count = 0;
  long long weight = 0;
};

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

Ink InkOf(const Image& img, std::uint32_t back) {
  Ink ink;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const std::uint32_t p = img.At(x, y);
      if (p == back) continue;
      ink.minX = std::min(ink.minX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxX = std::max(ink.maxX, x);
      ink.maxY = std::max(ink.maxY, y);
      ++ink.count;
      ink.weight += ChannelDistance(p, back);
    }
  }
  return ink;
}

// Rows of ink of "H" drawn by SDL_ttf itself at a given pixel em (72 DPI: points are pixels).
int ReferenceCapRows(const std::string& file, int pixelEm) {
  EXPECT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelEm);
  EXPECT_NE(font, nullptr) << TTF_GetError();
  if (font == nullptr) return -1;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, "H", SDL_Color{255, 255, 255, 255});
  int rows = 0;
  for (int y = 0; s != nullptr && y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    if (std::any_of(row, row + s->w, [](std::uint32_t p) { return (p >> 24) != 0; })) ++rows;
  }
  SDL_FreeSurface(s);
  TTF_CloseFont(font);
  TTF_Quit();
  return rows;
}

int DrawnCapRows(TextRenderer& text, const TextFont& font) {
  Image img(80, 80, 0);
  text.Draw(img, 10, 10, "H", font, 0xFFFFFF);
  const Ink ink = InkOf(img, 0);
  return ink.maxY - ink.minY + 1;
}

TEST(TextRenderer, PointsArePixelsAt96Dpi) {
  // 20 pt at 96 DPI is a 26.7 px em, which the hinted TrueType faces round to 27 px: the capital
  // H must be as tall as SDL_ttf's own at 27 px (within a row for the rounding of the em), and
  // clearly taller than at 20 px (72 DPI, points taken as pixels).
  TextRenderer text;
  const std::string file = text.ResolveFace("Arial", false);
  const int drawn20 = DrawnCapRows(text, Font("Arial", 20, false));
  EXPECT_NEAR(drawn20, ReferenceCapRows(file, 27), 1);
  EXPECT_GE(drawn20 - ReferenceCapRows(file, 20), 4);
  // 10 pt is a 13.3 px em, 8 pt (the help line) 10.7 px.
  EXPECT_NEAR(DrawnCapRows(text, Font("Arial", 10, false)), ReferenceCapRows(file, 13), 1);
  EXPECT_NEAR(DrawnCapRows(text, Font("Arial", 8, false)), ReferenceCapRows(file, 11), 1);
}

TEST(TextRenderer, LineLandsBelowAndRightOfItsCornerInExactlyTheForeColour) {
  TextRenderer text;
  Image img(640, 480, kBack);
  text.Draw(img, 10, 5, "Welcome To The DirectDraw7 'Korvel' Demo Program", Font("Impact", 20, true, true), kRed);
  const Ink ink = InkOf(img, kBack);
  ASSERT_GT(ink.count, 0);
  // The corner is the line box's top-left: ink starts at or just after it (side bearing, the
  // space above capitals) and stays within a line's height of it (at most 1.5 em of 27 px).
  EXPECT_GE(ink.minX, 10);
  EXPECT_LE(ink.minX, 14);
  EXPECT_GE(ink.minY, 5);
  EXPECT_LE(ink.minY, 5 + 12);
  EXPECT_LE(ink.maxY, 5 + 40);
  int exact = 0;
  for (int y = ink.minY; y <= ink.maxY; ++y) {
    for (int x = ink.minX; x <= ink.maxX; ++x) {
      const std::uint32_t p = img.At(x, y) & 0xFFFFFF;
      if (p == kRed) ++exact;
      if (p == kBack) continue;
      // Partly covered pixels lie between the background and the fore colour.
      const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      EXPECT_GE(r, 0x20u);
      EXPECT_LE(g, 0x40u);
      EXPECT_LE(b, 0x60u);
    }
  }
  EXPECT_GT(exact, 500) << "glyph interiors must be the fore colour exactly";
}

TEST(TextRenderer, LinesClipAtEveryImageEdgeExactlyAsACropWould) {
  TextRenderer text;
  const TextFont font = Font("Veranda", 10);
  const std::string line = "Korvel 3 = Behind Rocks";
  Image whole(300, 80, kBack);
  const int x = 60, y = 20;
  text.Draw(whole, x, y, line, font, kRed);
  const Ink ink = InkOf(whole, kBack);
  ASSERT_GT(ink.count, 0);
  // Small windows onto the whole picture: the text partly off each edge, or all of it off.
  const int windows[][4] = {{0, 0, 300, 80},   {70, 25, 60, 20}, {100, 10, 40, 16}, {20, 0, 60, 24},
                            {0, 28, 300, 52},  {ink.maxX - 3, ink.maxY - 3, 30, 30},
                            {ink.maxX + 1, 0, 20, 80}, {0, ink.maxY + 1, 300, 20}};
  for (const auto& w : windows) {
    SCOPED_TRACE(testing::Message() << "window at " << w[0] << "," << w[1] << " size " << w[2] << "x" << w[3]);
    Image part(w[2], w[3], kBack);
    text.Draw(part, x - w[0], y - w[1], line, font, kRed);
    int mismatches = 0;
    for (int py = 0; py < w[3]; ++py) {
      for (int px = 0; px < w[2]; ++px) mismatches += part.At(px, py) != whole.At(px + w[0], py + w[1]);
    }
    EXPECT_EQ(mismatches, 0);
  }
  Image tiny(1, 1, kBack);
  text.Draw(tiny, -100000, -100000, line, font, kRed);
  text.Draw(tiny, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), line, font, kRed);
  EXPECT_EQ(tiny.At(0, 0), kBack);
}

// Whether some row has ink along at least 90% of the columns from `left` to `right` without a gap.
bool HasSolidRow(const Image& img, int left, int right) {
  for (int y = 0; y < img.height; ++y) {
    int run = 0, best = 0;
    for (int x = left; x <= right; ++x) {
      run = img.At(x, y) != kBack ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best * 10 >= (right - left + 1) * 9) return true;
  }
  return false;
}

TEST(TextRenderer, UnderlineAddsALineUnderTheText) {
  TextRenderer text;
  Image plain(200, 40, kBack), underlined(200, 40, kBack);
  text.Draw(plain, 5, 5, "Korvel = 2", Font("Veranda", 10, true, false), kRed);
  text.Draw(underlined, 5, 5, "Korvel = 2", Font("Veranda", 10, true, true), kRed);
  const Ink a = InkOf(plain, kBack), b = InkOf(underlined, kBack);
  ASSERT_GT(a.count, 0);
  EXPECT_FALSE(HasSolidRow(plain, a.minX, a.maxX));
  EXPECT_TRUE(HasSolidRow(underlined, a.minX, a.maxX));
  EXPECT_GT(b.maxY, a.maxY) << "the underline lies below the baseline's letters";
}

TEST(TextRenderer, BoldIsHeavierWithTheBoldFaceOrSyntheticBold) {
  TextRenderer text;
  auto weight = [&](const TextFont& font) {
    Image img(300, 60, kBack);
    text.Draw(img, 5, 5, "Adventures In Layered 2D", font, kRed);
    return InkOf(img, kBack).weight;
  };
  EXPECT_NE(text.ResolveFace("Veranda", true), text.ResolveFace("Veranda", false));
  EXPECT_GT(weight(Font("Veranda", 10, true)), weight(Font("Veranda", 10, false)) * 11 / 10);
  // Impact is a heavy face either way; Bold on it has no heavier face to take and is emboldened.
  EXPECT_EQ(text.ResolveFace("Impact", true), text.ResolveFace("Impact", false));
  EXPECT_GT(weight(Font("Impact", 20, true)), weight(Font("Impact", 20, false)) * 11 / 10);
  // A family without a bold face gets SDL_ttf's emboldening of its regular face.
  const std::string mono = text.ResolveFace("Noto Mono", false);
  if (mono.find("NotoMono") == std::string::npos) GTEST_SKIP() << "Noto Mono is not installed: " << mono;
  EXPECT_EQ(text.ResolveFace("Noto Mono", true), mono);
  EXPECT_GT(weight(Font("Noto Mono", 10, true)), weight(Font("Noto Mono", 10, false)) * 11 / 10);
}

TEST(TextRenderer, SameLineRasterisesOnceWhateverItsColour) {
  TextRenderer text;
  const TextFont badge = Font("Impact", 16);
  Image red(200, 40, kBack), cyan(200, 40, kBack);
  Image scratch(200, 40, kBack);
  text.Draw(red, 5, 5, "Korvel = 1", badge, kRed);
  text.Draw(scratch, 5, 5, "Korvel = 1", badge, kRed);
  EXPECT_EQ(text.RasterisedLines(), 1u);
  EXPECT_EQ(scratch.pixels, red.pixels);
  // Coverage is the same in every colour: another colour is blended from the same line.
  text.Draw(cyan, 5, 5, "Korvel = 1", badge, kCyan);
  EXPECT_EQ(text.RasterisedLines(), 1u);
  for (std::size_t i = 0; i < red.pixels.size(); ++i) {
    ASSERT_EQ(red.pixels[i] == kRed, cyan.pixels[i] == kCyan) << "pixel " << i;
    ASSERT_EQ(red.pixels[i] == kBack, cyan.pixels[i] == kBack) << "pixel " << i;
  }

  struct Change {
    const char* what;
    std::string line;
    TextFont font;
  };
  const Change changes[] = {
      {"text", "Korvel = 2", badge},
      {"underline", "Korvel = 1", Font("Impact", 16, true, true)},
      {"italic", "Korvel = 1", Font("Impact", 16, true, false, true)},
      {"size", "Korvel = 1", Font("Impact", 16.5f)},
      {"face", "Korvel = 1", Font("Veranda", 16)},
      {"bold", "Korvel = 1", Font("Veranda", 16, false)},
  };
  std::uint64_t expected = 1;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Image img(200, 40, kBack);
    text.Draw(img, 5, 5, c.line, c.font, kRed);
    EXPECT_EQ(text.RasterisedLines(), ++expected);
    text.Draw(img, 5, 5, c.line, c.font, kRed);
    EXPECT_EQ(text.RasterisedLines(), expected);
  }
  // Impact without Bold (the splash's first frame) is the same heavy face, not emboldened: a line of its own.
  text.Draw(scratch, 5, 5, "Korvel = 1", Font("Impact", 16, false), kRed);
  EXPECT_EQ(text.RasterisedLines(), ++expected);
  text.ClearLineCache();
  EXPECT_EQ(text.CachedLines(), 0u);
  text.Draw(red, 5, 5, "Korvel = 1", badge, kRed);
  EXPECT_EQ(text.RasterisedLines(), expected + 1);
}

TEST(TextRenderer, SteadyFramesRasteriseNothing) {
  TextRenderer text;
  Image frame(640, 480, kBack);
  for (int i = 0; i < 50; ++i) {
    text.Draw(frame, 10, 5, "Welcome To The DirectDraw7 'Korvel' Demo Program", Font("Impact", 20, true, true), kRed);
    text.Draw(frame, 100, 40, "Credit", Font("Veranda", 10), 0);
    text.Draw(frame, 5, 465, " Clicking Or DoubleClicking Blue Bikini Bottoms", Font("Arial", 8), kCyan);
    text.Draw(frame, 500, 435, "Korvel = " + std::to_string(i % 4), Font("Impact", 16), 0xFFFFFF);
  }
  EXPECT_EQ(text.RasterisedLines(), 7u);  // three lines, and four badges
}

TEST(TextRenderer, CacheStaysBoundedAndForgetsTheOldestLines) {
  TextRenderer text;
  Image img(100, 20, kBack);
  const int lines = static_cast<int>(TextRenderer::kMaxCachedLines) + 200;
  for (int i = 0; i < lines; ++i) text.Draw(img, 0, 0, "line " + std::to_string(i), Font("Arial", 8), kRed);
  EXPECT_EQ(text.RasterisedLines(), static_cast<std::uint64_t>(lines));
  EXPECT_EQ(text.CachedLines(), TextRenderer::kMaxCachedLines);
  text.Draw(img, 0, 0, "line " + std::to_string(lines - 1), Font("Arial", 8), kRed);
  EXPECT_EQ(text.RasterisedLines(), static_cast<std::uint64_t>(lines));
  text.Draw(img, 0, 0, "line 0", Font("Arial", 8), kRed);
  EXPECT_EQ(text.RasterisedLines(), static_cast<std::uint64_t>(lines) + 1);
  EXPECT_EQ(text.CachedLines(), TextRenderer::kMaxCachedLines);
}

TEST(TextRenderer, EmptyTextDrawsNothing) {
  TextRenderer text;
  Image img(50, 20, kBack);
  text.Draw(img, 0, 0, "", Font("Impact", 20), kRed);
  EXPECT_EQ(InkOf(img, kBack).count, 0);
  EXPECT_EQ(text.RasterisedLines(), 0u);
}

TEST(TextRenderer, TextWithoutWidthDrawsNothingAndRaisesNothing) {
  TextRenderer text;
  Image img(50, 20, kBack);
  const std::string zeroWidthSpace = "\xE2\x80\x8B";
  const std::string leadingNul("\0Korvel", 7);
  for (const std::string& line : {zeroWidthSpace, leadingNul}) {
    EXPECT_NO_THROW(text.Draw(img, 0, 0, line, Font("Arial", 10), kRed));
  }
  EXPECT_EQ(InkOf(img, kBack).count, 0);
}

TEST(TextRenderer, UnknownFaceStillDrawsWithTheFallback) {
  TextRenderer text;
  Image img(200, 40, kBack);
  text.Draw(img, 0, 0, "Korvel", Font("No Such Face", 10), kRed);
  EXPECT_GT(InkOf(img, kBack).count, 0);
  EXPECT_NE(text.ResolveFace("No Such Face", false).find("DejaVuSans"), std::string::npos);
}

TEST(TextRenderer, ImpossibleSizesRaiseAndDrawNothing) {
  TextRenderer text;
  Image img(50, 20, kBack);
  for (float size : {0.0f, -8.0f, 0.1f, 5000.0f, 1e30f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(size);
    EXPECT_THROW(text.Draw(img, 0, 0, "Korvel", Font("Arial", size), kRed), PlatformError);
  }
  EXPECT_EQ(InkOf(img, kBack).count, 0);
}

}  // namespace
}  // namespace platform
