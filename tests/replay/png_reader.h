// Reads the tool's frame pictures back for tests.
#pragma once

#include <filesystem>

#include "platform/image.h"

namespace replay_test {

// Reads a PNG back as 0x00RRGGBB pixels; fails the test unless it is 8-bit RGB.
platform::Image ReadPng(const std::filesystem::path& path);

}  // namespace replay_test
