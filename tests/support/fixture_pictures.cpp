// The system tests' pictures.
#include "support/fixture_pictures.h"

#include <functional>

#include "scene/scene_layout.h"

namespace korvel_test {

// The numbers start at 0 and have no leading zeros. The list ends with background.bmp and leaves
// out the splash picture.
std::vector<std::string> SceneFileNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kBallFrames; ++i) names.push_back("ball" + std::to_string(i) + ".bmp");
  for (int i = 0; i < kBabeFrames; ++i) names.push_back("babe" + std::to_string(i) + ".bmp");
  names.push_back("sign.bmp");
  names.push_back("rocks.bmp");
  names.push_back("background.bmp");
  return names;
}

void WriteFixturePictures(const std::filesystem::path& dir) {
  // The inner function holds its own copy of `c`, since it is called after `solid` has returned.
  auto solid = [](std::uint32_t c) { return [c](int, int) { return c; }; };
  auto write = [&](const std::string& name, const SpriteLayout& sprite,
                   const std::function<std::uint32_t(int, int)>& colour) {
    WriteBmp(dir / name, static_cast<int>(sprite.wide), static_cast<int>(sprite.high), colour);
  };
  // All ball frames have the same pixels, and so do all babe frames. A test must tell the frames
  // of one sprite apart by file name.
  for (int i = 0; i < kBallFrames; ++i) write("ball" + std::to_string(i) + ".bmp", kBallSprite, solid(kBallColour));
  for (int i = 0; i < kBabeFrames; ++i) {
    // Columns 0 to 9 are green and the babe's colour starts at x = 10, in every row.
    write("babe" + std::to_string(i) + ".bmp", kBabeSprite,
          [](int x, int) { return x < kBabeKeyedColumns ? kKeyGreen : kBabeColour; });
  }
  write("sign.bmp", kSignSprite, solid(kSignColour));
  write("rocks.bmp", kRocksSprite, solid(kRocksColour));
  write("background.bmp", kBackgroundSprite, solid(kBackdropColour));
  // The splash: solid, with a green square in its middle that must stay undrawn.
  write("splash.bmp", kSplashSprite, [](int x, int y) {
    // The upper bounds are exclusive, so the square is 100 x 100 pixels, from 100 to 199 each way.
    return (x >= 100 && x < 200 && y >= 100 && y < 200) ? kKeyGreen : kSplashColour;
  });
}

}  // namespace korvel_test
