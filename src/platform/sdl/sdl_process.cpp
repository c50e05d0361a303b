// Ending the process: the optional flip statistics line, the window closed, the streams flushed, _exit.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sdl/sdl_platform.h"

namespace platform {

namespace {

// KORVEL_FLIP_STATS set to anything but "" or "0" asks for one line on standard error at exit with the
// number of flips, their rate and the spread of the flip intervals.
bool FlipStatisticsWanted() {
  const char* value = std::getenv("KORVEL_FLIP_STATS");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

void SdlTerminator::Terminate(int status) {
  if (FlipStatisticsWanted()) {
    const std::string line = FormatFlipSummary(display_.Statistics().Summarise(), display_.Pacer().ReAnchors());
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  display_.Close();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // At once: no static destructors and no atexit handlers run after the surfaces are gone.
  _exit(status);
}

}  // namespace platform
