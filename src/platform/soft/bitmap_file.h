// Reading a picture file whole, safely: regular files only, bounded in size, errors with the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxBitmapFileBytes = 16u * 1024u * 1024u;

// Raises PlatformError "cannot load <path>: <reason>", with any NUL byte of the path spelled out.
[[noreturn]] void RaiseLoad(const std::string& path, const std::string& reason);

// Reads a whole regular file of at most kMaxBitmapFileBytes without blocking on a FIFO or device in
// its place; raises with the path and the reason (RaiseLoad).
std::vector<std::uint8_t> ReadBitmapFile(const std::string& path);

}  // namespace platform
