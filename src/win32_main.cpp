// korvel.exe: the command line, then the Win32 platform and the main window, then the run (Load),
// which ends through the window object.
#include <iostream>
#include <memory>
#include <span>

#include "cli/korvel_options.h"
#include "platform/error.h"
#include "platform/executable_dir.h"
#include "soft/run_diagnostics.h"
#include "window/korvel_order.h"
#include "shell/main_loop.h"
#include "win32/ddraw_mirror.h"
#include "win32/text/win32_text.h"
#include "win32/win32_platform.h"

namespace {

void ReportFace(const std::string& requested, bool bold, const std::string& face, bool overstruck) {
  std::cerr << "korvel: font \"" << requested << "\"" << (bold ? " bold" : "") << ": GDI face \"" << face << "\""
            << (overstruck ? ", emboldened by overstriking" : "") << '\n';
}

// Ends before the platform exists: the status, with the line shown where no console reads it.
int Early(int status) {
  std::cout.flush();
  std::cerr.flush();
  platform::ShowKeptErrors(status);
  return status;
}

}  // namespace

int main() {
  platform::PrepareWin32Process();
  // The command line is read before anything touches the display: --help, --version and a bad
  // argument end here, with no window.
  cli::KorvelOptions options;
  cli::Program program = cli::KorvelProgram(options);
  platform::TextSource textSource = platform::TextSource::kGdi;
  program.options.push_back(
      {"--text", "SOURCE",
       "Where the lettering comes from: gdi (default), Windows' fonts through GDI, the\n"
       "faces the program names or the nearest this machine has; packed, the lines\n"
       "as the Linux build draws them, from korvel-text.pack beside korvel.exe.",
       [&textSource](const std::string& value) {
         const auto source = platform::ParseTextSource(value);
         if (!source) return "--text wants gdi or packed, not \"" + value + "\"";
         textSource = *source;
         return std::string();
       }});
  bool useDirectDraw = false;
  program.options.push_back(
      {"--renderer", "NAME",
       "Who composes the frames: ours (default), korvel's own compositor; ddraw,\n"
       "DirectDraw 7 itself, on DirectDraw surfaces with source colour keys and\n"
       "stretching blits, each frame compared with ours (one line at the end).",
       [&useDirectDraw](const std::string& value) {
         if (value != "ours" && value != "ddraw") return "--renderer wants ours or ddraw, not \"" + value + "\"";
         useDirectDraw = value == "ddraw";
         return std::string();
       }});
  const std::vector<std::string> args = platform::Utf8Arguments();
  const std::span<const std::string> rest = args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);
  if (auto status = cli::Finish(program, cli::Parse(program, rest))) return Early(*status);
  platform::SetTextSource(textSource);
  if (options.display.verbose) {
    std::cerr << "korvel: text " << platform::TextSourceName(textSource) << '\n';
    platform::ReportGdiFaces(ReportFace);
  }

  // The diagnostic switches, read here once and handed to the platform.
  const platform::RunDiagnostics diagnostics = platform::ReadRunDiagnostics();
  // The platform's state is far too large for a small stack: it lives on the heap.
  const auto platformState = std::make_unique<platform::Win32Platform>(options.display, diagnostics);
  platform::Win32Platform& win = *platformState;
  if (options.display.displayGiven) {
    // Whether the monitor exists is known only once the display is open: a wrong number is still a
    // command line that cannot be used, refused before anything is shown.
    try {
      win.display.Connect();
    } catch (const platform::PlatformError& error) {
      std::cerr << "korvel: " << error.what() << '\n';
      win.terminator.Terminate(1);
    }
    if (const std::optional<std::string> problem = win.display.MonitorProblem()) {
      std::cerr << "korvel: " << cli::Printable(*problem) << " (see korvel --help)\n";
      win.terminator.Terminate(cli::kStatusBadArguments);
    }
  }
  std::string appDir;
  try {
    appDir = platform::ExecutableDirectory();
  } catch (const platform::PlatformError& error) {
    std::cerr << "korvel: " << error.what() << '\n';
    win.terminator.Terminate(1);
  }
  std::unique_ptr<platform::DirectDrawMirror> mirror;
  if (useDirectDraw) {
    try {
      mirror = std::make_unique<platform::DirectDrawMirror>(nullptr);
    } catch (const platform::PlatformError& error) {
      std::cerr << "korvel: " << error.what() << '\n';
      win.terminator.Terminate(1);
    }
    win.SetObserver(mirror.get());
    win.display.ShowFramesOf(mirror.get());
    win.terminator.atEnd = [&mirror] {
      std::cerr << "korvel: " << platform::FormatMirrorComparison(mirror->Comparison()) << '\n';
    };
  }
  Korvel_Order order(win.services(), appDir);
  Load(order);
  // Load ends every run through the terminator; reaching here is a fault, not a success.
  std::cerr << "korvel: the run ended without shutting down\n";
  win.terminator.Terminate(1);
}
