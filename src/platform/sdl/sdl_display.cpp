// The SDL display: the display contract on the window, the presenter chosen for it, pacing to
// 60 Hz and the vsync decision.
#include "sdl/sdl_display.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "sdl/renderer_probe.h"
#include "sdl/sdl_error.h"
#include "sdl/video_driver.h"
#include "sdl/window_icon.h"
#include "sdl/x11_errors.h"
#include "sdl/x11_placement.h"
#include "sdl/x11_probe.h"
#include "soft/display_mode.h"
#include "text/font_match.h"

namespace platform {

namespace {

void SayMatchedFace(const std::string& name, bool bold, bool italic, const MatchedFace& face) {
  std::cerr << "korvel: font \"" << name << "\"" << (bold ? " bold" : "") << (italic ? " italic" : "") << ": "
            << face.file << " (" << face.family << (face.index != 0 ? ", face " + std::to_string(face.index) : "")
            << ")\n";
}

const char* FilterName(ScaleFilter filter) {
  switch (filter) {
    case ScaleFilter::kNearest: return "nearest";
    case ScaleFilter::kSharp: return "nearest to a whole multiple, then linear";
    case ScaleFilter::kLinear: return "linear";
  }
  return "nearest";
}

}  // namespace

SdlDisplay::~SdlDisplay() { Close(); }

SdlDisplay::SdlDisplay(const DisplayOptions& options, const VideoDriverChoice& video,
                       const RunDiagnostics& diagnostics)
    : options_(options),
      video_(video),
      flipLogPath_(diagnostics.flipLog),
      window_(options.displayIndex, options.windowed, [this](const std::string& line) { Say(line); }) {
  window_.SetRepaintNeeded([this] {
    if (surface_) surface_->RepaintAll();
  });
  // Made before any thread of ours starts: fontconfig, loading beside the connection, reads the
  // environment, and a variable set meanwhile could move the table it is reading.
  PrepareEnvironment();
  if (options_.verbose) ReportMatchedFaces(SayMatchedFace);
}

void SdlDisplay::PrepareEnvironment() const {
  NameWindowClass();
  // libX11 would parse the keyboard's compose table (about 10 ms) for input methods the program never
  // uses: characters come from key codes. A table the user names is left alone. Only for X11: under
  // Wayland, xkbcommon reads the same variable and complains about an empty table.
  if (video_.drivers.rfind("x11", 0) == 0) setenv("XCOMPOSEFILE", "/dev/null", 0);
}

void SdlDisplay::Say(const std::string& line) const {
  if (options_.verbose) std::cerr << "korvel: " << line << '\n';
}

std::optional<std::string> SdlDisplay::MonitorProblem() const {
  if (!connected_) return std::nullopt;
  const int count = SDL_GetNumVideoDisplays();
  std::vector<MonitorInfo> monitors;
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(i, &bounds);
    const char* name = SDL_GetDisplayName(i);
    monitors.push_back({name != nullptr ? name : "", bounds.x, bounds.y, bounds.w, bounds.h});
  }
  const int asked = options_.displayIndex;
  if (asked < 0 || asked >= count) return MonitorRefusal(asked, monitors);
  // On an X server with several X screens SDL lists the other screens' monitors too, each screen's
  // from 0,0, over the first screen's; a window would still show on DISPLAY's screen. A monitor
  // that overlaps one listed before it is such a one (monitors of one screen lie side by side).
  if (OnX11() && X11ScreenCount() > 1) {
    const MonitorInfo& m = monitors[static_cast<std::size_t>(asked)];
    for (int i = 0; i < asked; ++i) {
      const MonitorInfo& o = monitors[static_cast<std::size_t>(i)];
      if (m.x < o.x + o.width && o.x < m.x + m.width && m.y < o.y + o.height && o.y < m.y + m.height) {
        return OtherScreenRefusal(asked, monitors);
      }
    }
  }
  return std::nullopt;
}

void SdlDisplay::Connect() {
  if (connected_) return;
  // A full-screen desktop window stays up when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The click that brings the window back into focus is a click like any other (SDL would drop a
  // press that comes right after the focus, as under openbox and xfwm4).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A video driver the user names in SDL_VIDEODRIVER is taken as it is; otherwise only what DISPLAY
  // and WAYLAND_DISPLAY name: SDL would fall back to its off-screen driver and run with nothing shown.
  // Asking only for what is named also keeps the Wayland client library from complaining on standard
  // error where there is no Wayland at all.
  const VideoDriverChoice& choice = video_;
  if (choice.drivers.empty()) throw PlatformError("cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
  // SDL 2.26 crashes inside SDL_Init under a compositor that offers no seat (a headless one, a kiosk).
  if (choice.checkWaylandSeat && ProbeWaylandSeat() == WaylandSeat::kAbsent) {
    throw PlatformError("cannot open display: the Wayland compositor offers no seat (no keyboard or pointer)");
  }
  // Initialising video also sets up SDL's SIGINT and SIGTERM handlers, which turn them into a quit
  // event: that is how a signal reaches the one shutdown path.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::string reason = SdlReason();
    if (!choice.display.empty()) reason += " (DISPLAY=" + choice.display + ")";
    SDL_Quit();
    throw PlatformError("cannot open display: " + reason);
  }
  connected_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  Say(std::string("video driver ") + (driver != nullptr ? driver : "none") + " (" + choice.reason + ")");
  if (OnX11()) {
    // The window surface then uses X11 shared memory, far cheaper than SDL's default of an OpenGL
    // upload hidden behind the surface. (Wayland has no surface of its own: there SDL's default is
    // the only one.)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Motion is never used; ignoring it keeps the queue short while nothing processes messages.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
  SDL_StopTextInput();
  // The flip log gets one line per presentation, and one when the window is given back (for
  // scripts/measure-program.sh). Non-blocking: a FIFO with no reader is not waited for (the open
  // fails and nothing is logged), and a reader that falls behind costs lines, never a frame.
  if (!flipLogPath_.empty()) {
    flipLog_ = open(flipLogPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
  }
}

void SdlDisplay::SetExclusive(bool exclusive) {
  if (!connected_) {
    if (exclusive) throw PlatformError("cannot take the display: not connected");
    return;
  }
  if (exclusive) {
    window_.Take(width_, height_);
  } else if (window_.Exists()) {
    RestoreMode();
  }
}

void SdlDisplay::CreatePresenter() {
  // A renderer the user names in SDL_RENDER_DRIVER is taken as it is (the software one is our own
  // window-surface path, which does its work with less copying).
  const bool userChose = UserChoseRenderer() && !UserChoseSoftwareRenderer();
  std::string why = userChose                 ? "named in SDL_RENDER_DRIVER"
                    : window_.MadeForOpenGl() ? "the first SDL offers"
                                              : "OpenGL on this X server could only be drawn on the CPU";
  WatchX11Window(window_.Handle());
  SDL_Renderer* renderer = nullptr;
  if (window_.MadeForOpenGl()) {
    // A broken OpenGL driver's GLX request fails inside SDL: the error is trapped (Xlib's own handler
    // would end the process), and the window surface takes the renderer's place.
    X11ErrorTrap trap(window_.Handle());
    renderer = SDL_CreateRenderer(window_.Handle(), -1, 0);
    if (const int errors = trap.Errors(); errors > 0) {
      if (renderer != nullptr) SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      why = "the OpenGL renderer's creation failed with " + std::to_string(errors) + " X error" +
            (errors == 1 ? "" : "s");
      Say("fall-back: " + why + ": the window surface in its place");
    }
  }
  WatchX11Window(window_.Handle());
  if (renderer != nullptr && !userChose && OnSoftwareOpenGl(renderer)) {
    why = "OpenGL here is " + OpenGlRendererName(renderer) + ", a rasteriser on the CPU";
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (renderer != nullptr) {
    renderer_ = std::make_unique<RendererPresenter>(renderer, options_.scale);
    const std::string name = renderer_->Name();
    const std::string glName = OpenGlRendererName(renderer);
    Say("renderer " + name + (glName.empty() ? "" : " on " + glName) + " (" + why + ")");
    DecideVsync(name, true);
    return;
  }
  if (UserChoseSoftwareRenderer()) why = "SDL_RENDER_DRIVER names the software renderer";
  // Our own path: the window's surface, scaled into by us, only the damage sent.
  surface_.emplace(window_.Handle(), options_.scale, [this](const std::string& line) { Say(line); });
  Say("presentation: " + surface_->Path() + ", scaled by korvel, damage only (" + why + ")");
  DecideVsync("the window surface", false);
}

bool SdlDisplay::FallBackToRenderer(const std::string& reason) {
  surface_.reset();
  // OpenGL first: SDL makes the window anew for it where it was not made for OpenGL.
  SDL_Renderer* renderer = SDL_CreateRenderer(window_.Handle(), -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window_.Handle(), -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return false;
  WatchX11Window(window_.Handle());  // made anew for OpenGL, at times
  renderer_ = std::make_unique<RendererPresenter>(renderer, options_.scale);
  renderer_->SetMode(width_, height_);
  const std::string glName = OpenGlRendererName(renderer);
  Say("fall-back: " + reason + ": renderer " + renderer_->Name() + (glName.empty() ? "" : " on " + glName) +
      " in its place");
  DecideVsync(renderer_->Name(), true);
  return true;
}

void SdlDisplay::DecideVsync(const std::string& rendererName, bool canWait) {
  SDL_DisplayMode mode{};
  const int monitor = SDL_GetWindowDisplayIndex(window_.Handle());
  const double refresh =
      SDL_GetCurrentDisplayMode(monitor < 0 ? 0 : monitor, &mode) == 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
  vsync_ = platform::DecideVsync(options_.vsync, refresh, canWait);
  if (vsync_.requestVsync && !(renderer_ != nullptr && renderer_->SetVsync(true))) {
    vsync_ = platform::DecideVsync(options_.vsync, refresh, false);
  }
  vsyncProbe_.clear();
  vsyncProbe_.reserve(kVsyncProbeIntervals);
  lastShown_ = 0;
  Say("refresh " + (refresh > 0 ? std::to_string(mode.refresh_rate) + " Hz" : std::string("unknown")) + ", vsync " +
      VsyncSettingName(options_.vsync) + " on " + rendererName + ": " + vsync_.reason);
}

void SdlDisplay::ProbeVsync(std::int64_t shown) {
  if (lastShown_ == 0 || vsyncProbe_.size() >= kVsyncProbeIntervals) return;
  vsyncProbe_.push_back(shown - lastShown_);
  if (vsyncProbe_.size() < kVsyncProbeIntervals) return;
  const VsyncDecision revised = ReviseVsync(vsync_, options_.vsync, vsyncProbe_);
  if (revised == vsync_) return;
  if (!revised.requestVsync && renderer_ != nullptr) renderer_->SetVsync(false);
  vsync_ = revised;
  Say("vsync: " + vsync_.reason);
}

void SdlDisplay::SetMode(int width, int height) {
  if (!window_.Exists()) throw PlatformError("cannot set the display mode: the display is not held");
  if (width <= 0 || height <= 0) throw PlatformError("cannot set the display mode: bad size");
  if (renderer_ == nullptr && !surface_) CreatePresenter();
  width_ = width;
  height_ = height;
  if (surface_) {
    // Nothing is shown until the first frame, which paints the whole window.
    surface_->RepaintAll();
    return;
  }
  renderer_->SetMode(width, height);
}

void SdlDisplay::RestoreMode() {
  // The monitor's mode was never changed: leaving full screen gives the desktop back as it was.
  if (!window_.Exists()) return;
  if (flipLog_ >= 0) LogLine("restore", true);
  window_.Hide();
}

void SdlDisplay::CreatePrimary(int width, int height) { CheckPrimarySurface(width_, height_, width, height); }

void SdlDisplay::AttachBackBuffer() { CheckBackBuffer(width_); }

void SdlDisplay::SayScalePath(int outputWidth, int outputHeight, const Viewport& viewport) {
  saidOutputWidth_ = outputWidth;
  saidOutputHeight_ = outputHeight;
  if (!options_.verbose) return;
  const ViewRect& d = viewport.dest;
  std::string path = FilterName(viewport.filter);
  if (viewport.filter == ScaleFilter::kSharp) path = "nearest to " + std::to_string(viewport.upscale) + "x, then linear";
  Say("output " + std::to_string(outputWidth) + "x" + std::to_string(outputHeight) + ", picture " +
      std::to_string(d.w) + "x" + std::to_string(d.h) + " at " + std::to_string(d.x) + "," + std::to_string(d.y) +
      ", scale " + ScaleModeName(options_.scale) + ": " + path);
}

void SdlDisplay::Present(const PresentedFrame& presented) {
  if (width_ == 0 || (renderer_ == nullptr && !surface_)) throw PlatformError("cannot flip: no display mode is set");
  const Image& frame = presented.Pixels();
  CheckFrameSize(frame, width_, height_);
  // A window that was made to cover its monitor anew is painted in full at its new size.
  if (window_.FollowScreenChange() && surface_) surface_->RepaintAll();
  if (window_.WithinSizeCap()) {
    if (surface_) {
      // A surface gone stale between frames (a resize) is asked for anew once, and painted in full.
      if (!surface_->Present(frame, presented.Damage())) {
        surface_->RepaintAll();
        if (!surface_->Present(frame, presented.Damage())) {
          const std::string why = SDL_GetError();
          if (!FallBackToRenderer("the window surface cannot be made (" + why + ")")) {
            throw PlatformError("cannot flip: " + why + "; and no renderer can be made either: " + SDL_GetError());
          }
        }
      }
      // The size the frame was drawn at, as the presenter found it (SDL's drawable size on Wayland
      // can be that of an earlier configuration).
      const int w = surface_ ? surface_->OutputWidth() : 0;
      const int h = surface_ ? surface_->OutputHeight() : 0;
      if (w > 0 && (w != saidOutputWidth_ || h != saidOutputHeight_)) {
        SayScalePath(w, h, FitViewport(w, h, width_, height_, options_.scale));
      }
    }
    if (!surface_) {
      // A vertical blank that the window system does not really wait for cannot run the frames
      // faster than 80 Hz while it is on probation; a real one is met all the same, the frame being
      // ready.
      const std::int64_t notBefore =
          vsync_.clock == FrameClock::kVsync && lastShown_ != 0 ? lastShown_ + pacer_.Period() * 3 / 4 : 0;
      renderer_->Present(frame, notBefore, [this](int outputWidth, int outputHeight, const Viewport& viewport) {
        if (outputWidth != saidOutputWidth_ || outputHeight != saidOutputHeight_) {
          SayScalePath(outputWidth, outputHeight, viewport);
        }
      });
    }
  }
  if (X11WindowLost() && !lossTold_) {
    // Another client destroyed the window: that ends the run as a close request would.
    lossTold_ = true;
    Say("the window was destroyed by another client: taken as a close request");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  const std::int64_t shown = MonotonicNanoseconds();
  stats_.Record(shown);
  if (flipLog_ >= 0) LogFlip();
  if (vsync_.clock == FrameClock::kVsync) {
    ProbeVsync(shown);
  } else {
    const std::int64_t deadline = pacer_.NextDeadline(shown);
    SleepUntil(deadline);
    const std::int64_t woke = MonotonicNanoseconds();
    pacer_.Woke(woke);
    lastWakeLateness_ = woke - deadline;
  }
  lastShown_ = shown;
  if (pump_ != nullptr) pump_->Pump();
}

void SdlDisplay::LogFlip() {
  // How late the sleep before this frame returned after its deadline, in nanoseconds (-1 for the
  // first frame); then how many rectangles went to the window system (0: none, nothing changed).
  const int sent = surface_ ? surface_->SentRects() : 1;
  LogLine((std::to_string(lastWakeLateness_) + " " + std::to_string(sent)).c_str(), !flipLogged_);
  flipLogged_ = true;
}

void SdlDisplay::LogLine(const char* what, bool now) {
  // Wall-clock time first, to compare with the launching script's clock.
  timespec time{};
  clock_gettime(CLOCK_REALTIME, &time);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%lld.%09ld %s\n", static_cast<long long>(time.tv_sec),
                                   time.tv_nsec, what);
  if (length > 0) flipLines_.append(line, static_cast<std::size_t>(std::min<int>(length, sizeof line - 1)));
  // A write a frame would be a system call a frame, as dear here as the frame's own presentation: the
  // lines go out half a second at a time; the first, the restore and the last at once.
  constexpr int kBatch = 30;
  if (now || ++flipLinesHeld_ >= kBatch) FlushFlipLog();
}

void SdlDisplay::FlushFlipLog() {
  if (!flipLines_.empty() && write(flipLog_, flipLines_.data(), flipLines_.size()) < 0) {
    // A lost batch only shortens the record.
  }
  flipLines_.clear();
  flipLinesHeld_ = 0;
}

void SdlDisplay::OutputSize(int& width, int& height) const {
  width = 0;
  height = 0;
  if (renderer_ != nullptr) {
    if (!renderer_->OutputSize(width, height)) width = height = 0;
  } else if (surface_ && surface_->OutputWidth() > 0) {
    width = surface_->OutputWidth();
    height = surface_->OutputHeight();
  } else if (window_.Exists()) {
    SDL_GetWindowSizeInPixels(window_.Handle(), &width, &height);
  }
}

std::optional<VirtualPoint> SdlDisplay::MapWindowPoint(int windowX, int windowY) const {
  if (!window_.Exists() || width_ == 0) return std::nullopt;
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_.Handle(), &windowWidth, &windowHeight);
  int outputWidth = 0;
  int outputHeight = 0;
  OutputSize(outputWidth, outputHeight);
  if (outputWidth <= 0 || outputHeight <= 0) return std::nullopt;
  return WindowPointToVirtual(windowX, windowY, windowWidth, windowHeight, outputWidth, outputHeight,
                              FitViewport(outputWidth, outputHeight, width_, height_, options_.scale), width_,
                              height_);
}

void SdlDisplay::ToggleFullScreen() {
  if (!window_.Exists()) return;
  if (!window_.ToggleFullScreen(width_, height_)) return;
  if (surface_) surface_->RepaintAll();
}

void SdlDisplay::LeaveForExit() {
  // Freeing the window's shared-memory picture ourselves would make the exit wait for every page of
  // it to be freed (the last detach pays for them: 10 to 15 ms at 4K, after the X server's own
  // detach). At the process's end the kernel only unmaps it, and the X server frees the rest when
  // the connection closes, as it frees the window: nothing of either is on the screen by then.
  if (window_.Exists()) {
    window_.Hide();
    X11WaitForServer(window_.Handle());
  }
  if (flipLog_ >= 0) {
    FlushFlipLog();
    ::close(flipLog_);
  }
  flipLog_ = -1;
}

void SdlDisplay::Close() {
  window_.StopWatching();
  // A window another client destroyed no longer exists on the server: the errors of its destruction
  // are answered here, before SDL puts Xlib's default handler back, which would end the process.
  std::optional<X11ErrorTrap> trap;
  if (X11WindowLost()) trap.emplace(window_.Handle());
  surface_.reset();
  renderer_.reset();
  window_.Destroy();
  trap.reset();
  if (connected_) SDL_Quit();
  connected_ = false;
  width_ = 0;
  height_ = 0;
  if (flipLog_ >= 0) {
    FlushFlipLog();
    ::close(flipLog_);
  }
  flipLog_ = -1;
}

}  // namespace platform
