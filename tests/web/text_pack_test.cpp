// The packed text file: its lines blend exactly as the native renderer draws them, and a damaged
// file is refused with its reason rather than read past its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "text/text_coverage.h"
#include "text/text_pack.h"
#include "text/text_renderer.h"

namespace {

using platform::PackedLine;

// Checks the text pack format by encoding lines in memory, decoding them and comparing fields,
// then by damaging the encoded bytes in chosen places. DecodeTextPack must raise a PlatformError
// that gives both the reason and the name passed in with the bytes. The last test reads the pack
// made by the build and compares each line, blended at its offset, with what TextRenderer draws.
// It therefore needs that pack to exist in the binary directory, while the others need no file.
PackedLine SmallLine() {
  PackedLine line;
  line.face = "Impact";
  line.quarterPoints = 64;
  line.bold = true;
  line.underline = true;
  line.text = "Korvel = 2";
  line.dx = 1;
  line.dy = -2;
  line.coverage = platform::MakeCoverage(3, 2, {0, 128, 255, 7, 0, 0});
  return line;
}

TEST(TextPack, RoundTripKeepsEveryField) {
  // The default-made second line has a mask of no size; it shows that empty records survive and
  // that decoding resumes at the right byte after the first one.
  const std::vector<PackedLine> lines{SmallLine(), PackedLine{}};
  const std::vector<PackedLine> back = platform::DecodeTextPack(platform::EncodeTextPack(lines), "test");
  ASSERT_EQ(back.size(), 2u);
  const PackedLine& a = back[0];
  EXPECT_EQ(a.face, "Impact");
  EXPECT_EQ(a.quarterPoints, 64);
  EXPECT_TRUE(a.bold);
  EXPECT_FALSE(a.italic);
  EXPECT_TRUE(a.underline);
  EXPECT_EQ(a.text, "Korvel = 2");
  EXPECT_EQ(a.dx, 1);
  EXPECT_EQ(a.dy, -2);
  EXPECT_EQ(a.coverage.width, 3);
  EXPECT_EQ(a.coverage.height, 2);
  EXPECT_EQ(a.coverage.alpha, (std::vector<std::uint8_t>{0, 128, 255, 7, 0, 0}));
  EXPECT_EQ(back[1].coverage.width, 0);
}

TEST(TextPack, DamagedFilesAreRefused) {
  const std::vector<std::uint8_t> good = platform::EncodeTextPack({SmallLine()});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  // The cuts leave nothing, a part of the four-byte magic, the header up to where the first line
  // starts, and everything but the last byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{12}, good.size() - 1}) {
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), "truncated"});
  }
  std::vector<std::uint8_t> magic = good;
  magic[0] ^= 0xFF;
  cases.push_back({"bad magic", magic, "not a text pack"});
  std::vector<std::uint8_t> version = good;
  // Byte 4 follows the magic and is the low byte of the version, so the message should say 9.
  version[4] = 9;
  cases.push_back({"bad version", version, "version 9"});
  std::vector<std::uint8_t> trailing = good;
  // One extra byte is enough: the lines must use up the file exactly.
  trailing.push_back(0);
  cases.push_back({"trailing bytes", trailing, "bytes after the last line"});
  std::vector<std::uint8_t> huge = good;
  huge[12] = huge[13] = huge[14] = 0xFF;  // the first line's face name claims ~16 MB
  cases.push_back({"huge string", huge, "a string of"});
  for (const Case& c : cases) {
    try {
      platform::DecodeTextPack(c.bytes, "pack.bin");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const platform::PlatformError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
      // The name is only a label for messages here; the bytes come from memory.
      EXPECT_NE(std::string(error.what()).find("pack.bin"), std::string::npos) << c.name;
    }
  }
}

// The build's pack against the renderer of this build: every packed line, blended at its offset,
// gives exactly the pixels the native renderer draws, over a background that is not black.
TEST(TextPack, BuildPackMatchesTheNativeRenderer) {
  const std::vector<PackedLine> lines = platform::ReadTextPack(std::string(KORVEL_BIN_DIR) + "/korvel-text.pack");
  // Without this a nearly empty pack would let the loop below pass while comparing next to
  // nothing.
  ASSERT_GE(lines.size(), 10u);
  platform::TextRenderer renderer;
  for (const PackedLine& line : lines) {
    platform::TextFont font;
    font.Name = line.face;
    // Sizes are stored in quarter points, so 66 gives 16.5; dividing by 4 is exact in a float.
    font.Size = static_cast<float>(line.quarterPoints) / 4.0f;
    font.Bold = line.bold;
    font.Italic = line.italic;
    font.Underline = line.underline;
    platform::Image native(640, 480), packed(640, 480);
    // The grey step runs from 0 to 96, so channels reach at most 0x70, 0x80 and 0x90 and never
    // carry into each other. As 640 is not a multiple of 97, each row starts 58 steps further on
    // and the pattern does not line up in columns.
    for (int i = 0; i < 640 * 480; ++i) native.pixels[i] = packed.pixels[i] = 0x102030u + static_cast<std::uint32_t>(i % 97) * 0x010101u;
    renderer.Draw(native, 20, 30, line.text, font, 0x00FF8040);
    // The native renderer gets the plain position, while the packed mask needs its stored offset
    // added to land on the same pixels.
    platform::BlendCoverage(packed, 20 + line.dx, 30 + line.dy, line.coverage, 0x00FF8040);
    EXPECT_EQ(native.pixels, packed.pixels) << line.face << " " << line.quarterPoints << " \"" << line.text << "\"";
  }
}

}  // namespace
