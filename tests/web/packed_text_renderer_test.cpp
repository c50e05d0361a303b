// The web build's text renderer, built natively here against a pack of its own: it blends the
// packed mask of exactly the line and font drawn, and refuses what the pack does not hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "text/text_coverage.h"
#include "text/text_pack.h"
#include "text/text_renderer.h"

namespace {

using platform::PackedLine;

// Draws text through TextRenderer with a small pack written for each test, and compares pixels or
// the error raised. SetUp encodes two lines that differ only in weight and mask, writes them to a
// temporary file and points the renderer's pack path at it. Each test creates its renderer after
// the path is set. Expected pictures are built by calling BlendCoverage directly with the same
// mask, so the renderer's lookup and placement are what is tested.
PackedLine Line(const std::string& text, bool bold, std::vector<std::uint8_t> alpha) {
  PackedLine line;
  line.face = "Impact";
  line.quarterPoints = 64;  // 16 pt
  line.bold = bold;
  line.text = text;
  line.dx = 2;
  line.dy = -1;
  line.coverage = platform::MakeCoverage(2, 2, std::move(alpha));
  return line;
}

// The drawing side of Line: 16 points here must match the 64 quarter points stored there.
platform::TextFont Font(bool bold) {
  platform::TextFont font;
  font.Name = "Impact";
  font.Size = 16;
  font.Bold = bold;
  return font;
}

class PackedTextRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the file name, so tests of this fixture running side by side do
    // not overwrite each other's pack.
    path_ = (std::filesystem::temp_directory_path() /
             ("korvel-pack-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pack"))
                .string();
    const std::vector<std::uint8_t> bytes =
        platform::EncodeTextPack({Line("Korvel = 1", false, {255, 0, 128, 64}), Line("Korvel = 1", true, {9, 9, 9, 9})});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a renderer can read the file.
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    platform::SetTextPackPath(path_);
  }
  void TearDown() override {
    std::remove(path_.c_str());
    // The path is set through a free function and outlives the fixture, so it must not be left
    // naming the file just removed.
    platform::SetTextPackPath("");
  }
  std::string path_;
};

TEST_F(PackedTextRenderer, BlendsThePackedMaskOfTheLineAndFontDrawn) {
  platform::TextRenderer renderer;
  // Both weights share the same text; their masks differ, so picking the wrong one changes the
  // pixels.
  for (bool bold : {false, true}) {
    platform::Image drawn(16, 8, 0x00336699), expected(16, 8, 0x00336699);
    renderer.Draw(drawn, 5, 3, "Korvel = 1", Font(bold), 0x00FFEE00);
    const PackedLine line = Line("Korvel = 1", bold, bold ? std::vector<std::uint8_t>{9, 9, 9, 9}
                                                          : std::vector<std::uint8_t>{255, 0, 128, 64});
    // The line's own offset is added to the drawing position: 5 + 2 and 3 - 1 put the 2 by 2 mask
    // at (7, 2), well inside the 16 by 8 image.
    platform::BlendCoverage(expected, 5 + line.dx, 3 + line.dy, line.coverage, 0x00FFEE00);
    EXPECT_EQ(drawn.pixels, expected.pixels) << "bold " << bold;
  }
}

TEST_F(PackedTextRenderer, RefusesWhatThePackDoesNotHold) {
  platform::TextRenderer renderer;
  platform::Image image(16, 8, 0x00336699);
  const platform::Image before = image;
  platform::TextFont underlined = Font(false);
  underlined.Underline = true;
  platform::TextFont larger = Font(false);
  // 16.5 points is 66 quarter points against the packed 64, so a lookup that rounded to whole
  // points could wrongly match.
  larger.Size = 16.5f;
  const struct {
    const char* name;
    std::string text;
    platform::TextFont font;
  } cases[] = {{"other text", "Korvel = 2", Font(false)},
               {"other style", "Korvel = 1", underlined},
               {"other size", "Korvel = 1", larger}};
  for (const auto& c : cases) {
    try {
      renderer.Draw(image, 0, 0, c.text, c.font, 0x00FFFFFF);
      ADD_FAILURE() << c.name << ": drawn";
    } catch (const platform::PlatformError& error) {
      EXPECT_NE(std::string(error.what()).find("not in the text pack"), std::string::npos) << c.name << ": " << error.what();
    }
  }
  // Checked after all three refusals: a refused line must not have touched a single pixel.
  EXPECT_EQ(image.pixels, before.pixels);
}

TEST_F(PackedTextRenderer, EmptyTextDrawsNothingAndAMissingPackIsNamed) {
  platform::SetTextPackPath(path_ + ".absent");
  platform::TextRenderer renderer;
  platform::Image image(4, 4, 0x00123456);
  // This call stands outside the try block, so an exception would fail the test: empty text must
  // be accepted even though the pack file does not exist.
  renderer.Draw(image, 0, 0, "", Font(false), 0x00FFFFFF);
  EXPECT_EQ(image.pixels, std::vector<std::uint32_t>(16, 0x00123456));
  try {
    renderer.Draw(image, 0, 0, "Korvel = 1", Font(false), 0x00FFFFFF);
    ADD_FAILURE() << "drawn without a pack";
  } catch (const platform::PlatformError& error) {
    // The message must name the path that was tried, which the added suffix makes recognisable.
    EXPECT_NE(std::string(error.what()).find(".absent"), std::string::npos) << error.what();
  }
}

}  // namespace
