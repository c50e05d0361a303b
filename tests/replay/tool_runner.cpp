// Process and file helpers for the tests that run korvel-replay as users do.
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

// Runs a program as a child process, collects its exit status and output, and parses trace text
// for tests to query by flip number. RunReplay only builds the tool's path and hands over to
// RunTool, which sends both output streams to files in a TempDir and reads them back once the
// child has ended. A Trace is filled entirely by its constructor, so Valid should be checked
// before its rows are relied on.
extern char** environ;

namespace replay_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "korvel-replay-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs the string's own writable buffer. On failure
  // path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ToolRun RunReplay(const std::vector<std::string>& args, const fs::path& cwd) {
  return RunTool(std::string(KORVEL_BIN_DIR) + "/korvel-replay", args, cwd);
}

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args, const fs::path& cwd) {
  ToolRun run;
  TempDir capture;
  std::string outPath = capture / "stdout", errPath = capture / "stderr";

  std::vector<std::string> argvStrings = {tool};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argvStrings, which must not grow or go away before the spawn.
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files, unlike pipes, cannot fill up and block the child while this process only waits for it.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << tool << ": " << rc;
    return run;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  // A child killed by signal 11 gives 139.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

Trace::Trace(const std::string& csvText) {
  std::istringstream in(csvText);
  std::string line;
  auto split = [](const std::string& l) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      std::size_t comma = l.find(',', start);
      // Empty fields are kept: "a,,b" gives three fields, the middle one empty. Quotes have no
      // special meaning.
      fields.push_back(l.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return fields;
  };
  if (!std::getline(in, line)) return;
  auto header = split(line);
  for (std::size_t i = 0; i < header.size(); ++i) columns_[header[i]] = i;
  while (std::getline(in, line)) {
    auto fields = split(line);
    // A row of the wrong width ends parsing with valid_ still false, though the rows before it
    // remain.
    if (fields.size() != header.size()) return;
    rows_.push_back(std::move(fields));
  }
  valid_ = true;
}

std::string Trace::At(std::int64_t frame, const std::string& column) const {
  auto c = columns_.find(column);
  if (c == columns_.end()) {
    ADD_FAILURE() << "no column " << column;
    return "";
  }
  // The test for frames below 1 comes first, so a negative number is never cast to a huge unsigned
  // one.
  if (frame < 1 || static_cast<std::size_t>(frame) > rows_.size()) {
    ADD_FAILURE() << "no row for flip " << frame << " (" << rows_.size() << " rows)";
    return "";
  }
  return rows_[static_cast<std::size_t>(frame - 1)][c->second];
}

std::int64_t Trace::Int(std::int64_t frame, const std::string& column) const {
  std::string field = At(frame, column);
  // An empty field counts as 0, as does a failed lookup in At; text that does not start with a
  // number makes stoll throw.
  return field.empty() ? 0 : std::stoll(field);
}

std::int64_t Trace::Find(const std::string& column, const std::string& value, std::int64_t from) const {
  auto c = columns_.find(column);
  // Unlike At, an unknown column is no test failure here, just not found.
  if (c == columns_.end()) return 0;
  for (std::size_t i = from < 1 ? 0 : static_cast<std::size_t>(from - 1); i < rows_.size(); ++i) {
    if (rows_[i][c->second] == value) return static_cast<std::int64_t>(i + 1);
  }
  return 0;
}

bool PicturesPresent() {
  for (const char* name : {"splash.bmp", "background.bmp", "ball14.bmp", "babe22.bmp", "sign.bmp", "rocks.bmp"}) {
    if (!fs::exists(fs::path(KORVEL_BIN_DIR) / name)) return false;
  }
  return true;
}

}  // namespace replay_test
