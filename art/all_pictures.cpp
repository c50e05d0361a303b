// The complete set of pictures, in the order the game loads them (the splash last).
#include "pictures.h"

namespace art {

std::vector<Picture> DrawAllPictures() {
  std::vector<Picture> pictures;
  for (int frame = 0; frame < kBallFrames; ++frame) pictures.push_back(DrawBall(frame));
  for (int frame = 0; frame < kBabeFrames; ++frame) pictures.push_back(DrawBabe(frame));
  pictures.push_back(DrawSign());
  pictures.push_back(DrawRocks());
  pictures.push_back(DrawBackground());
  pictures.push_back(DrawSplash());
  return pictures;
}

}  // namespace art
