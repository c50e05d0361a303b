// Runs the built korvel-replay as a process and reads what it wrote: status, output, trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace replay_test {

struct ToolRun {
  int status = -1;  // the exit status; 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

// Runs the program at `path` with `args` and this process's environment, its working directory
// `cwd` (empty: inherited), and waits for it to end.
ToolRun RunTool(const std::string& path, const std::vector<std::string>& args, const std::filesystem::path& cwd = {});

// Runs KORVEL_BIN_DIR/korvel-replay with `args`, its working directory `cwd` (empty: inherited).
ToolRun RunReplay(const std::vector<std::string>& args, const std::filesystem::path& cwd = {});

// A fresh empty directory under the system's temporary directory, removed when this object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes `text` to `path`.
void WriteFile(const std::string& path, const std::string& text);
// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A parsed trace: the header's columns and one row of fields per flip, in order.
class Trace {
 public:
  explicit Trace(const std::string& csvText);
  bool Valid() const { return valid_; }
  std::size_t Rows() const { return rows_.size(); }
  // The field of `column` in the row of flip `frame` (1 = the first row); "" with a test failure
  // when either does not exist.
  std::string At(std::int64_t frame, const std::string& column) const;
  std::int64_t Int(std::int64_t frame, const std::string& column) const;
  // The first flip from `from` on whose `column` equals `value`; 0 when none.
  std::int64_t Find(const std::string& column, const std::string& value, std::int64_t from = 1) const;

 private:
  bool valid_ = false;
  std::map<std::string, std::size_t> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// True when the generated pictures lie next to the tool; tests of whole runs skip otherwise.
bool PicturesPresent();

}  // namespace replay_test
