// The program's icon: the beach ball on a patch of sea and sand, drawn for each size it is needed in.
#pragma once

#include <string>

namespace art {

// Writes the icon, `size` pixels square, as a PNG file with transparency.
void WriteIconPng(int size, const std::string& path);

// Writes the icon, `size` pixels square, as the body of a C++ array of 0xAARRGGBB values (straight,
// not premultiplied, alpha), top row first, for the window to carry without a file to load.
void WriteIconPixels(int size, const std::string& path);

}  // namespace art
