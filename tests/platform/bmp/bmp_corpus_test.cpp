// Replays the fuzzer's kept corpus and every crash it ever found through the decoder, the
// stretch and a keyed blit, checking the decoder's promises on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "soft/blit.h"
#include "bmp/bmp_decoder.h"

namespace {

namespace fs = std::filesystem;

// Regular files directly in the folder, without dot files. A missing folder gives an empty list,
// which the tests turn into a skip. Directory order is unspecified, so the paths are sorted to
// replay in the same order each time.
std::vector<fs::path> FilesIn(const char* folder) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(KORVEL_SOURCE_DIR) / "fuzz" / folder;
  if (fs::is_directory(dir)) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const fs::path& path) {
  SCOPED_TRACE(path.filename().string());
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators read raw bytes; formatted extraction would drop bytes that look like
  // white space.
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  const platform::BmpLimits limits;
  const platform::BmpResult result = platform::DecodeBmp(std::span<const std::uint8_t>(bytes.data(), bytes.size()), limits);
  // Refusing an input is a good outcome too, provided a reason comes with it.
  if (!result.ok) {
    EXPECT_FALSE(result.reason.empty());
    return;
  }
  const platform::Image& image = result.image;
  // Asserts, because the steps below rely on these sizes. A failed one leaves only this call of
  // Replay, so the caller's loop goes on to the next file.
  ASSERT_GE(image.width, 1);
  ASSERT_GE(image.height, 1);
  ASSERT_LE(image.width, limits.maxSide);
  ASSERT_LE(image.height, limits.maxSide);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p >> 24 == 0; }));

  const platform::Image small = platform::StretchNearest(image, 13, 7);
  ASSERT_EQ(small.pixels.size(), 13u * 7u);
  const std::uint32_t key = 0x00FF00;
  // Both targets are 13 by 7: the first scales the whole picture straight onto the screen, the
  // second places the already stretched copy against the right and bottom edges (19 + 13 = 32, 17
  // + 7 = 24). The screen is not compared with anything; the calls only have to run through.
  platform::Image screen(32, 24, 0x123456);
  platform::StretchBlit(screen, platform::RECT{2, 3, 15, 10}, image, platform::RECT{0, 0, image.width, image.height},
                        &key);
  platform::StretchBlit(screen, platform::RECT{19, 17, 32, 24}, small, platform::RECT{0, 0, 13, 7}, &key);
}

// The corpus is kept in the repository, so an empty one is lost, not new; the findings may be none.
TEST(FuzzCorpus, EveryKeptInputAndEveryFindingKeepsTheDecodersPromises) {
  const std::vector<fs::path> corpus = FilesIn("corpus");
  ASSERT_FALSE(corpus.empty()) << "fuzz/corpus is empty";
  for (const fs::path& file : corpus) Replay(file);
  for (const fs::path& file : FilesIn("crashes")) Replay(file);
}

}  // namespace
