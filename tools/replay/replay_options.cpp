// Parsing of korvel-replay's command line into ReplayOptions.
#include "replay/replay_options.h"

#include <limits>
#include <set>
#include <string_view>

namespace replay {

namespace {

constexpr std::string_view kValueOptions[] = {"--assets", "--frames", "--script", "--trace",
                                              "--shot",   "--out",    "--tick-start", "--seed"};

bool TakesValue(std::string_view name) {
  for (auto option : kValueOptions) {
    if (option == name) return true;
  }
  return false;
}

}  // namespace

const char* UsageText() {
  return "usage: korvel-replay [options]\n"
         "Runs the Korvel demo headless and deterministically: a virtual 60 Hz clock, seeded random\n"
         "numbers and scripted input, with an optional per-flip trace and pictures of chosen flips.\n"
         "\n"
         "  --assets DIR      read the pictures from DIR (default: the executable's directory)\n"
         "  --frames N        stop after N flips, counted from the first splash frame (N >= 1)\n"
         "  --script FILE     input events, one a line: FRAME EVENT [ARG]; '#' starts a comment.\n"
         "                    FRAME: the event is queued after flip FRAME (0: before the first).\n"
         "                    EVENT: click | dblclick | dblclick-part | key CODE (0..32767) | close\n"
         "  --trace FILE      write a CSV row of the scene state for every flip\n"
         "  --shot LIST       save flips as PNG pictures, e.g. 2001 or 2001,2100-2110\n"
         "  --out DIR         where the pictures go (default: the current directory; created)\n"
         "  --tick-start T    the virtual tick count at the first reading (default 1000000)\n"
         "  --seed S          the random source's seed (default 1)\n"
         "  --help            print this text\n"
         "\n"
         "Exit status: the program's own (0 after the space bar, a close request or --frames; 1 after\n"
         "an error, with its line on standard error); 2 for a bad command line or script; 3 when the\n"
         "trace or a picture cannot be written.\n";
}

OptionsResult ParseOptions(std::span<const std::string> args) {
  OptionsResult result;
  ReplayOptions& options = result.options;
  std::set<std::string> seen;
  auto fail = [&](std::string why) {
    result.ok = false;
    result.error = std::move(why);
    return result;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string name(arg);
    std::optional<std::string> value;
    if (arg.starts_with("--")) {
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = std::string(arg.substr(0, eq));
        value = std::string(arg.substr(eq + 1));
      }
    }
    if (name == "--help" || name == "-h") {
      if (value) return fail("--help takes no value");
      options.help = true;
      continue;
    }
    if (!TakesValue(name)) {
      if (arg.starts_with("-")) return fail("unknown option " + name);
      return fail("unexpected argument \"" + name + "\"");
    }
    if (!value) {
      if (i + 1 >= args.size()) return fail(name + " needs a value");
      value = args[++i];
    }
    if (!seen.insert(name).second) return fail(name + " is given twice");

    const std::string& v = *value;
    if (name == "--assets") {
      if (v.empty()) return fail("--assets needs a directory");
      options.assetsDir = v;
    } else if (name == "--frames") {
      auto n = ParseDecimal(v, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
      if (!n || *n == 0) return fail("--frames wants a whole number of flips, 1 or more, not \"" + v + "\"");
      options.frames = static_cast<std::int64_t>(*n);
    } else if (name == "--script") {
      if (v.empty()) return fail("--script needs a file");
      options.scriptPath = v;
    } else if (name == "--trace") {
      if (v.empty()) return fail("--trace needs a file");
      options.tracePath = v;
    } else if (name == "--shot") {
      std::string why;
      auto list = ShotList::Parse(v, why);
      if (!list) return fail("--shot: " + why);
      options.shots = std::move(*list);
    } else if (name == "--out") {
      if (v.empty()) return fail("--out needs a directory");
      options.outDir = v;
    } else if (name == "--tick-start") {
      auto n = ParseDecimal(v, std::numeric_limits<std::uint32_t>::max());
      if (!n) return fail("--tick-start wants a whole number from 0 to 4294967295, not \"" + v + "\"");
      options.tickStart = static_cast<std::uint32_t>(*n);
    } else if (name == "--seed") {
      auto n = ParseDecimal(v, std::numeric_limits<std::uint64_t>::max());
      if (!n) return fail("--seed wants a whole number from 0 to 18446744073709551615, not \"" + v + "\"");
      options.seed = *n;
    }
  }
  if (seen.count("--out") && !seen.count("--shot")) return fail("--out is only used with --shot");
  result.ok = true;
  return result;
}

}  // namespace replay
