// Paths on Windows: the system keeps them in UTF-8, Windows' file functions take UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// UTF-8 to UTF-16 and back. Invalid sequences become U+FFFD rather than failing: a path that cannot
// be spelt then fails to open, with its name in the message, instead of opening some other file.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// A Windows error code (GetLastError) in the words the Linux build uses for the same failure where
// there is one ("No such file or directory"), else "Windows error N".
std::string DescribeWindowsError(unsigned long code);

// Reads a whole regular file of at most `limit` bytes through the wide functions; a directory, pipe
// or device is refused. Raises "cannot load <path>: <reason>" (RaiseLoad).
std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::size_t limit);

}  // namespace platform
