// The pictures' file names: the program's directory joined with "/", frame numbers without leading zeros.
#pragma once

#include <string>
#include <string_view>

// appDir + "/" + stem + the frame in decimal + ".bmp", e.g. "/opt/korvel/ball10.bmp".
std::string FramePicturePath(const std::string& appDir, std::string_view stem, int frame);

// appDir + "/" + fileName, e.g. "/opt/korvel/sign.bmp".
std::string PicturePath(const std::string& appDir, std::string_view fileName);
