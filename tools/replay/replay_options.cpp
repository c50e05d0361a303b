// korvel-replay's table of options, read into ReplayOptions by the shared command-line parser.
#include "replay/replay_options.h"

#include <limits>

namespace replay {

namespace {

// Builds the option table that main and ParseOptions give to the shared parser. Each entry carries
// a function that stores its value in the caller's ReplayOptions, and the numeric ones first check
// the range and answer a bad value with a message. A rule that spans two options sits in the
// table's check, because no single entry can see it.
constexpr std::string_view kSummary =
    "Runs the Korvel demo headless and deterministically: a virtual 60 Hz clock, seeded random\n"
    "numbers and scripted input, with an optional per-flip trace and pictures of chosen flips.";

// Repeats exit statuses that main returns, so a change there must be made here too.
constexpr std::string_view kEpilogue =
    "Exit status: the program's own (0 after the space bar, a close request or --frames; 1 after\n"
    "an error, with its line on standard error); 2 for a bad command line or script; 3 when the\n"
    "trace or a picture cannot be written.";

}  // namespace

// The entries hold references to options, so the returned program may be used only while options
// exists.
cli::Program ReplayProgram(ReplayOptions& options) {
  using cli::ParseDecimal;
  // Designated initialisers must follow the order in which cli::Program declares its members.
  return cli::Program{
      .name = "korvel-replay",
      .summary = kSummary,
      .options =
          {
              {"--assets", "DIR", "read the pictures from DIR (default: the executable's directory)",
               cli::StoreText(options.assetsDir, "--assets needs a directory")},
              {"--frames", "N", "stop after N flips, counted from the first splash frame (N >= 1)",
               [&options](const std::string& v) -> std::string {
                 // The limit is the largest int64, so the cast below cannot overflow:
                 // 9223372036854775808 is refused.
                 auto n = ParseDecimal(v, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
                 // Zero has to be refused here: the observer compares the count after a flip, so 0
                 // would still give one flip.
                 if (!n || *n == 0) return "--frames wants a whole number of flips, 1 or more, not " + cli::Quoted(v);
                 options.frames = static_cast<std::int64_t>(*n);
                 return "";
               }},
              {"--script", "FILE",
               "input events, one a line: FRAME EVENT [ARG]; '#' starts a comment.\n"
               "FRAME: the event is queued after flip FRAME (0: before the first).\n"
               "EVENT: click | dblclick | dblclick-part | key CODE (0..32767) | close",
               cli::StoreText(options.scriptPath, "--script needs a file")},
              {"--trace", "FILE", "write a CSV row of the scene state for every flip",
               cli::StoreText(options.tracePath, "--trace needs a file")},
              {"--shot", "LIST", "save flips as PNG pictures, e.g. 2001 or 2001,2100-2110",
               [&options](const std::string& v) -> std::string {
                 std::string why;
                 auto list = ShotList::Parse(v, why);
                 if (!list) return "--shot: " + why;
                 options.shots = std::move(*list);
                 return "";
               }},
              {"--out", "DIR", "where the pictures go (default: the current directory; created)",
               cli::StoreText(options.outDir, "--out needs a directory")},
              {"--tick-start", "T", "the virtual tick count at the first reading (default 1000000)",
               [&options](const std::string& v) -> std::string {
                 // Zero is allowed, and the limit makes the narrowing to 32 bits exact.
                 auto n = ParseDecimal(v, std::numeric_limits<std::uint32_t>::max());
                 if (!n) return "--tick-start wants a whole number from 0 to 4294967295, not " + cli::Quoted(v);
                 options.tickStart = static_cast<std::uint32_t>(*n);
                 return "";
               }},
              {"--seed", "S", "the random source's seed (default 1)",
               [&options](const std::string& v) -> std::string {
                 auto n = ParseDecimal(v, std::numeric_limits<std::uint64_t>::max());
                 if (!n) return "--seed wants a whole number from 0 to 18446744073709551615, not " + cli::Quoted(v);
                 options.seed = *n;
                 return "";
               }},
          },
      .epilogue = kEpilogue,
      .check = [](const cli::Given& given) -> std::string {
        // outDir has a default, so its value cannot tell whether --out was given; the parser's
        // record can.
        if (given.contains("--out") && !given.contains("--shot")) return "--out is only used with --shot";
        return "";
      },
  };
}

OptionsResult ParseOptions(std::span<const std::string> args) {
  OptionsResult result;
  const cli::Program program = ReplayProgram(result.options);
  // Assigns only the Outcome part, which leaves alone the options that Parse has just filled in
  // through the table.
  static_cast<cli::Outcome&>(result) = cli::Parse(program, args);
  result.options.help = result.help;
  return result;
}

std::string UsageText() {
  // The table needs an object to refer to, though no arguments are parsed into it here.
  ReplayOptions unused;
  return cli::Usage(ReplayProgram(unused));
}

}  // namespace replay
