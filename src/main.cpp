// The program: the command line, then the SDL platform and the main window, then the run (Load),
// which ends through the window object.
#include <iostream>
#include <memory>

#include "cli/korvel_options.h"
#include "platform/error.h"
#include "platform/executable_dir.h"
#include "sdl/sdl_platform.h"
#include "sdl/sdl_process.h"
#include "soft/run_diagnostics.h"
#include "shell/main_loop.h"
#include "window/korvel_order.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  // The command line is read before anything touches the display or checks the resource limits:
  // --help, --version and a bad argument end here, with no window, under any limit.
  cli::KorvelOptions options;
  const cli::Program program = cli::KorvelProgram(options);
  if (auto status = cli::Finish(program, cli::Parse(program, argc, argv))) return *status;
  platform::EnsureResourceLimits();

  // What the run takes from its environment, read here once: the video driver to ask for and the
  // diagnostic switches.
  const platform::VideoDriverChoice video = platform::ChooseVideoDriver(platform::CurrentVideoEnvironment());
  const platform::RunDiagnostics diagnostics = platform::ReadRunDiagnostics();

  // The platform's state is far too large for a small stack (ulimit -s): it lives on the heap.
  const auto platformState = std::make_unique<platform::SdlPlatform>(options.display, video, diagnostics);
  platform::SdlPlatform& sdl = *platformState;
  if (options.display.displayGiven) {
    // Whether the monitor exists is known only once the display is open: a wrong number is still a
    // command line that cannot be used, refused before anything is shown.
    try {
      sdl.display.Connect();
    } catch (const platform::PlatformError& error) {
      std::cerr << "korvel: " << error.what() << '\n';
      sdl.terminator.Terminate(1);
    }
    if (const std::optional<std::string> problem = sdl.display.MonitorProblem()) {
      std::cerr << "korvel: " << cli::Printable(*problem) << " (see korvel --help)\n";
      sdl.terminator.Terminate(cli::kStatusBadArguments);
    }
  }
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
