// The error that a failing platform operation raises: what failed, and why, in one line.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Raised by every platform operation that fails. The message names the operation or file and the
// reason, and is fit to be printed as the one line on standard error that a failed run writes.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
