// The system tests' pictures: every scene picture one solid colour at its layer's size, so that a
// frame's pixels tell which sprite won where; and the tools they are used with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/recorder.h"
#include "support/rig.h"
#include "support/temp_dir.h"

namespace korvel_test {

using bmptest::WriteBmp;

inline constexpr std::uint32_t kBackdropColour = 0x000080;
inline constexpr std::uint32_t kRocksColour = 0x808080;
inline constexpr std::uint32_t kSignColour = 0xA05000;
inline constexpr std::uint32_t kBabeColour = 0xFFC0A0;
inline constexpr std::uint32_t kBallColour = 0xFF00FF;
inline constexpr std::uint32_t kSplashColour = 0x00A0A0;
inline constexpr std::uint32_t kKeyGreen = 0x00FF00;
// The babe picture's left 10 columns are pure green, so the key can be seen working.
inline constexpr int kBabeKeyedColumns = 10;

// The 41 scene file names in the order they are loaded, then "splash.bmp".
std::vector<std::string> SceneFileNames();

// Writes all 42 pictures at their layers' sizes into `dir`.
void WriteFixturePictures(const std::filesystem::path& dir);

}  // namespace korvel_test
