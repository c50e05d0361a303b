// korvel-replay: the demo's own code on the headless back-end, with scripted input, a trace and shots.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/error.h"
#include "platform/executable_dir.h"
#include "headless/headless_platform.h"
#include "soft/run_diagnostics.h"
#include "replay/interrupt.h"
#include "replay/replay_observer.h"
#include "replay/replay_options.h"
#include "replay/replay_script.h"
#include "replay/trace_writer.h"
#include "window/korvel_order.h"
#include "shell/main_loop.h"

namespace {

// Turns the command line into one headless run of Korvel_Order and the outcome into an exit
// status. Arguments, script, picture directory and trace file are checked before the platform is
// built, so a refusal there draws nothing. The observer then receives the draw calls and flips,
// and ends the run by throwing out of a flip. Afterwards the picture queue and the trace are
// finished, since either can still fail after the last flip.
constexpr int kStatusBadArguments = cli::kStatusBadArguments;
constexpr int kStatusOutputFailed = 3;

int Refuse(const std::string& why) {
  std::cerr << "korvel-replay: " << why << "\n";
  return kStatusBadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  replay::ReplayOptions options;
  // The program's table writes into options while Parse runs, so options is declared first and
  // outlives it.
  const cli::Program program = replay::ReplayProgram(options);
  if (auto status = cli::Finish(program, cli::Parse(program, argc, argv))) return *status;
  replay::InstallInterruptHandlers();

  std::vector<replay::ScriptLine> script;
  if (options.scriptPath) {
    std::string text, why;
    if (!replay::ReadScriptFile(*options.scriptPath, text, why)) {
      return Refuse("cannot read the script " + *options.scriptPath + ": " + why);
    }
    replay::ScriptResult result = replay::ParseScript(text);
    if (!result.ok) {
      return Refuse("script " + *options.scriptPath + ":" + std::to_string(result.errorLine) + ": " + result.error);
    }
    script = std::move(result.lines);
  }

  std::string assetsDir;
  if (options.assetsDir) {
    assetsDir = *options.assetsDir;
  } else {
    try {
      assetsDir = platform::ExecutableDirectory();
    } catch (const platform::PlatformError& error) {
      std::cerr << "korvel-replay: " << error.what() << "\n";
      return 1;
    }
  }

  if (!options.shots.Empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec || !std::filesystem::is_directory(options.outDir)) {
      return Refuse("cannot create the picture directory " + options.outDir + ": " +
                    (ec ? ec.message() : "not a directory"));
    }
  }

  replay::TraceWriter trace;
  if (options.tracePath) {
    std::string why;
    // A trace that cannot be opened is refused here; one that fails during the run ends with
    // kStatusOutputFailed instead.
    if (!trace.Open(*options.tracePath, why)) return Refuse(why);
  }

  // KORVEL_CHECK_DAMAGE is the only diagnostic switch a headless run acts on.
  const platform::RunDiagnostics diagnostics = platform::ReadRunDiagnostics();
  platform::HeadlessPlatform hp(platform::HeadlessOptions{options.tickStart, options.seed, diagnostics.checkDamage});
  replay::ObserverSettings settings;
  settings.trace = options.tracePath ? &trace : nullptr;
  settings.shots = &options.shots;
  settings.outDir = options.outDir;
  settings.stopAfter = options.frames;
  replay::ReplayObserver observer(hp, settings);
  hp.SetObserver(&observer);
  // Must come before Load: events at frame 0 are queued at once, ahead of the first flip.
  replay::ScheduleScript(script, hp);

  int status = 0;
  // Kept apart from status because it overrides it at the end: a run stopped by SIGINT has status
  // 130, but returns 3 if a picture could not be written.
  bool outputFailed = false;
  {
    Korvel_Order order(hp.services(), assetsDir);
    // The observer keeps only a pointer to order, so it must not get a flip once this block has
    // ended; it is detached right after.
    observer.Watch(order);
    try {
      status = platform::RunToExit([&] { Load(order); });
      if (status == -1) {
        std::cerr << "korvel-replay: the run returned without ending\n";
        status = 1;
      }
    } catch (const replay::ReplayStop& stop) {
      // With signal 0 the requested flip count was reached, which is a normal end.
      status = 0;
      if (stop.signal != 0) {
        std::cerr << "korvel-replay: stopped by " << (stop.signal == SIGINT ? "SIGINT" : "SIGTERM") << " after "
                  << observer.Frames() << " frames\n";
        // The shell's convention for death by a signal: SIGINT (2) gives 130, SIGTERM (15) gives
        // 143.
        status = 128 + stop.signal;
      }
    } catch (const replay::ReplayOutputFailure& failure) {
      std::cerr << "korvel-replay: " << failure.message << "\n";
      outputFailed = true;
    } catch (const std::exception& error) {
      // Raised outside every trap of the system; the demo itself would abort here.
      std::cerr << "korvel-replay: untrapped error: " << error.what() << "\n";
      status = 1;
    }
    std::cout << "korvel-replay: " << observer.Frames() << " frames, last tick " << observer.LastTick()
              << ", Korvel " << order.Korvel << "\n";
  }
  hp.SetObserver(nullptr);

  std::string why;
  // Pictures are written beside the run: the last of them may still be on their way.
  if (!observer.FinishShots(why)) {
    std::cerr << "korvel-replay: " << why << "\n";
    outputFailed = true;
  }
  // Runs even if the pictures failed, so that both failures are reported.
  if (!trace.Close(why)) {
    std::cerr << "korvel-replay: " << why << "\n";
    outputFailed = true;
  }
  return outputFailed ? kStatusOutputFailed : status;
}
