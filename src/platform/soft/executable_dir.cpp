// Finds the directory of the running executable through the kernel's /proc/self/exe link.
#include "platform/executable_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/error.h"

namespace platform {

std::string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      throw PlatformError(std::string("cannot find the executable's directory: /proc/self/exe: ") +
                          std::strerror(errno));
    }
    if (static_cast<std::size_t>(n) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<std::size_t>(n));
      const std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) {
        throw PlatformError("cannot find the executable's directory: " + path + " is not an absolute path");
      }
      // An executable in the root directory gives "", which still joins with "/" to the right path.
      return path.substr(0, slash);
    }
    // The link did not fit: it may have been cut off, so try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
