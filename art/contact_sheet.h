// Review pictures: a labelled contact sheet of every picture and a mock-up of the composed scene.
#pragma once

#include <string>
#include <vector>

#include "art_kit.h"

namespace art {

// A PNG of every picture with its file name; key pixels show as a grey checker.
void WriteContactSheet(const std::vector<Picture>& pictures, const std::string& path);

// A PNG of the scene as the game composes it: background, rocks, sign, babe and ball at their places,
// the key transparent, for four sample moments side by side.
void WriteSceneMockup(const std::vector<Picture>& pictures, const std::string& path);

}  // namespace art
