// The built programs with --help, --version and a bad argument: all four answer the same way, and
// korvel does so before it opens the display (these runs have none).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace {

// The name is the one the program must use for itself in its usage, version and error lines; the
// path is what gets run.
struct Tool {
  const char* name;
  std::string path;
};

// korvel has to stay first, because the last check below takes element 0 and expects korvel's own
// wording.
std::vector<Tool> Tools() {
  const std::string bin = KORVEL_BIN_DIR;
  return {{"korvel", bin + "/korvel"},
          {"korvel-replay", bin + "/korvel-replay"},
          {"korvel-soak", bin + "/korvel-soak"},
          {"korvel_art", KORVEL_ART_GENERATOR}};
}

// Counts line ends, not lines of text: "a\nb" gives 1 and an unterminated line gives 0. Expecting
// 1 therefore also demands the closing newline.
std::size_t Lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class ProgramFlags : public ::testing::Test {
 protected:
  // No display: a program that tried to open one would fail with a line of its own instead.
  void SetUp() override {
    // Both variables go, since a display could be reached through X11 or through Wayland.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
};

TEST_F(ProgramFlags, HelpAndVersionAnswerOnStandardOutputWithStatusZero) {
  for (const Tool& tool : Tools()) {
    for (const char* help : {"--help", "-h"}) {
      replay_test::ToolRun run = replay_test::RunTool(tool.path, {help});
      EXPECT_EQ(run.status, 0) << tool.name << " " << help << ": " << run.err;
      EXPECT_EQ(run.out.rfind(std::string("usage: ") + tool.name + " [options]\n", 0), 0u) << tool.name << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos) << tool.name;
      EXPECT_EQ(run.err, "") << tool.name;
      // It fits a terminal of 80 columns.
      std::size_t start = 0;
      for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << tool.name << ": " << run.out.substr(start, end - start);
      }
    }
    replay_test::ToolRun version = replay_test::RunTool(tool.path, {"--version"});
    EXPECT_EQ(version.status, 0) << tool.name << ": " << version.err;
    EXPECT_EQ(version.out, std::string(tool.name) + " " + KORVEL_PROJECT_VERSION + "\n");
    EXPECT_EQ(version.err, "") << tool.name;
  }
}

TEST_F(ProgramFlags, ABadArgumentIsOneLineOnStandardErrorWithStatusTwo) {
  // The last is a value of 130,000 characters that no program takes.
  const std::vector<std::vector<std::string>> badLines = {
      {"--nonsense"}, {"stray"}, {"--help=1"}, {"--version", "--nonsense"}, {std::string(130000, 'x')}};
  for (const Tool& tool : Tools()) {
    for (const auto& args : badLines) {
      replay_test::ToolRun run = replay_test::RunTool(tool.path, args);
      EXPECT_EQ(run.status, 2) << tool.name << " " << args[0] << ": " << run.err;
      EXPECT_EQ(Lines(run.err), 1u) << tool.name << " said: " << run.err;
      EXPECT_EQ(run.err.rfind(std::string(tool.name) + ": ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find("(see " + std::string(tool.name) + " --help)"), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "") << tool.name;
      EXPECT_LT(run.err.size(), 200u) << tool.name << " quotes a long argument whole";
    }
  }
  // A long value refused by an option's own check is quoted in part too.
  for (const auto& [tool, option] : {std::pair{0, "--scale"}, {1, "--frames"}, {1, "--shot"}, {2, "--frames"}}) {
    replay_test::ToolRun run = replay_test::RunTool(Tools()[tool].path, {option, std::string(130000, '-')});
    EXPECT_EQ(run.status, 2) << Tools()[tool].name << " " << option << ": " << run.err;
    EXPECT_LT(run.err.size(), 200u) << Tools()[tool].name << " " << option << ": " << run.err.substr(0, 200);
  }
  replay_test::ToolRun nonsense = replay_test::RunTool(Tools()[0].path, {"--nonsense"});
  EXPECT_EQ(nonsense.err, "korvel: unknown option --nonsense (see korvel --help)\n");
}

// Under limits too small for a run, the command line is still answered: --help, --version and a
// bad argument come before the limit checks, and a run itself ends with the limit's one line.
TEST_F(ProgramFlags, HelpVersionAndBadArgumentsAnswerUnderLimitsTooSmallForARun) {
  const std::string korvel = Tools()[0].path;
  for (const char* limit : {"ulimit -s 32", "ulimit -n 8"}) {
    const auto run = [&](const std::string& args) {
      return replay_test::RunTool("/bin/bash", {"-c", std::string(limit) + " && exec \"$0\" " + args, korvel});
    };
    const replay_test::ToolRun help = run("--help");
    EXPECT_EQ(help.status, 0) << limit << ": " << help.err;
    EXPECT_EQ(help.out.rfind("usage: korvel [options]\n", 0), 0u) << limit;
    EXPECT_EQ(help.err, "") << limit;
    const replay_test::ToolRun version = run("--version");
    EXPECT_EQ(version.status, 0) << limit << ": " << version.err;
    EXPECT_EQ(version.out, std::string("korvel ") + KORVEL_PROJECT_VERSION + "\n") << limit;
    const replay_test::ToolRun bad = run("--nonsense");
    EXPECT_EQ(bad.status, 2) << limit << ": " << bad.err;
    EXPECT_EQ(bad.err, "korvel: unknown option --nonsense (see korvel --help)\n") << limit;
    const replay_test::ToolRun plain = run("");
    EXPECT_EQ(plain.status, 1) << limit << ": " << plain.err;
    EXPECT_EQ(Lines(plain.err), 1u) << limit << ": " << plain.err;
    EXPECT_NE(plain.err.find("(" + std::string(limit).substr(0, 9) + ")"), std::string::npos)
        << limit << ": the line does not name the limit: " << plain.err;
  }
}

}  // namespace
