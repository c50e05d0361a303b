// Files on Windows: the executable's directory and the pictures, through the wide (UTF-16) functions,
// so that a folder named with any letters works.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/executable_dir.h"
#include "soft/bitmap_file.h"
#include "win32/wide_path.h"

namespace platform {

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string DescribeWindowsError(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Permission denied";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Cannot allocate memory";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    default:
      return "Windows error " + std::to_string(code);
  }
}

std::string ExecutableDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      throw PlatformError("cannot find the executable's directory: GetModuleFileNameW: " +
                          DescribeWindowsError(GetLastError()));
    }
    if (n < buffer.size()) {
      std::string path = Utf8FromWide(std::wstring(buffer.data(), n));
      // The system joins its file names with '/', which Windows takes as well as '\'.
      std::replace(path.begin(), path.end(), '\\', '/');
      const std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) {
        throw PlatformError("cannot find the executable's directory: " + path + " is not an absolute path");
      }
      return path.substr(0, slash);
    }
    // The name was cut off: try again with more room (paths may be up to 32767 characters).
    if (buffer.size() >= 32768) throw PlatformError("cannot find the executable's directory: the path is too long");
    buffer.resize(buffer.size() * 2);
  }
}

[[noreturn]] void RaiseLoad(const std::string& path, const std::string& reason) {
  // A NUL byte would cut the message short, so it is spelled out.
  std::string shown;
  for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  throw PlatformError("cannot load " + shown + ": " + reason);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::size_t limit) {
  // The wide call would stop at a NUL and open some other file than the one named.
  if (path.find('\0') != std::string::npos) RaiseLoad(path, "the path contains a NUL byte");
  const std::wstring wide = WideFromUtf8(path);
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so that it is refused by name below.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) RaiseLoad(path, DescribeWindowsError(GetLastError()));
  struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { CloseHandle(handle); }
  } closer{file};

  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) RaiseLoad(path, DescribeWindowsError(GetLastError()));
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RaiseLoad(path, "Is a directory");
  // A pipe or a device in the picture's place is refused, never waited on.
  if (GetFileType(file) != FILE_TYPE_DISK) RaiseLoad(path, "not a regular file");
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > limit) {
    RaiseLoad(path, "file too large (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")");
  }

  // Read up to one byte past the limit, so that a file that grew since it was measured is still refused.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > limit) RaiseLoad(path, "file too large (more than " + std::to_string(limit) + " bytes)");
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    }
    DWORD n = 0;
    if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr)) {
      RaiseLoad(path, DescribeWindowsError(GetLastError()));
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

std::vector<std::uint8_t> ReadBitmapFile(const std::string& path) { return ReadFileBytes(path, kMaxBitmapFileBytes); }

}  // namespace platform
