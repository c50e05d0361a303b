// korvel's table of options and its help text. A new flag is one row here (name, value, help and
// what it sets in KorvelOptions) and is then parsed, refused and explained like every other.
#include "cli/korvel_options.h"

namespace cli {

namespace {

constexpr std::string_view kSummary =
    "A full-screen beach scene that shows layered sprite drawing: a spinning beach ball is drawn in\n"
    "one of four layers, and a figure on the beach kicks it into the back layer now and then.\n"
    "\n"
    "The splash screen shows for about 33 seconds; the space bar given meanwhile ends the run right\n"
    "after it. Then a click on the blue bikini bottoms brings the ball one layer forward and a double\n"
    "click sends it one layer back. The space bar ends the program, Alt+Enter switches between full\n"
    "screen and a window, and Ctrl+C ends it at once.";

constexpr std::string_view kEpilogue =
    "Exit status: 0 after the space bar or a close request, 1 after an error (its line on standard\n"
    "error), 2 for a command line that cannot be used.";

}  // namespace

Program KorvelProgram(KorvelOptions& /*options*/) {
  return Program{
      .name = "korvel",
      .summary = kSummary,
      .options = {},
      .epilogue = kEpilogue,
  };
}

}  // namespace cli
