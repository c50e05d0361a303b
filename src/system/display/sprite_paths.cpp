// The pictures' file names.
#include "display/sprite_paths.h"

// Joins the parts by plain appending and always adds the slash, so appDir is expected without a
// trailing one.
std::string FramePicturePath(const std::string& appDir, std::string_view stem, int frame) {
  std::string path = appDir;
  path += '/';
  path += stem;
  path += std::to_string(frame);
  path += ".bmp";
  return path;
}

std::string PicturePath(const std::string& appDir, std::string_view fileName) {
  std::string path = appDir;
  path += '/';
  path += fileName;
  return path;
}
