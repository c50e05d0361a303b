// Command-line parsing of korvel-replay: accepted forms, defaults, and every refusal with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/replay_options.h"

namespace {

// Takes the vector by value so that tests can pass a braced list. The list holds only the
// arguments, with no program name in front.
replay::OptionsResult Parse(std::vector<std::string> args) { return replay::ParseOptions(args); }

TEST(ReplayOptions, DefaultsWithoutArguments) {
  auto r = Parse({});
  ASSERT_TRUE(r.ok) << r.error;
  // These four stay unset when not given, which a caller can tell from a given value, while
  // outDir, tickStart and seed carry real defaults.
  EXPECT_FALSE(r.options.assetsDir);
  EXPECT_FALSE(r.options.frames);
  EXPECT_FALSE(r.options.scriptPath);
  EXPECT_FALSE(r.options.tracePath);
  EXPECT_TRUE(r.options.shots.Empty());
  EXPECT_EQ(r.options.outDir, ".");
  EXPECT_EQ(r.options.tickStart, 1000000u);
  EXPECT_EQ(r.options.seed, 1u);
  EXPECT_FALSE(r.options.help);
}

TEST(ReplayOptions, EveryOptionInBothForms) {
  // The call mixes the separate and the = form. 4294967295 and 18446744073709551615 are the
  // largest unsigned 32-bit and 64-bit values; RefusesBadCommandLines tries each plus one. --out
  // is accepted because --shot is present.
  auto r = Parse({"--assets", "/a", "--frames=2500", "--script", "s.txt", "--trace=t.csv", "--shot",
                  "5,1-3", "--out=o", "--tick-start", "4294967295", "--seed=18446744073709551615"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(*r.options.assetsDir, "/a");
  EXPECT_EQ(*r.options.frames, 2500);
  EXPECT_EQ(*r.options.scriptPath, "s.txt");
  EXPECT_EQ(*r.options.tracePath, "t.csv");
  EXPECT_EQ(r.options.outDir, "o");
  EXPECT_EQ(r.options.tickStart, 4294967295u);
  EXPECT_EQ(r.options.seed, 18446744073709551615u);
  // "5,1-3" selects 1, 2, 3 and 5: 2 lies inside the range and 4 in the gap.
  EXPECT_TRUE(r.options.shots.Contains(2));
  EXPECT_TRUE(r.options.shots.Contains(5));
  EXPECT_FALSE(r.options.shots.Contains(4));

  EXPECT_TRUE(Parse({"--help"}).options.help);
  // Zero is a valid tick start and seed, unlike for --frames and --shot, which count from 1.
  EXPECT_TRUE(Parse({"--tick-start", "0", "--seed", "0"}).ok);
}

struct BadCase {
  std::vector<std::string> args;
  const char* says;  // a part of the message
};

TEST(ReplayOptions, RefusesBadCommandLines) {
  // A missing value and an empty one are told apart: --frames alone "needs a value", but --frames
  // with an empty string "wants" a proper number.
  const BadCase cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "--frames wants"},
      {{"--frames", "-5"}, "--frames wants"},
      {{"--frames", "12x"}, "--frames wants"},
      {{"--frames", "+3"}, "--frames wants"},
      {{"--frames", ""}, "--frames wants"},
      {{"--frames", "99999999999999999999"}, "--frames wants"},
      {{"--tick-start", "4294967296"}, "--tick-start wants"},
      {{"--tick-start", "-1"}, "--tick-start wants"},
      {{"--seed", "18446744073709551616"}, "--seed wants"},
      {{"--seed", "1.5"}, "--seed wants"},
      {{"--shot", ""}, "--shot:"},
      {{"--shot", "0"}, "--shot:"},
      {{"--shot", "5-3"}, "ends before it starts"},
      {{"--shot", "1,,2"}, "--shot:"},
      {{"--shot", "1,"}, "--shot:"},
      {{"--shot", "a"}, "--shot:"},
      {{"--shot", "1-2-3"}, "--shot:"},
      {{"--shot", " 7"}, "--shot:"},
      {{"--out", "d"}, "--out is only used with --shot"},
      {{"--trace", "a", "--trace", "b"}, "--trace is given twice"},
      {{"--assets="}, "--assets needs a directory"},
      {{"--help=yes"}, "--help takes no value"},
  };
  for (const auto& c : cases) {
    auto r = Parse(c.args);
    std::string joined;
    // Brackets make empty and padded arguments visible on failure: the case with a leading space
    // prints as [--shot][ 7].
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_FALSE(r.ok) << joined;
    // Only a part of the message is matched, so the wording around it may change without breaking
    // the test.
    EXPECT_NE(r.error.find(c.says), std::string::npos) << joined << " said: " << r.error;
  }
}

TEST(ShotList, ParsesSortsAndMergesRanges) {
  std::string why;
  auto list = replay::ShotList::Parse("2100-2110,2001,2105-2120,2121,9", why);
  // Stops the test on a refusal, since list is dereferenced below.
  ASSERT_TRUE(list) << why;
  using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;
  // Sorted by start, 2100-2110 and 2105-2120 overlap and join to 2100-2120, then 2121 adjoins and
  // extends that to 2121. 9 and 2001 stay single-frame ranges.
  EXPECT_EQ(list->Ranges(), (Ranges{{9, 9}, {2001, 2001}, {2100, 2121}}));
  for (std::int64_t f : {9, 2001, 2100, 2115, 2121}) EXPECT_TRUE(list->Contains(f)) << f;
  // Mostly the neighbours just outside each range, where a bound off by one would show.
  for (std::int64_t f : {0, 8, 10, 2000, 2002, 2099, 2122}) EXPECT_FALSE(list->Contains(f)) << f;

  // The range ends at the largest signed 64-bit value, where adding one to the end would overflow.
  // The 1 comes last in the text but must still be sorted in front.
  auto top = replay::ShotList::Parse("9223372036854775806-9223372036854775807,1", why);
  ASSERT_TRUE(top) << why;
  EXPECT_TRUE(top->Contains(9223372036854775807));
  EXPECT_FALSE(top->Contains(2));
}

}  // namespace
