// korvel's table of options and its help text. A new flag is one row here (name, value, help and
// what it sets in KorvelOptions) and is then parsed, refused and explained like every other.
#include "cli/korvel_options.h"

#include <string>

namespace cli {

namespace {

// Builds the Program that main hands first to Parse, then to Finish. Each row's callback writes
// straight into the caller's KorvelOptions and returns an empty string on success or the refusal
// text, which Parse turns into a failed Outcome. Parse applies arguments in order and stops at the
// first refusal, so values stored before it stay set.
constexpr std::string_view kSummary =
    "A full-screen beach scene that shows layered sprite drawing: a spinning beach ball is drawn in "
    "one of four layers, and a figure on the beach kicks it into the back layer now and then.\n"
    "\n"
    "The splash screen shows for about 33 seconds; the space bar given meanwhile ends the run right "
    "after it. Then a click on the blue bikini bottoms brings the ball one layer forward and a double "
    "click sends it one layer back. The space bar ends the program, Alt+Enter switches between full "
    "screen and a window, and Ctrl+C ends it at once.";

// The status numbers are plain text, so a change to what main or Finish returns has to be repeated
// here.
constexpr std::string_view kEpilogue =
    "To report a problem, run korvel --verbose and send the lines it writes on standard error: they "
    "name the video driver, the renderer, the scaling, the vsync decision and the fonts that ran.\n"
    "\n"
    "Exit status: 0 after the space bar or a close request, 1 after an error (its line on standard "
    "error), 2 for a command line that cannot be used.";

}  // namespace

// The callbacks keep a reference into `options`, so it must outlive the returned Program and every
// Parse with it.
Program KorvelProgram(KorvelOptions& options) {
  // Capturing this reference by reference binds the lambdas to options.display itself, so they
  // remain valid after this function returns.
  platform::DisplayOptions& display = options.display;
  // Usage lists the rows in this order. An empty value name makes a row a plain switch:
  // --windowed=1 is refused with "--windowed takes no value".
  std::vector<Option> rows = {
      {"--windowed", "", "Start in a framed, resizable window (as Alt+Enter gives), not full screen.",
       [&display](const std::string&) {
         display.windowed = true;
         return std::string();
       }},
      {"--display", "N",
       "Show on monitor N, numbered from 0 as the window system lists them (default 0). A number "
       "that names no monitor ends the run with one line listing those there are (status 2).",
       [&display](const std::string& value) {
         // Digits alone pass: "007" gives 7, while "", "-1" and "1001" give nothing. The limit
         // also keeps the cast to int in range.
         const auto n = ParseDecimal(value, 1000);
         if (!n) return "--display wants a monitor number from 0, not " + Quoted(value);
         display.displayIndex = static_cast<int>(*n);
         // Tells an explicit --display 0 from the default 0: main connects early and checks the
         // monitor only when this is set.
         display.displayGiven = true;
         return std::string();
       }},
      {"--scale", "MODE",
       "How the 640 x 480 picture fills the screen, its aspect always kept:\n"
       "sharp (default): nearest to the whole multiple above, then one linear step down;\n"
       "integer: the largest whole multiple that fits, black bars around it;\n"
       "nearest: nearest filtering alone (uneven pixels at scales that are not whole);\n"
       "smooth: linear filtering alone (soft).",
       [&display](const std::string& value) {
         const auto mode = platform::ParseScaleMode(value.c_str());
         if (!mode) return "--scale wants sharp, integer, nearest or smooth, not " + Quoted(value);
         display.scale = *mode;
         return std::string();
       }},
      {"--vsync", "MODE",
       "auto (default): the monitor's vertical blank times the frames where it runs within 1 % of "
       "60 Hz and the renderer can wait for it (and the first flips confirm it); otherwise our own "
       "60 Hz pacing;\n"
       "on: wait for the vertical blank (no tearing), still 60 Hz; a monitor slower than 60 Hz, or "
       "a blank that the first flips show slower, is not waited for;\n"
       "off: never wait for it, our own pacing alone.",
       [&display](const std::string& value) {
         const auto setting = platform::ParseVsyncSetting(value.c_str());
         if (!setting) return "--vsync wants auto, on or off, not " + Quoted(value);
         // Only the wish is stored; parsing runs before main creates the platform, so no refresh
         // rate is known yet.
         display.vsync = *setting;
         return std::string();
       }},
      {"--verbose", "",
       "Write one line each on standard error: the video driver, the renderer and why, the output "
       "size and scaling path, the refresh rate and vsync decision, and the font file each face name "
       "resolved to.",
       [&display](const std::string&) {
         display.verbose = true;
         return std::string();
       }},
  };
  // No rule across options is set here; each row checks its own value alone.
  return Program{
      .name = "korvel",
      .summary = kSummary,
      .options = std::move(rows),
      .epilogue = kEpilogue,
  };
}

}  // namespace cli
