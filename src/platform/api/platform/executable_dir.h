// Where the running executable lives: the pictures are read from there, never the working directory.
#pragma once

#include <string>

namespace platform {

// The directory of the running executable (through /proc/self/exe), without a trailing "/".
// Raises PlatformError when it cannot be found.
std::string ExecutableDirectory();

}  // namespace platform
