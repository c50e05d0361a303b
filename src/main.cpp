// The program: the SDL platform and the main window, then the window's Load, which ends the run.
#include <iostream>
#include <memory>

#include "platform/error.h"
#include "platform/executable_dir.h"
#include "sdl/sdl_platform.h"
#include "sdl/sdl_process.h"
#include "shell/korvel_order.h"

int main() {
  platform::PrepareProcess();
  // The platform's state is far too large for a small stack (ulimit -s): it lives on the heap.
  const auto platformState = std::make_unique<platform::SdlPlatform>();
  platform::SdlPlatform& sdl = *platformState;
  std::string appDir;
  try {
    appDir = platform::ExecutableDirectory();
  } catch (const platform::PlatformError& error) {
    std::cerr << "korvel: " << error.what() << '\n';
    sdl.terminator.Terminate(1);
  }
  Korvel_Order order(sdl.services(), appDir);
  order.Load();
  // Load ends every run through the terminator; reaching here is a fault, not a success.
  std::cerr << "korvel: the run ended without shutting down\n";
  sdl.terminator.Terminate(1);
}
