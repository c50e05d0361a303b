// Frame pictures: the PNG holds exactly the frame's RGB pixels, repeats byte for byte, and failures say why.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_reader.h"
#include "replay/png_shot.h"

namespace {

namespace fs = std::filesystem;
using replay_test::ReadPng;

fs::path TempDir() {
  std::string pattern = (fs::temp_directory_path() / "korvel-png-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PngShot, NamesHaveSixDigits) {
  EXPECT_EQ(replay::ShotFileName(1), "frame-000001.png");
  EXPECT_EQ(replay::ShotFileName(2001), "frame-002001.png");
  EXPECT_EQ(replay::ShotFileName(1234567), "frame-1234567.png");
}

TEST(PngShot, WritesExactPixelsRepeatably) {
  fs::path dir = TempDir();
  ASSERT_FALSE(dir.empty());
  // Distinct channels and a top byte that must be ignored; 3 x 2 catches swapped axes.
  platform::Image frame(3, 2);
  frame.pixels = {0xFF102030, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00010203};
  replay::PngShotWriter writer;
  std::string why;
  ASSERT_TRUE(writer.Write((dir / "a.png").string(), frame, why)) << why;
  ASSERT_TRUE(writer.Write((dir / "b.png").string(), frame, why)) << why;

  platform::Image back = ReadPng(dir / "a.png");
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  platform::PixelVector expected = frame.pixels;
  expected[0] &= 0x00FFFFFF;
  EXPECT_EQ(back.pixels, expected);
  EXPECT_EQ(Bytes(dir / "a.png"), Bytes(dir / "b.png"));

  // A full-size frame, written after a small one, reuses the row buffer correctly.
  platform::Image big(640, 480, 0x00336699);
  big.At(639, 479) = 0x00FF00FF;
  ASSERT_TRUE(writer.Write((dir / "c.png").string(), big, why)) << why;
  platform::Image bigBack = ReadPng(dir / "c.png");
  EXPECT_EQ(bigBack.pixels, big.pixels);
  fs::remove_all(dir);
}

TEST(PngShot, FailureSaysWhy) {
  replay::PngShotWriter writer;
  std::string why;
  platform::Image frame(2, 2);
  EXPECT_FALSE(writer.Write("/nonexistent-dir/x/frame.png", frame, why));
  EXPECT_NE(why.find("/nonexistent-dir/x/frame.png"), std::string::npos) << why;
  EXPECT_FALSE(writer.Write("/tmp/korvel-empty.png", platform::Image(), why));
}

}  // namespace
