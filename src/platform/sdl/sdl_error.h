// SDL's failures as the platform's errors: what failed, then SDL's own reason.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/error.h"

namespace platform {

inline std::string SdlReason() {
  const char* reason = SDL_GetError();
  return reason != nullptr && *reason != '\0' ? reason : "unknown SDL error";
}

[[noreturn]] inline void RaiseSdlError(const std::string& what) { throw PlatformError(what + ": " + SdlReason()); }

}  // namespace platform
