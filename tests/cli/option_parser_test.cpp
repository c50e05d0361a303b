// The shared command-line parser on a small program of its own: accepted forms, every refusal with
// its reason, the help text's layout, and escaped error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/korvel_options.h"
#include "cli/option_parser.h"

namespace {

// What the sample program's options set.
struct Sample {
  bool loud = false;
  std::uint64_t count = 0;
  std::string name;
};

// The options' actions capture `sample` by reference, so it must outlive the returned program. An
// action returns an empty string once the value is taken, or else the whole error text, which ends
// up in the outcome's error.
cli::Program SampleProgram(Sample& sample) {
  return cli::Program{
      .name = "sample",
      .summary = "A program for the parser's tests.",
      .options =
          {
              {"--loud", "", "speak up", [&sample](const std::string&) {
                 sample.loud = true;
                 return std::string();
               }},
              {"--count", "N", "how many, 1 to 99\nand a second line of help",
               [&sample](const std::string& v) -> std::string {
                 // 99 is an inclusive limit: "99" is taken, while "100", "+5" and " 5" give no
                 // number. ParseDecimal has no lower bound, so zero comes back as a valid number
                 // and is refused separately on the next line.
                 auto n = cli::ParseDecimal(v, 99);
                 // The test for a missing number comes first, so `*n` is read only when there is
                 // one. Quoted escapes and shortens the value, which keeps even 130,000 digits to
                 // one short line.
                 if (!n || *n == 0) return "--count wants 1 to 99, not " + cli::Quoted(v);
                 // Reached only after both checks, so a refused value leaves the count as it was.
                 sample.count = *n;
                 return "";
               }},
              {"--a-rather-long-option-name", "VALUE", "pushes its help to the right",
               cli::StoreText(sample.name, "--a-rather-long-option-name needs a value")},
          },
      .epilogue = "The end.",
      .check = [](const cli::Given& given) -> std::string {
        // Sees which options were given, under their dashed names, and not their values. `--loud`
        // alone is refused, `--count` alone passes, and their order does not matter.
        return given.contains("--loud") && !given.contains("--count") ? "--loud needs --count" : "";
      },
  };
}

struct Parsed {
  cli::Outcome outcome;
  Sample sample;
};

// Each call starts from a fresh sample, so nothing set by one command line shows up in the next.
Parsed Parse(const std::vector<std::string>& args) {
  Parsed run;
  // The program's actions write straight into `run.sample` during Parse. The program is local and
  // ends with this call, so no reference to the sample is left behind in the result.
  const cli::Program program = SampleProgram(run.sample);
  run.outcome = cli::Parse(program, args);
  return run;
}

// Brackets show where each argument begins and ends in a failure message: "--count" and " 5" give
// [--count][ 5], with the leading space visible.
std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& a : args) joined += "[" + a + "]";
  return joined;
}

TEST(OptionParser, AcceptsValuesInBothFormsAndTheStandardFlags) {
  Parsed none = Parse({});
  ASSERT_TRUE(none.outcome.ok) << none.outcome.error;
  EXPECT_FALSE(none.outcome.help || none.outcome.version || none.sample.loud);

  // `--count` has to be here for `--loud` to pass the rule across options.
  Parsed all = Parse({"--count", "7", "--loud", "--a-rather-long-option-name=x=y"});
  ASSERT_TRUE(all.outcome.ok) << all.outcome.error;
  EXPECT_EQ(all.sample.count, 7u);
  EXPECT_TRUE(all.sample.loud);
  EXPECT_EQ(all.sample.name, "x=y");  // only the first '=' splits
  EXPECT_EQ(Parse({"--count=99"}).sample.count, 99u);

  // The value is the next argument, whatever it looks like.
  Parsed dashed = Parse({"--a-rather-long-option-name", "--loud"});
  ASSERT_TRUE(dashed.outcome.ok) << dashed.outcome.error;
  EXPECT_EQ(dashed.sample.name, "--loud");
  // Had the second argument been read as an option, `loud` would be set and the run refused for
  // want of `--count`.
  EXPECT_FALSE(dashed.sample.loud);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}}) {
    Parsed help = Parse(args);
    EXPECT_TRUE(help.outcome.ok && help.outcome.help) << Joined(args);
  }
  Parsed version = Parse({"--version"});
  EXPECT_TRUE(version.outcome.ok && version.outcome.version);
  // Rules across options do not hold back --help and --version.
  EXPECT_TRUE(Parse({"--loud", "--help"}).outcome.ok);
  EXPECT_TRUE(Parse({"--version", "--loud"}).outcome.ok);
}

struct BadCase {
  std::vector<std::string> args;
  std::string error;  // the whole line
};

TEST(OptionParser, RefusesBadCommandLinesWithOneLineSayingWhy) {
  // An option is known by its name, so `-h` repeats `--help`, and a second `--count` is refused
  // even with an equal value. The 40-character limit includes an option's dashes: "--" leaves room
  // for 38 n's. The two-byte é after 39 a's would end at byte 41 and is dropped whole; after 38 it
  // ends at byte 40 and stays.
  const BadCase cases[] = {
      {{"--nonsense"}, "unknown option --nonsense"},
      {{"--nonsense=1"}, "unknown option --nonsense"},
      {{"-x"}, "unknown option -x"},
      {{"-h=1"}, "unknown option -h=1"},
      {{"--"}, "unknown option --"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"-"}, "unexpected argument \"-\""},
      {{""}, "unexpected argument \"\""},
      {{"--count"}, "--count needs a value"},
      {{"--loud", "--count"}, "--count needs a value"},
      {{"--count", "0"}, "--count wants 1 to 99, not \"0\""},
      {{"--count="}, "--count wants 1 to 99, not \"\""},
      {{"--count", "100"}, "--count wants 1 to 99, not \"100\""},
      {{"--count", "+5"}, "--count wants 1 to 99, not \"+5\""},
      {{"--count", " 5"}, "--count wants 1 to 99, not \" 5\""},
      {{"--count", "5", "--count", "6"}, "--count is given twice"},
      {{"--count=5", "--count", "5"}, "--count is given twice"},
      {{"--help", "-h"}, "--help is given twice"},
      {{"--version", "--version"}, "--version is given twice"},
      {{"--loud=yes"}, "--loud takes no value"},
      {{"--help="}, "--help takes no value"},
      {{"--version=2"}, "--version takes no value"},
      {{"--a-rather-long-option-name="}, "--a-rather-long-option-name needs a value"},
      {{"--loud"}, "--loud needs --count"},
      // A bad argument wins over --help: the command line cannot be used as it stands.
      {{"--help", "--nonsense"}, "unknown option --nonsense"},
      // Control characters cannot break the line.
      {{"--bad\nname"}, "unknown option --bad\\nname"},
      {{"--count", "1\x1b[2J"}, "--count wants 1 to 99, not \"1\\x1b[2J\""},
      // A long value, option or argument is quoted in part: the first 40 characters, cut before a
      // character rather than inside one.
      {{"--count", std::string(130000, '7')}, "--count wants 1 to 99, not \"" + std::string(40, '7') + "...\""},
      {{"--" + std::string(130000, 'n')}, "unknown option --" + std::string(38, 'n') + "..."},
      {{std::string(39, 'a') + "\xc3\xa9" + std::string(100, 'a')}, "unexpected argument \"" + std::string(39, 'a') + "...\""},
      {{std::string(38, 'a') + "\xc3\xa9" + std::string(100, 'a')},
       "unexpected argument \"" + std::string(38, 'a') + "\xc3\xa9...\""},
  };
  // The checks in the loop do not stop the test, so one failing row leaves the others to be tried.
  for (const BadCase& c : cases) {
    Parsed run = Parse(c.args);
    EXPECT_FALSE(run.outcome.ok) << Joined(c.args);
    EXPECT_EQ(run.outcome.error, c.error) << Joined(c.args);
  }
}

TEST(OptionParser, UsageListsEveryOptionInAlignedColumns) {
  Sample unused;
  // Help starts at column 20. The long label runs to column 35, so its help follows after two
  // spaces on the same line. Usage itself adds the last two options, which the sample does not
  // declare.
  EXPECT_EQ(cli::Usage(SampleProgram(unused)),
            "usage: sample [options]\n"
            "\n"
            "A program for the parser's tests.\n"
            "\n"
            "  --loud            speak up\n"
            "  --count N         how many, 1 to 99\n"
            "                    and a second line of help\n"
            "  --a-rather-long-option-name VALUE  pushes its help to the right\n"
            "  -h, --help        print this text and exit\n"
            "  --version         print the program's version and exit\n"
            "\n"
            "The end.\n");
}

// Prose is refilled to the help's width, an option's help lines are wrapped under its column (a
// list's lines two further in), a label too wide for a column puts its help below it, and a word
// longer than a line stands alone.
TEST(OptionParser, UsageFillsItsTextToTheHelpWidth) {
  const std::string longWord(90, 'w');
  // The actions are left empty because this program is only handed to Usage, never to Parse.
  const cli::Program program{
      .name = "wide",
      .summary = "The first paragraph, broken\nby hand in the middle, is one paragraph of words that run on past the "
                 "width of a line.\n\n  An indented one.",
      .options =
          {
              {"--list", "", "first: a line of the list that is far too long to fit beside its label in one go;\nsecond",
               {}},
              {"--one", "", "a single line of help that runs on past the width of the help and so wraps", {}},
              {"--an-option-whose-name-is-wider-than-half-a-line", "VALUE", "below", {}},
              {"--word", "", longWord, {}},
          },
      .epilogue = "Short.",
  };
  // The first summary line ends at 76 characters, as "that" would bring it to 81. The wrapped line
  // under `--list` starts at column 22, the one under `--one` at column 20.
  EXPECT_EQ(cli::Usage(program),
            "usage: wide [options]\n"
            "\n"
            "The first paragraph, broken by hand in the middle, is one paragraph of words\n"
            "that run on past the width of a line.\n"
            "\n"
            "  An indented one.\n"
            "\n"
            "  --list            first: a line of the list that is far too long to fit\n"
            "                      beside its label in one go;\n"
            "                    second\n"
            "  --one             a single line of help that runs on past the width of the\n"
            "                    help and so wraps\n"
            "  --an-option-whose-name-is-wider-than-half-a-line VALUE\n"
            "                    below\n"
            "  --word            " + longWord + "\n"
            "  -h, --help        print this text and exit\n"
            "  --version         print the program's version and exit\n"
            "\n"
            "Short.\n");
}

TEST(OptionParser, ReadsDecimalsWithinTheirLimit) {
  EXPECT_EQ(cli::ParseDecimal("0", 0), 0u);
  // The largest 64-bit value must pass, while the number one above it, in the list below, must be
  // refused rather than wrap round to 0.
  EXPECT_EQ(cli::ParseDecimal("18446744073709551615", UINT64_MAX), UINT64_MAX);
  for (const char* bad : {"", "-1", "+1", "1.0", "0x10", "18446744073709551616", "1 "}) {
    // This asks whether a number came back at all, so a text wrongly read as 0 would fail here
    // too.
    EXPECT_FALSE(cli::ParseDecimal(bad, UINT64_MAX)) << bad;
  }
  EXPECT_FALSE(cli::ParseDecimal("11", 10));
}

TEST(KorvelOptions, NoArgumentsIsTheUsualRun) {
  cli::KorvelOptions options;
  const cli::Program program = cli::KorvelProgram(options);
  cli::Outcome outcome = cli::Parse(program, std::vector<std::string>{});
  // `ok` alone would not tell a usual run from a request for help, which is ok as well.
  EXPECT_TRUE(outcome.ok && !outcome.help && !outcome.version);
}

}  // namespace
