// What the tests that run the real program on a desktop drive it with: private X servers, window
// managers and compositors, child processes, X window queries, screenshots and real input.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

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

// The first viewable window titled `title`: a top-level one, or the client inside a window
// manager's frame (as a user's tool would find it).
std::optional<unsigned long> FindWindowTitled(const std::string& displayName, const std::string& title);

// The rectangles of an X server's viewable top-level windows.
std::vector<XClient::Geometry> TopLevels(const std::string& displayName);

// A screenshot of an X screen's root window, 0x00RRGGBB per pixel.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool Ok() const { return width > 0; }
};

// Takes the root window of `displayName` (":N" or ":N.S").
Shot Grab(const std::string& displayName);
// Writes a shot as a binary PPM (for a look when a test fails, and for the documentation's pictures).
bool WritePpm(const Shot& shot, const std::string& path);

// Real input: xdotool, run to its end on the given display (its output goes to `scratch`).
bool Xdotool(const std::string& displayName, const std::vector<std::string>& args, const std::string& scratch);

// A window manager or a compositor as started for a test: its process once it runs, or whether the
// program is missing (a test skips plainly then) and else why it did not come up.
struct Helper {
  std::unique_ptr<ChildProcess> process;
  bool missing = false;
  std::string failure;
};

// A window manager on `displayName` ("openbox", "xfwm4", "fluxbox", "twm"), waited for until it
// manages the screen.
Helper StartWindowManager(const std::string& name, const std::string& displayName, const std::string& scratch);

// weston with `backend` ("x11-backend.so" inside the X server `displayName`, "headless-backend.so"
// with no X server: an empty name) on the socket `socket` in the runtime directory `runtimeDir`
// (made here, mode 0700), waited for until it accepts clients. `args` go to weston as they are.
Helper StartWeston(const std::string& backend, const std::string& displayName, const std::string& runtimeDir,
                   const std::string& socket, const std::vector<std::string>& args, const std::string& scratch);

// weston's X11 back-end takes the pointer's position only when the pointer enters one of its
// windows, and a window mapped under the pointer may miss that entry: moves the X pointer to a spot
// of the screen (width x height) outside weston's windows and back in; whether it could.
bool BringThePointerIntoWeston(const std::string& displayName, int width, int height, const std::string& scratch);

// The support library's temporary directory.
using korvel_test::TempDir;
