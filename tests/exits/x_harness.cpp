// The exit tests' harness: Xvfb with a self-chosen display number, child processes, Xlib queries.
#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts an X server and the program under test as child processes, and looks at and acts on
// windows through Xlib. An XvfbServer must come up first, because its name is what an XClient
// connects to and what a child needs to find the display. Each process object holds a pid that
// stays -1 when the spawn fails, and its destructor ends and reaps whatever still runs. Failures
// come back as empty names, empty optionals, false or zero geometry, not as exceptions, so callers
// check them before going on.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Folds a raw waitpid status into one number the way a shell does: exit(1) gives 1, death by
// SIGTERM (15) gives 128 + 15 = 143. Anything that is neither an exit nor a death by signal gives
// nullopt.
std::optional<int> DecodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// XvfbServer

XvfbServer::XvfbServer(int width, int height, const std::vector<std::string>& extra) {
  // The server reports its display number through this pipe: it inherits the write end, whose
  // descriptor number is passed after -displayfd, and the constructor reads the other end.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    failure_ = "pipe failed";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(pipeFds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The array holds bare pointers into fd, screen and the caller's extra strings, so these must
  // stay alive and unchanged until the spawn call returns.
  std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                                   "-noreset"};
  for (const std::string& word : extra) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own copy of the write end. Otherwise the read below would never see
  // end of file if the server died before writing its number.
  close(pipeFds[1]);
  if (spawned != 0) {
    // Keeps the destructor from signalling or waiting for a process that never existed.
    pid_ = -1;
    close(pipeFds[0]);
    failure_ = "Xvfb could not be started (is the xvfb package installed?)";
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd pfd{pipeFds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Waits in slices of 100 ms so that the deadline is checked again even when the server stays
    // silent; an interrupted poll just goes round once more.
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
    // The number may arrive in pieces, and only the newline shows that it is complete: "1"
    // followed by "2\n" is display 12, not display 1.
    if (number.find('\n') != std::string::npos) break;
  }
  close(pipeFds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  // pid_ stays set here, so the destructor still stops a server that started but reported nothing.
  if (number.empty()) {
    failure_ = "Xvfb did not report a display number";
    return;
  }
  name_ = ":" + number;
}

// Asks politely first and polls for up to 200 x 10 ms, about 2 s. Only then does it use SIGKILL,
// after which the blocking wait can't hang on a server that ignores SIGTERM.
XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int raw = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, &raw, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &raw, 0);
}

// ---------------------------------------------------------------------------------------------
// ChildProcess

ChildProcess::ChildProcess(const std::string& program, const std::map<std::string, std::string>& set,
                           const std::vector<std::string>& unset, const std::string& outputDir,
                           const std::vector<std::string>& args) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item = *entry;
    const std::string name = item.substr(0, item.find('='));
    // A variable in set is dropped from the inherited list as well, so the child gets one entry
    // for it and not two with different values.
    bool drop = set.count(name) > 0;
    for (const std::string& u : unset) drop = drop || u == name;
    if (!drop) environment.push_back(item);
  }
  for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
  // Pointers are taken only once environment is complete, since a later push_back could move the
  // strings and leave them dangling. The same holds for words and argv below.
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);

  // Shared by all children of this test process, so several runs with one outputDir write to
  // child1.err, child2.err and so on without overwriting each other.
  static int serial = 0;
  const std::string stem = outputDir + "/child" + std::to_string(++serial);
  stderrPath_ = stem + ".err";
  const std::string stdoutPath = stem + ".out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A test started from a background job may ignore SIGINT; the program must see it as a user would.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  // A blocked signal mask is inherited across the spawn too. With an empty mask, a SIGTERM sent by
  // Signal() reaches the child at once and doesn't stay pending.
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  // The default set and the mask above take effect only when their flags are set here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  started_ = std::chrono::steady_clock::now();
  if (posix_spawnp(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

// A set status_ means the child was already reaped, and its pid may since belong to another
// process, so nothing is killed then.
ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGKILL);
  int raw = 0;
  waitpid(pid_, &raw, 0);
}

// Polls every 2 ms until the child ends or the time is up. The first success reaps the child and
// is kept in status_, because waitpid can report an end only once; later calls return the kept
// value. A child that never started gives nullopt immediately.
std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = DecodeStatus(raw);
      if (!status_) status_ = -1;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
}

// A zero timeout makes WaitFor look exactly once. If the child has ended, this call also reaps it
// and stores its status for a later WaitFor.
bool ChildProcess::Running() { return pid_ > 0 && !WaitFor(0ms); }

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

// Reads the file afresh on each call, so during a run it returns what has been written so far.
std::string ChildProcess::Stderr() const {
  std::ifstream in(stderrPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::chrono::milliseconds ChildProcess::Age() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
}

// ---------------------------------------------------------------------------------------------
// XClient

XClient::XClient(const std::string& displayName) { display_ = XOpenDisplay(displayName.c_str()); }

XClient::~XClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

namespace {

// A window without a name counts as no match, and the name Xlib allocates is freed on either
// outcome.
bool TitleIs(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  const bool match = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
  if (name != nullptr) XFree(name);
  return match;
}

// Searches depth first and stops at the first match. A window that vanished before XQueryTree
// counts as having no match below it.
bool TreeHasTitle(Display* display, Window window, const std::string& title) {
  if (TitleIs(display, window, title)) return true;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) found = TreeHasTitle(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

// Windows may vanish between listing and asking: such errors are expected, not fatal.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<unsigned long> XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  if (display_ == nullptr) return std::nullopt;
  // Xlib's default handler would end the whole test process on an error. The handler is
  // process-wide and stays installed after this call.
  XSetErrorHandler(IgnoreXError);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The body runs before the deadline is tested, so even a zero timeout gets one look. Only direct
  // children of the root are considered, unlike the full search in AnyWindowTitled.
  do {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A title alone isn't enough: the window may be created and named before it is mapped, and
        // it counts as shown only when viewable.
        if (TitleIs(display_, children[i], title) && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool XClient::AnyWindowTitled(const std::string& title) {
  if (display_ == nullptr) return false;
  XSetErrorHandler(IgnoreXError);
  XSync(display_, False);
  return TreeHasTitle(display_, DefaultRootWindow(display_), title);
}

XClient::Geometry XClient::WindowGeometry(unsigned long window) {
  Geometry geometry;
  XWindowAttributes attributes;
  if (display_ == nullptr || XGetWindowAttributes(display_, window, &attributes) == 0) return geometry;
  Window child = 0;
  // The x and y in the attributes are relative to the parent window, so the window's origin is
  // translated into root coordinates instead.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x, &geometry.y, &child);
  geometry.width = attributes.width;
  geometry.height = attributes.height;
  geometry.viewable = attributes.map_state == IsViewable;
  return geometry;
}

XClient::Geometry XClient::RootGeometry() {
  return display_ == nullptr ? Geometry{} : WindowGeometry(DefaultRootWindow(display_));
}

bool XClient::SendKey(unsigned long window, const std::string& keysymName, bool shift) {
  if (display_ == nullptr) return false;
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  if (keysym == NoSymbol) return false;
  // Events carry keycodes, not keysyms, so a key missing from the server's keyboard map can't be
  // sent and gives false.
  const KeyCode keycode = XKeysymToKeycode(display_, keysym);
  if (keycode == 0) return false;
  for (const int type : {KeyPress, KeyRelease}) {
    XKeyEvent key{};
    key.type = type;
    key.display = display_;
    key.window = window;
    key.root = DefaultRootWindow(display_);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = keycode;
    // Shift is only a state bit on the event; no separate press of a Shift key is sent.
    key.state = shift ? ShiftMask : 0;
    XEvent event{};
    event.xkey = key;
    if (XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) == 0) {
      return false;
    }
  }
  // Pushes the buffered events out and returns once the server has processed them, so a caller can
  // time the program's reaction from here.
  XSync(display_, False);
  return true;
}

bool XClient::SendCloseRequest(unsigned long window) {
  if (display_ == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // Xlib takes format 32 data as an array of longs, whatever the size of long, hence the cast of
  // the atom.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
  XSync(display_, False);
  return sent;
}

// ---------------------------------------------------------------------------------------------
// TempDir

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvel-exits-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. On failure path_
  // stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // The overload with an error code doesn't report a failed removal by throwing, which would end
  // the process from inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
