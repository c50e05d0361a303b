// What the exit tests drive the real program with: a private Xvfb, child processes and X window queries.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A private X server on a display number that the server picks itself; stopped on destruction.
class XvfbServer {
 public:
  // Starts `Xvfb -displayfd` with one screen of width x height x 24 and any `extra` arguments (more
  // screens, extensions); Ok() tells whether it came up.
  XvfbServer(int width, int height, const std::vector<std::string>& extra = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Ok() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }  // ":N"
  const std::string& Failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string failure_;
};

// A child process with its standard output and error in files; killed on destruction if still running.
class ChildProcess {
 public:
  // Runs `program` with `args`, the test's environment minus the variables named in `unset`, plus
  // `set`. Output goes to files in `outputDir`.
  ChildProcess(const std::string& program, const std::map<std::string, std::string>& set,
               const std::vector<std::string>& unset, const std::string& outputDir,
               const std::vector<std::string>& args = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status once it has ended within `timeout` (128 + signal number when a signal ended it).
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);
  bool Running();
  void Signal(int signal);
  std::string Stderr() const;
  // Time since the process was started.
  std::chrono::milliseconds Age() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string stderrPath_;
  std::chrono::steady_clock::time_point started_;
};

// One connection to an X server, for finding the program's window and acting on it as a user or a
// window manager would.
class XClient {
 public:
  explicit XClient(const std::string& displayName);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Ok() const { return display_ != nullptr; }

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
  };
  // The first top-level window titled `title`, waiting up to `timeout` for it to be shown.
  std::optional<unsigned long> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  // Whether any window in the whole tree is titled `title`.
  bool AnyWindowTitled(const std::string& title);
  Geometry WindowGeometry(unsigned long window);
  Geometry RootGeometry();
  // Presses and releases the key named by an X keysym name ("space", "Escape", "Return", "a", ...).
  bool SendKey(unsigned long window, const std::string& keysymName, bool shift = false);
  // What a window manager sends when the user closes a window: WM_PROTOCOLS / WM_DELETE_WINDOW.
  bool SendCloseRequest(unsigned long window);

 private:
  struct _XDisplay* display_ = nullptr;
};

// A fresh directory under the system's temporary directory; removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
