// The one command-line parser of the demo and its tools: a table of options, each with its help
// text and what it does with its value, so that every program takes, refuses and explains its
// arguments the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What an option does with its value ("" for a flag): returns "" when it took it, else one line
// saying what was wrong with it ("--frames wants a whole number ...").
using Apply = std::function<std::string(const std::string& value)>;

// One row of a program's table of options.
struct Option {
  std::string_view name;       // "--frames"
  std::string_view valueName;  // "N" when the option takes a value; empty for a flag
  std::string_view help;       // what it does; each '\n' starts another line of help
  Apply apply;                 // called once per run, in command-line order
};

// The names of the options a command line gave ("--frames", "--help").
using Given = std::set<std::string, std::less<>>;

// A program's command line: its name, what it does, its options and what follows them in --help.
// Every program also takes -h/--help and --version; the parser handles those itself.
struct Program {
  std::string_view name;      // "korvel"
  std::string_view summary;   // the lines under the usage line
  std::vector<Option> options;
  std::string_view epilogue;  // the lines after the options (exit statuses, examples), may be empty
  // A rule across options, checked once every option has been taken (not with --help or
  // --version): "" when the command line holds together, else one line saying why not. May be empty.
  std::function<std::string(const Given& given)> check = {};
};

struct Outcome {
  bool ok = false;
  bool help = false;     // -h or --help was given
  bool version = false;  // --version was given
  std::string error;     // one line saying what was wrong, when !ok
};

// Parses the arguments after the program's name. An option takes its value as the next argument or
// after "=" ("--frames 10", "--frames=10"); a flag takes none. Refuses unknown options, positional
// arguments, missing values, a value given to a flag, an option given twice, and whatever an
// option's Apply refuses. The error line never holds a control character: they are escaped.
Outcome Parse(const Program& program, std::span<const std::string> args);
Outcome Parse(const Program& program, int argc, const char* const* argv);

// The text --help prints: usage line, summary, the options with their help, the epilogue, filled
// to kHelpWidth. The summary and the epilogue are paragraphs, parted by blank lines, whose line
// breaks are refilled; in an option's help each '\n' starts a line of its own, which is wrapped
// under the help's column when it is longer than the room there.
std::string Usage(const Program& program);

// "korvel 1.0.0": the project's version, the same for every program.
std::string VersionLine(std::string_view programName);

// What every program does with an outcome: --help prints the usage on standard output and
// --version the version line (exit status 0); an error prints one line on standard error,
// "NAME: ERROR (see NAME --help)" (exit status 2). Returns the exit status when the program is to
// stop there, nothing when it is to go on and run.
std::optional<int> Finish(const Program& program, const Outcome& outcome);

// The exit status for a command line that cannot be used.
inline constexpr int kStatusBadArguments = 2;

// An Apply that stores a value that must not be empty (a path, a directory); `refusal` is the line
// for an empty one. `into` must outlive the Apply.
Apply StoreText(std::string& into, std::string refusal);
Apply StoreText(std::optional<std::string>& into, std::string refusal);

// Reads a whole decimal number of at most `max`: digits only, no sign, no spaces.
std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t max);

// `text` with every control character written as an escape (\n, \t, \x1b), for messages of one line.
std::string Printable(std::string_view text);

// What a message quotes of a value it refuses: at most kExcerptLength characters of `text`, "..."
// where it was cut, control characters escaped. Quoted() puts it in double quotes.
inline constexpr std::size_t kExcerptLength = 40;
std::string Excerpt(std::string_view text);
std::string Quoted(std::string_view text);

// The width --help fits: every line of Usage() is at most this many characters.
inline constexpr std::size_t kHelpWidth = 79;

}  // namespace cli
