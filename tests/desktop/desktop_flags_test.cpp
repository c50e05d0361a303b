// The desktop flags through korvel's one parser: what each value sets, and the values refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/korvel_options.h"

namespace {

using platform::ScaleMode;
using platform::VsyncSetting;

// The program description is built around the caller's `options`, so a parse writes its results
// there; the returned Outcome carries only success and the error text.
cli::Outcome ParseKorvel(cli::KorvelOptions& options, const std::vector<std::string>& args) {
  const cli::Program program = cli::KorvelProgram(options);
  return cli::Parse(program, args);
}

// An index of 0 is also what `--display=0` gives, so displayGiven is what tells "not asked" from
// "monitor 0".
TEST(DesktopFlags, WithoutFlagsTheDisplayIsAsBefore) {
  cli::KorvelOptions options;
  ASSERT_TRUE(ParseKorvel(options, {}).ok);
  EXPECT_FALSE(options.display.windowed);
  EXPECT_FALSE(options.display.displayGiven);
  EXPECT_EQ(options.display.displayIndex, 0);
  EXPECT_EQ(options.display.scale, ScaleMode::kSharp);
  EXPECT_EQ(options.display.vsync, VsyncSetting::kAuto);
  EXPECT_FALSE(options.display.verbose);
}

TEST(DesktopFlags, EachFlagSetsItsChoice) {
  cli::KorvelOptions options;
  // `--scale integer` passes its value as a separate argument, the others after an equals sign, so
  // both spellings are covered.
  const cli::Outcome outcome =
      ParseKorvel(options, {"--windowed", "--display=1", "--scale", "integer", "--vsync=off", "--verbose"});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(options.display.windowed);
  EXPECT_TRUE(options.display.displayGiven);
  EXPECT_EQ(options.display.displayIndex, 1);
  EXPECT_EQ(options.display.scale, ScaleMode::kInteger);
  EXPECT_EQ(options.display.vsync, VsyncSetting::kOff);
  EXPECT_TRUE(options.display.verbose);
  for (const auto& [arg, mode] : {std::pair{"--scale=sharp", ScaleMode::kSharp}, {"--scale=nearest", ScaleMode::kNearest},
                                  {"--scale=smooth", ScaleMode::kSmooth}}) {
    // Fresh options for each value, so that no mode is left over from the round before. As sharp
    // is also the default, its round proves only that the word is accepted.
    cli::KorvelOptions one;
    ASSERT_TRUE(ParseKorvel(one, {arg}).ok) << arg;
    EXPECT_EQ(one.display.scale, mode) << arg;
  }
  cli::KorvelOptions on;
  ASSERT_TRUE(ParseKorvel(on, {"--vsync=on"}).ok);
  EXPECT_EQ(on.display.vsync, VsyncSetting::kOn);
}

TEST(DesktopFlags, BadValuesAreRefusedWithALineNamingTheFlag) {
  // The last entry's two arguments are each well formed: it is the repetition that is refused.
  // `--scale=Sharp` shows that case matters.
  const std::vector<std::vector<std::string>> bad = {
      {"--scale=linear"}, {"--scale=Sharp"}, {"--scale="}, {"--vsync=yes"}, {"--vsync"}, {"--display=-1"},
      {"--display=one"}, {"--display=1001"}, {"--windowed=1"}, {"--verbose=yes"}, {"--display=0", "--display=1"},
  };
  for (const auto& args : bad) {
    cli::KorvelOptions options;
    const cli::Outcome outcome = ParseKorvel(options, args);
    EXPECT_FALSE(outcome.ok) << args[0];
    // `--scale=linear` is cut to `--scale`; for a bare `--vsync`, find gives npos and substr keeps
    // the whole argument.
    const std::string flag = args[0].substr(0, args[0].find('='));
    EXPECT_NE(outcome.error.find(flag), std::string::npos) << outcome.error;
  }
}

}  // namespace
