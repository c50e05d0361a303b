// The desktop harness: Xvfb with a self-chosen display number, window managers and weston, child
// processes, Xlib queries, screenshots, and real input through xdotool.
#include "support/desktop_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The environment of the test itself: XvfbServer hands it on unchanged, ChildProcess builds a
// filtered copy of it.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Folds a raw waitpid status into one number as a shell does: exit code 3 gives 3, an end by
// SIGKILL (9) gives 128 + 9 = 137. A status that is neither gives nullopt.
std::optional<int> DecodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// XvfbServer

XvfbServer::XvfbServer(int width, int height, const std::vector<std::string>& extra) {
  // Xvfb reports its display number through this pipe. It inherits the write end under the same
  // descriptor number, so that number can be passed to it as text.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    failure_ = "pipe failed";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(pipeFds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the read end is closed in the child; the write end has to stay open there for the report.
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The array holds bare pointers into `fd`, `screen` and `extra`, so those strings must stay
  // alive and unchanged until the spawn. With -noreset the server does not reset when its last
  // client leaves, which happens often here: Grab and others connect for one call only.
  std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                                   "-noreset"};
  for (const std::string& word : extra) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own copy of the write end. Otherwise a server that dies early would
  // never show as end of file, and the loop below would run to its deadline.
  close(pipeFds[1]);
  if (spawned != 0) {
    // A failed spawn leaves the pid unspecified; -1 keeps the destructor from signalling some
    // other process.
    pid_ = -1;
    close(pipeFds[0]);
    failure_ = "Xvfb could not be started (is the xvfb package installed?)";
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd pfd{pipeFds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits in slices of 100 ms so that the deadline is looked at even when nothing arrives. The
  // number may come in pieces, hence gathering up to the newline; a read of 0 bytes means the
  // other end was closed.
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
    if (number.find('\n') != std::string::npos) break;
  }
  close(pipeFds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  // `pid_` stays set on this path, so the destructor still stops a server that started but never
  // reported.
  if (number.empty()) {
    failure_ = "Xvfb did not report a display number";
    return;
  }
  // A report of "99\n" becomes ":99". Ok() tests this name, so it is set last, on success alone.
  name_ = ":" + number;
}

// Asks with SIGTERM first, which lets the server remove its lock and socket, and allows 200 x 10
// ms = 2 s for that. After SIGKILL the wait may block, since the end is then certain; either way
// the child is reaped.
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
  // Copies the entries that neither `set` nor `unset` names. The `set` values are appended
  // afterwards, so a variable named in both ends up set, and no name from `set` occurs twice.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item = *entry;
    const std::string name = item.substr(0, item.find('='));
    bool drop = set.count(name) > 0;
    for (const std::string& u : unset) drop = drop || u == name;
    if (!drop) environment.push_back(item);
  }
  for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
  // `envp` points into the strings of `environment`, which must not grow or change from here until
  // the spawn.
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);

  // Counted across all children of this test process, so several of them can share one
  // `outputDir`: child1.err, child2.err and so on. The files are truncated on opening.
  static int serial = 0;
  const std::string stem = outputDir + "/child" + std::to_string(++serial);
  stderrPath_ = stem + ".err";
  const std::string stdoutPath = stem + ".out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input gets end of file at once instead of waiting on the test's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // By convention the program's name is its own first argument. The words are copied because the
  // spawn call wants pointers to non-const characters.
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
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  // Both an ignored signal and a blocked one survive exec, so the dispositions and the mask are
  // each reset. The two attributes take effect only through the flags set below.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  started_ = std::chrono::steady_clock::now();
  // Started(), Signal() and the destructor all take a pid above 0 to mean a real child, so a
  // failure must store -1.
  if (posix_spawnp(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

// Once `status_` is set the child has been reaped and the system may give its pid to another
// process, so nothing is sent then.
ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGKILL);
  int raw = 0;
  waitpid(pid_, &raw, 0);
}

// Polls every 2 ms and checks before looking at the clock, so a timeout of 0 still makes one real
// check. A child can be reaped only once, which is why the result is kept and returned by later
// calls. Nullopt means still running or never started.
std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = DecodeStatus(raw);
      // Keeps an ended process distinct from a running one when the status could not be decoded.
      if (!status_) status_ = -1;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
}

// The check may reap the child and store its status, so this is not const; a later WaitFor() still
// returns that status.
bool ChildProcess::Running() { return pid_ > 0 && !WaitFor(0ms); }

void ChildProcess::Signal(int signal) {
  // The pid is no longer ours once the child is reaped, hence the check on `status_`.
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

// Reads the file afresh on each call, so a running child yields what it has written so far, and a
// file that cannot be opened yields an empty string.
std::string ChildProcess::Stderr() const {
  std::ifstream in(stderrPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts from just before the spawn and goes on counting after the process has ended.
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

// Compares the whole title, case included. A window without a name, or one that is gone, is no
// match. Xlib allocates the name, so it is freed on both outcomes.
bool TitleIs(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  const bool match = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
  if (name != nullptr) XFree(name);
  return match;
}

// Goes depth first and stops at the first match. A window that vanished on the way fails the query
// and counts as not titled.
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

// Looks only at direct children of the root window; FindWindowTitled also looks inside a window
// manager's frames. The loop tests its deadline at the end, so even a zero timeout gets one look.
std::optional<unsigned long> XClient::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  if (display_ == nullptr) return std::nullopt;
  // The handler belongs to the whole process, not to this connection, and stays installed. Xlib's
  // default one would end the test on the first window that vanished.
  XSetErrorHandler(IgnoreXError);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A program may title its window before mapping it, so the title alone does not show that
        // it is on screen.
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
  // Makes the server work through what this connection has already sent before the tree is read;
  // False leaves queued events in place.
  XSync(display_, False);
  return TreeHasTitle(display_, DefaultRootWindow(display_), title);
}

// Returns an all-zero, non-viewable geometry when there is no connection or the window is gone, so
// callers can test `viewable` or the size.
XClient::Geometry XClient::WindowGeometry(unsigned long window) {
  Geometry geometry;
  XWindowAttributes attributes;
  if (display_ == nullptr || XGetWindowAttributes(display_, window, &attributes) == 0) return geometry;
  Window child = 0;
  // The attributes give a position relative to the parent, which under a window manager is the
  // frame. Translating the window's own 0,0 gives the place on screen: a client at 4,24 inside a
  // borderless frame at 100,50 comes out at 104,74.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x, &geometry.y, &child);
  geometry.width = attributes.width;
  geometry.height = attributes.height;
  geometry.viewable = attributes.map_state == IsViewable;
  return geometry;
}

XClient::Geometry XClient::RootGeometry() {
  return display_ == nullptr ? Geometry{} : WindowGeometry(DefaultRootWindow(display_));
}

// Sends synthetic events straight to the window, without the keyboard's real state or focus;
// Xdotool() is the way for real input. Fails for an unknown keysym name and for a keysym that no
// key of the server's mapping produces.
bool XClient::SendKey(unsigned long window, const std::string& keysymName, bool shift) {
  if (display_ == nullptr) return false;
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  if (keysym == NoSymbol) return false;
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
    // Only the event's state says that Shift is held; no Shift key is pressed. An upper-case
    // letter shares its keycode with the lower-case one, so the name "A" without `shift` arrives
    // as a plain a.
    key.state = shift ? ShiftMask : 0;
    XEvent event{};
    event.xkey = key;
    // With propagation on, the event climbs to an ancestor if no client selected it on the window
    // itself. A non-zero result means it was sent, not that a program acted on it.
    if (XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) == 0) {
      return false;
    }
  }
  XSync(display_, False);
  return true;
}

// A request, not a kill: the window's program decides what to do, and true tells only that the
// message went out.
bool XClient::SendCloseRequest(unsigned long window) {
  if (display_ == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask delivers the message to the client that created the window, whatever
  // events it has selected.
  const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
  XSync(display_, False);
  return sent;
}


// ---------------------------------------------------------------------------------------------
// Windows, screenshots and input

std::optional<unsigned long> FindWindowTitled(const std::string& displayName, const std::string& title) {
  // Uses a connection of its own and makes a single pass without waiting, so a caller expecting a
  // window to appear has to repeat the call.
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return std::nullopt;
  XSetErrorHandler(IgnoreXError);
  const auto viewable = [display](Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
  };
  std::optional<unsigned long> found;
  Window root = 0, parent = 0, *frames = nullptr;
  unsigned int count = 0;
  // The server lists children from the bottom of the stack to the top, so among windows with the
  // same title the lowest wins. A top-level window is tested before its children, and nothing
  // deeper than those is searched.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &frames, &count) != 0) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      if (TitleIs(display, frames[i], title) && viewable(frames[i])) {
        found = frames[i];
        break;
      }
      Window r = 0, p = 0, *children = nullptr;
      unsigned int n = 0;
      if (XQueryTree(display, frames[i], &r, &p, &children, &n) == 0) continue;
      for (unsigned int j = 0; j < n && !found; ++j) {
        if (TitleIs(display, children[j], title) && viewable(children[j])) found = children[j];
      }
      if (children != nullptr) XFree(children);
    }
  }
  if (frames != nullptr) XFree(frames);
  XCloseDisplay(display);
  return found;
}

// Keeps the server's stacking order, the lowest window first. An empty result means either no
// viewable window or no connection.
std::vector<XClient::Geometry> TopLevels(const std::string& displayName) {
  std::vector<XClient::Geometry> rects;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return rects;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable) {
        // These windows' parent is the root, so their position is already the one on screen and
        // needs no translation.
        rects.push_back({a.x, a.y, a.width, a.height, true});
      }
    }
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
  return rects;
}

// Any failure to connect or to read the image leaves the shot empty, which its Ok() reports. A
// display name with a screen, such as ":5.1", selects that screen's root window.
Shot Grab(const std::string& displayName) {
  Shot shot;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return shot;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image != nullptr) {
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        // Rows follow one another as At() expects: in a shot 640 wide, the pixel at 3,2 is entry 2
        // * 640 + 3 = 1283. The mask clears the bits above the 24 of colour, so values compare
        // directly with 0xRRGGBB constants.
        shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return shot;
}

bool WritePpm(const Shot& shot, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (const std::uint32_t p : shot.pixels) {
    // Each cast keeps the low eight bits: 0xFFC0A0 is written as the bytes FF, C0, A0, the order
    // the format wants.
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
  // Stream errors stick, so a file that could not be opened also ends up here as false.
  return static_cast<bool>(out);
}

// A missing xdotool, a non-zero exit and a run beyond 10 s all give false; in the last case the
// destructor kills the tool on return.
bool Xdotool(const std::string& displayName, const std::vector<std::string>& args, const std::string& scratch) {
  ChildProcess tool("xdotool", {{"DISPLAY", displayName}}, {}, scratch, args);
  const std::optional<int> status = tool.WaitFor(10s);
  return status && *status == 0;
}

// ---------------------------------------------------------------------------------------------
// Window managers and compositors

namespace {

// Whether a window manager has announced itself on the root window (EWMH's supporting check), or,
// for one without EWMH, has taken the root window's substructure redirection.
bool Managed(const std::string& displayName, bool ewmh) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  bool managed = false;
  if (ewmh) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The call also succeeds when the property is absent or of another type, but then yields no
    // items, so the count has to be checked too.
    managed = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                 &items, &after, &data) == Success &&
              items == 1;
    if (data != nullptr) XFree(data);
  } else {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    // X lets only one client at a time select this redirection on a window, so finding it in the
    // union of all clients' masks shows that a manager holds the root.
    managed = (attributes.all_event_masks & SubstructureRedirectMask) != 0;
  }
  XCloseDisplay(display);
  return managed;
}

// The right and bottom edges lie outside: a rectangle at 0 with width 640 covers x from 0 to 639.
bool Inside(const XClient::Geometry& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

Helper StartWindowManager(const std::string& name, const std::string& displayName, const std::string& scratch) {
  std::string program = name;
  std::vector<std::string> args;
  if (name == "openbox") args = {"--config-file", "/dev/null"};
  if (name == "xfwm4") {
    // xfwm4 reads its settings through xfconf, which it reaches on a session bus: one of its own,
    // ended with it when the X server goes.
    program = "dbus-run-session";
    args = {"--", "xfwm4", "--compositor=off"};
  }
  Helper helper;
  // The removed variables would lead the manager to the Wayland session or message bus of whoever
  // runs the test instead of the private X server.
  auto wm = std::make_unique<ChildProcess>(
      program, std::map<std::string, std::string>{{"DISPLAY", displayName}, {"NO_AT_BRIDGE", "1"}},
      std::vector<std::string>{"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}, scratch, args);
  if (!wm->Started()) {
    helper.missing = true;
    return helper;
  }
  // twm does not speak EWMH, so it is recognised by the redirection instead.
  const bool ewmh = name != "twm";
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  // Ends on whichever comes first: the screen is managed, 15 s have passed, or the process has
  // ended. The checks below find out which.
  while (!Managed(displayName, ewmh) && std::chrono::steady_clock::now() < deadline && wm->Running()) {
    std::this_thread::sleep_for(50ms);
  }
  if (!wm->Running()) {
    helper.failure = name + " ended: " + wm->Stderr();
  } else if (!Managed(displayName, ewmh)) {
    helper.failure = name + " did not take the screen";
  }
  std::this_thread::sleep_for(300ms);
  // The process is handed over even when `failure` is set, so a caller must look at `failure` and
  // not just at `process`. Destroying the Helper ends the process.
  helper.process = std::move(wm);
  return helper;
}

Helper StartWeston(const std::string& backend, const std::string& displayName, const std::string& runtimeDir,
                   const std::string& socket, const std::vector<std::string>& args, const std::string& scratch) {
  namespace fs = std::filesystem;
  fs::create_directories(runtimeDir);
  // Set separately because creation is subject to the umask and leaves the mode of an existing
  // directory as it was.
  chmod(runtimeDir.c_str(), 0700);
  std::map<std::string, std::string> set{{"XDG_RUNTIME_DIR", runtimeDir}};
  std::vector<std::string> unset{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  if (!displayName.empty()) {
    set["DISPLAY"] = displayName;
  } else {
    // For a back-end without X, an inherited DISPLAY must not point weston at the desktop of
    // whoever runs the test.
    unset.emplace_back("DISPLAY");
  }
  // An idle time of 0 turns off blanking, which would otherwise set in during a long test without
  // input.
  std::vector<std::string> all{"--backend=" + backend, "--socket=" + socket, "--idle-time=0"};
  all.insert(all.end(), args.begin(), args.end());
  Helper helper;
  auto weston = std::make_unique<ChildProcess>("weston", set, unset, scratch, all);
  if (!weston->Started()) {
    helper.missing = true;
    return helper;
  }
  // The socket's appearance is the sign that weston is up. A file already there under that name
  // would end the wait at once, so the directory must not hold one.
  const fs::path path = fs::path(runtimeDir) / socket;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline && weston->Running()) {
    std::this_thread::sleep_for(50ms);
  }
  // Covers both an early end and a timeout; as with the window managers, the process is still
  // handed over.
  if (!fs::exists(path)) helper.failure = "weston did not come up: " + weston->Stderr();
  std::this_thread::sleep_for(500ms);  // its shell and outputs
  helper.process = std::move(weston);
  return helper;
}

bool BringThePointerIntoWeston(const std::string& displayName, int width, int height, const std::string& scratch) {
  // After the entry weston follows X's motion events as relative moves; without it (about every
  // other start here) its pointer sits at 0,0 while X's is elsewhere, and every click lands away
  // from where the test aimed.
  const std::vector<XClient::Geometry> windows = TopLevels(displayName);
  // Without a window there is nothing to enter. False also results when all three corners are
  // covered or when xdotool fails.
  if (windows.empty()) return false;
  // Looks for a corner that no window covers. On an 800 x 600 screen with one window of 640 x 480
  // at 0,0, the first try 799,599 is free; the pointer goes there and then to the window's middle,
  // 320,240.
  for (const auto& [x, y] : {std::pair{width - 1, height - 1}, std::pair{width - 1, 0}, std::pair{0, height - 1}}) {
    if (std::any_of(windows.begin(), windows.end(), [&](const XClient::Geometry& r) { return Inside(r, x, y); })) {
      continue;
    }
    const XClient::Geometry& first = windows.front();
    // The order makes the entry happen: the pointer must be outside before it moves in, so the
    // second move runs only if the first succeeded. With --sync each waits until the pointer has
    // really moved.
    return Xdotool(displayName, {"mousemove", "--sync", std::to_string(x), std::to_string(y)}, scratch) &&
           Xdotool(displayName,
                   {"mousemove", "--sync", std::to_string(first.x + first.width / 2),
                    std::to_string(first.y + first.height / 2)},
                   scratch);
  }
  return false;
}
