// Reading a picture file whole, safely: regular files only, bounded in size, errors with the path.
#include "soft/bitmap_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "soft/file_flags.h"

namespace platform {

[[noreturn]] void RaiseLoad(const std::string& path, const std::string& reason) {
  // A NUL byte would cut the message short, so it is spelled out.
  std::string shown;
  for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  throw PlatformError("cannot load " + shown + ": " + reason);
}

std::vector<std::uint8_t> ReadBitmapFile(const std::string& path) {
  // The system call would stop at a NUL byte and open some other file than the one named.
  if (path.find('\0') != std::string::npos) RaiseLoad(path, "the path contains a NUL byte");
  // Non-blocking, so that a FIFO or device in the picture's place is refused instead of waited on;
  // a regular file reads the same either way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RaiseLoad(path, std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) RaiseLoad(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) RaiseLoad(path, std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) RaiseLoad(path, "not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > kMaxBitmapFileBytes) {
    RaiseLoad(path, "file too large (" + std::to_string(info.st_size) + " bytes, at most " +
                        std::to_string(kMaxBitmapFileBytes) + ")");
  }

  // Read up to one byte past the limit, so that a file that grew since fstat is still refused.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kMaxBitmapFileBytes) {
        RaiseLoad(path, "file too large (more than " + std::to_string(kMaxBitmapFileBytes) + " bytes)");
      }
      bytes.resize(std::min(bytes.size() * 2, kMaxBitmapFileBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseLoad(path, std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace platform
