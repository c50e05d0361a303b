// The program: the SDL platform and the main window, then the run, which ends through the window.
#include <iostream>

#include "platform/error.h"
#include "platform/executable_dir.h"
#include "sdl/sdl_platform.h"
#include "shell/korvel_order.h"
#include "shell/main_loop.h"

int main() {
  platform::SdlPlatform sdl;
  std::string appDir;
  try {
    appDir = platform::ExecutableDirectory();
  } catch (const platform::PlatformError& error) {
    std::cerr << "korvel: " << error.what() << '\n';
    sdl.terminator.Terminate(1);
  }
  Korvel_Order order(sdl.services(), appDir);
  Load(order);
  // Load ends every run through the terminator; reaching here is a fault, not a success.
  std::cerr << "korvel: the run ended without shutting down\n";
  sdl.terminator.Terminate(1);
}
