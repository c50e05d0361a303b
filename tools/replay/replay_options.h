// The command line of korvel-replay: what a run is asked to do, parsed without side effects.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cli/option_parser.h"
#include "replay/shot_list.h"

namespace replay {

struct ReplayOptions {
  std::optional<std::string> assetsDir;   // none: the executable's directory
  std::optional<std::int64_t> frames;     // none: until the program ends by itself
  std::optional<std::string> scriptPath;
  std::optional<std::string> tracePath;
  ShotList shots;                          // empty: no pictures
  std::string outDir = ".";
  std::uint32_t tickStart = 1000000;
  std::uint64_t seed = 1;
  bool help = false;
};

// What the parser said (ok, error, help, version) and the options it read.
struct OptionsResult : cli::Outcome {
  ReplayOptions options;
};

// korvel-replay's table of options, writing into `options`, which must outlive the program.
cli::Program ReplayProgram(ReplayOptions& options);

// Parses the arguments after the program name. Options take their value as the next argument or
// after "=" ("--frames 10", "--frames=10"). Refuses unknown options, positional arguments, missing
// values, bad numbers, an option given twice and --out without --shot.
OptionsResult ParseOptions(std::span<const std::string> args);

// The text that --help prints.
std::string UsageText();

}  // namespace replay
