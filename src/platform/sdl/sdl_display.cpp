// The SDL display: a window covering the monitor, the virtual screen scaled into it, paced to 60 Hz.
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
#include "sdl/sdl_platform.h"
#include "sdl/video_driver.h"
#include "sdl/x11_placement.h"
#include "sdl/window_icon.h"
#include "sdl/x11_probe.h"
#include "text/font_match.h"

namespace platform {

namespace {

// No side of the presentation surface is ever asked for larger than this, whatever another client
// makes of the window: a 23,000 x 23,000 surface would take 2 GB, and past that SDL's size
// arithmetic overflows.
constexpr int kLargestSide = 8192;

std::string SdlReason() {
  const char* reason = SDL_GetError();
  return reason != nullptr && *reason != '\0' ? reason : "unknown SDL error";
}

[[noreturn]] void Raise(const std::string& what) { throw PlatformError(what + ": " + SdlReason()); }

void DestroyTexture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

// The monitor's whole area, in window coordinates.
SDL_Rect DisplayBounds(int displayIndex) {
  SDL_Rect bounds{0, 0, 640, 480};
  if (SDL_GetDisplayBounds(displayIndex < 0 ? 0 : displayIndex, &bounds) != 0) bounds = SDL_Rect{0, 0, 640, 480};
  return bounds;
}

// The largest window the presentation draws into: the box around every monitor, at most
// kLargestSide a side.
SDL_Rect SizeCap() {
  int right = 0;
  int bottom = 0;
  int left = 0;
  int top = 0;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    left = std::min(left, bounds.x);
    top = std::min(top, bounds.y);
    right = std::max(right, bounds.x + bounds.w);
    bottom = std::max(bottom, bounds.y + bounds.h);
  }
  const int width = right - left > 0 ? right - left : kLargestSide;
  const int height = bottom - top > 0 ? bottom - top : kLargestSide;
  return SDL_Rect{0, 0, std::min(width, kLargestSide), std::min(height, kLargestSide)};
}

// Waits up to a second for the shown window to take the keyboard focus: the manager has then
// mapped it where it asked to be.
void WaitForFocus(SDL_Window* window) {
  const Uint64 deadline = SDL_GetTicks64() + 1000;
  while ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0 && SDL_GetTicks64() < deadline) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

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

SdlDisplay::SdlDisplay(const SdlDisplayOptions& options) : options_(options) {
  // Made before any thread of ours starts: fontconfig, loading beside the connection, reads the
  // environment, and a variable set meanwhile could move the table it is reading.
  PrepareEnvironment();
  if (options_.verbose) ReportMatchedFaces(SayMatchedFace);
}

void SdlDisplay::PrepareEnvironment() {
  NameWindowClass();
  // libX11 would parse the keyboard's compose table (about 10 ms) for input methods the program never
  // uses: characters come from key codes. A table the user names is left alone. Only for X11: under
  // Wayland, xkbcommon reads the same variable and complains about an empty table.
  const char* named = std::getenv("SDL_VIDEODRIVER");
  const std::string drivers =
      named != nullptr && *named != '\0' ? named : ChooseVideoDriver(CurrentVideoEnvironment()).drivers;
  if (drivers.rfind("x11", 0) == 0) setenv("XCOMPOSEFILE", "/dev/null", 0);
}

void SdlDisplay::Say(const std::string& line) const {
  if (options_.verbose) std::cerr << "korvel: " << line << '\n';
}

int SdlDisplay::MonitorIndex() const {
  return options_.displayIndex >= 0 && options_.displayIndex < SDL_GetNumVideoDisplays() ? options_.displayIndex : 0;
}

std::optional<std::string> SdlDisplay::MonitorProblem() const {
  if (!connected_) return std::nullopt;
  const int count = SDL_GetNumVideoDisplays();
  if (options_.displayIndex >= 0 && options_.displayIndex < count) return std::nullopt;
  std::vector<MonitorInfo> monitors;
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(i, &bounds);
    const char* name = SDL_GetDisplayName(i);
    monitors.push_back({name != nullptr ? name : "", bounds.x, bounds.y, bounds.w, bounds.h});
  }
  return MonitorRefusal(options_.displayIndex, monitors);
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
  const VideoDriverChoice choice = ChooseVideoDriver(CurrentVideoEnvironment());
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
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
      reason += std::string(" (DISPLAY=") + display + ")";
    }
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
  // KORVEL_FLIP_LOG names a file that gets one line per presentation, and one when the window is
  // given back (for scripts/measure-program.sh).
  if (const char* log = std::getenv("KORVEL_FLIP_LOG"); log != nullptr && *log != '\0') {
    flipLog_ = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
}

int SdlDisplay::WatchWindowEvents(void* display, SDL_Event* event) {
  auto* self = static_cast<SdlDisplay*>(display);
  if (event->type != SDL_WINDOWEVENT || !self->surface_) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      self->surface_->RepaintAll();
      break;
    default:
      break;
  }
  return 0;
}

void SdlDisplay::CreateWindow() {
  const bool onX11 = OnX11();
  // Made ready for OpenGL where OpenGL may be drawn by a graphics card: an OpenGL renderer would
  // otherwise destroy and re-create the window, which then flickers and is, to the window system,
  // another window. Elsewhere the window is a plain one, so that no OpenGL library is ever loaded.
  tryOpenGl_ = ShouldTryOpenGl(onX11);
  // Made hidden at its windowed size: a window manager's full-screen resize then really changes
  // it, so SDL's wait for that change ends at once (at the monitor's size already, SDL waits its
  // full 100 ms, on entry and on exit, for a change that never comes).
  const int monitor = MonitorIndex();
  const SDL_Rect size = WindowedSize(monitor, !options_.windowed);
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options_.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(monitor));
  window_ = nullptr;
  if (tryOpenGl_) window_ = SDL_CreateWindow("Korvel", centred, centred, size.w, size.h, flags | SDL_WINDOW_OPENGL);
  if (window_ == nullptr) window_ = SDL_CreateWindow("Korvel", centred, centred, size.w, size.h, flags);
  if (window_ == nullptr) Raise("cannot create the window");
  SetWindowIcon(window_);
  SDL_AddEventWatch(&SdlDisplay::WatchWindowEvents, this);
  // Wayland compositors always manage their windows; on X11 the server is asked.
  const WindowManager manager = onX11 ? X11WindowManager(window_) : WindowManager::kRunning;
  managed_ = manager != WindowManager::kNone;
  Say(std::string("window manager: ") +
      (manager == WindowManager::kNone      ? "none (the window's own geometry covers the monitor)"
       : manager == WindowManager::kRunning ? "running (it grants full screen)"
                                            : "unknown (asked for full screen)"));
  // With more than one monitor, the window is shown on its monitor first and made full screen once
  // the manager has it there: a manager may put a window that comes up full screen on a monitor of
  // its own choice (weston's Xwayland manager, at times, on the one with the pointer).
  const bool showFirst = onX11 && managed_ && !options_.windowed && SDL_GetNumVideoDisplays() > 1;
  fullScreen_ = false;
  if (!options_.windowed && !showFirst) EnterFullScreen();
  SDL_ShowWindow(window_);
  if (showFirst) {
    WaitForFocus(window_);
    EnterFullScreen();
  }
  if (fullScreen_) CoverMonitorOverAnyFrame();
}

void SdlDisplay::CoverMonitorOverAnyFrame() {
  // A manager without EWMH full screen (twm) still frames the window: its title bar would push the
  // bottom of the picture, help line included, off the monitor. The frame goes above the edge instead.
  if (managed_ || !OnX11() || !X11WindowManagerRedirects(window_)) return;
  const int monitor = SDL_GetWindowDisplayIndex(window_);
  const SDL_Rect bounds = DisplayBounds(monitor < 0 ? MonitorIndex() : monitor);
  const bool placed = X11PlaceWindowAt(window_, bounds.x, bounds.y);
  Say(std::string("a window manager without EWMH frames the window: ") +
      (placed ? "moved so that the window covers the monitor" : "it could not be moved over the monitor"));
}

SDL_Rect SdlDisplay::WindowedSize(int monitor, bool unlikeTheMonitor) const {
  // Twice the virtual screen where the monitor has room for it, else its own size.
  const int base = width_ > 0 ? width_ : 640;
  const int baseHeight = height_ > 0 ? height_ : 480;
  SDL_Rect usable = DisplayBounds(monitor);
  const SDL_Rect bounds = usable;
  SDL_GetDisplayUsableBounds(monitor, &usable);
  const int scale = usable.w >= 2 * base && usable.h >= 2 * baseHeight ? 2 : 1;
  SDL_Rect size{0, 0, base * scale, baseHeight * scale};
  // A window about to be made full screen must differ from the monitor, or the change never comes.
  if (unlikeTheMonitor && size.w >= bounds.w && size.h >= bounds.h) {
    size.w = std::max(1, bounds.w * 3 / 4);
    size.h = std::max(1, bounds.h * 3 / 4);
  }
  return size;
}

void SdlDisplay::EnterFullScreen() {
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowResizable(window_, SDL_FALSE);
  if (managed_) {
    // The manager's to grant: it resizes the window to the monitor and keeps panels off it.
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) Raise("cannot enter full screen");
  } else {
    // With no manager, only the window's own geometry makes it cover the monitor, and nothing would
    // answer SDL's full-screen request: SDL would wait for it in vain.
    const int monitor = SDL_GetWindowDisplayIndex(window_);
    const SDL_Rect bounds = DisplayBounds(monitor < 0 ? MonitorIndex() : monitor);
    // The size first: the X server reports each request's result in turn, and a report of the old
    // size after a move would make SDL drop the window surface just made and make it anew.
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0) CoverMonitorOverAnyFrame();
  }
  fullScreen_ = true;
}

void SdlDisplay::SetExclusive(bool exclusive) {
  if (!connected_) {
    if (exclusive) throw PlatformError("cannot take the display: not connected");
    return;
  }
  if (exclusive) {
    if (window_ == nullptr) {
      CreateWindow();
    } else {
      if (!fullScreen_ && !options_.windowed) EnterFullScreen();
      SDL_ShowWindow(window_);
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_RaiseWindow(window_);
  } else if (window_ != nullptr) {
    RestoreMode();
  }
}

void SdlDisplay::CreateRenderer() {
  // A renderer the user names in SDL_RENDER_DRIVER is taken as it is (the software one is our own
  // window-surface path, which does its work with less copying).
  const bool userChose = UserChoseRenderer() && !UserChoseSoftwareRenderer();
  std::string why = userChose   ? "named in SDL_RENDER_DRIVER"
                    : tryOpenGl_ ? "the first SDL offers"
                                 : "OpenGL on this X server could only be drawn on the CPU";
  renderer_ = tryOpenGl_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
  if (renderer_ != nullptr && !userChose && OnSoftwareOpenGl(renderer_)) {
    why = "OpenGL here is " + OpenGlRendererName(renderer_) + ", a rasteriser on the CPU";
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ != nullptr) {
    SDL_RendererInfo info;
    const std::string name = SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
    const std::string glName = OpenGlRendererName(renderer_);
    Say("renderer " + name + (glName.empty() ? "" : " on " + glName) + " (" + why + ")");
    DecideVsync(name, true);
    return;
  }
  if (UserChoseSoftwareRenderer()) why = "SDL_RENDER_DRIVER names the software renderer";
  // Our own path: the window's surface, scaled into by us, only the damage sent.
  surface_.emplace(window_, options_.scale);
  Say("presentation: " + surface_->Path() + ", scaled by korvel, damage only (" + why + ")");
  DecideVsync("the window surface", false);
}

void SdlDisplay::DecideVsync(const std::string& rendererName, bool canWait) {
  SDL_DisplayMode mode{};
  const int monitor = SDL_GetWindowDisplayIndex(window_);
  const double refresh =
      SDL_GetCurrentDisplayMode(monitor < 0 ? 0 : monitor, &mode) == 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
  vsync_ = platform::DecideVsync(options_.vsync, refresh, canWait);
  if (vsync_.requestVsync && SDL_RenderSetVSync(renderer_, 1) != 0) {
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
  if (!revised.requestVsync) SDL_RenderSetVSync(renderer_, 0);
  vsync_ = revised;
  Say("vsync: " + vsync_.reason);
}

void SdlDisplay::SetMode(int width, int height) {
  if (window_ == nullptr) throw PlatformError("cannot set the display mode: the display is not held");
  if (width <= 0 || height <= 0) throw PlatformError("cannot set the display mode: bad size");
  if (renderer_ == nullptr && !surface_) CreateRenderer();
  width_ = width;
  height_ = height;
  if (surface_) {
    // Nothing is shown until the first frame, which paints the whole window.
    surface_->RepaintAll();
    return;
  }
  DestroyTexture(upscaled_);
  upscale_ = 0;
  DestroyTexture(screen_);
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (screen_ == nullptr) Raise("cannot create the screen texture");
}

void SdlDisplay::RestoreMode() {
  // The monitor's mode was never changed: leaving full screen gives the desktop back as it was.
  if (window_ == nullptr) return;
  if (flipLog_ >= 0) LogLine("restore");
  SDL_HideWindow(window_);
  if (managed_) SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
}

void SdlDisplay::CreatePrimary(int width, int height) {
  if (width_ == 0) throw PlatformError("cannot create the primary surface: no display mode is set");
  if (width != width_ || height != height_) {
    throw PlatformError("cannot create the primary surface: " + std::to_string(width) + " x " +
                        std::to_string(height) + " differs from the display mode");
  }
}

void SdlDisplay::AttachBackBuffer() {
  // Each presentation takes the frame's pixels as they are; nothing else is needed.
  if (width_ == 0) throw PlatformError("cannot attach the back buffer: no primary surface");
}

bool SdlDisplay::EnsureUpscaleTarget(int upscale) {
  if (upscaled_ != nullptr && upscale_ == upscale) return true;
  DestroyTexture(upscaled_);
  upscale_ = 0;
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return false;
  upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width_ * upscale,
                                height_ * upscale);
  if (upscaled_ == nullptr) return false;
  SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
  upscale_ = upscale;
  return true;
}

void SdlDisplay::DrawWithRenderer(const Image& frame) {
  if (SDL_UpdateTexture(screen_, nullptr, frame.pixels.data(), width_ * 4) != 0) Raise("cannot flip");
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) Raise("cannot flip");
  const Viewport viewport = FitViewport(outputWidth, outputHeight, width_, height_, options_.scale);
  if (outputWidth != saidOutputWidth_ || outputHeight != saidOutputHeight_) {
    SayScalePath(outputWidth, outputHeight, viewport);
  }
  const SDL_Rect dest{viewport.dest.x, viewport.dest.y, viewport.dest.w, viewport.dest.h};
  SDL_Texture* source = screen_;
  ScaleFilter filter = viewport.filter;
  if (filter == ScaleFilter::kSharp && !EnsureUpscaleTarget(viewport.upscale)) filter = ScaleFilter::kNearest;
  switch (filter) {
    case ScaleFilter::kNearest:
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
      break;
    case ScaleFilter::kSharp:
      // Sharp but even: nearest up to the whole multiple, then the only linear step, a reduction.
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
      SDL_SetRenderTarget(renderer_, upscaled_);
      SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = upscaled_;
      break;
    case ScaleFilter::kLinear:
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeLinear);
      break;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  // A vertical blank that the window system does not really wait for cannot run the frames faster
  // than 80 Hz while it is on probation; a real one is met all the same, the frame being ready.
  if (vsync_.clock == FrameClock::kVsync && lastShown_ != 0) SleepUntil(lastShown_ + pacer_.Period() * 3 / 4);
  SDL_RenderPresent(renderer_);
}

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

bool SdlDisplay::WithinSizeCap() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const SDL_Rect cap = SizeCap();
  if (width <= cap.w && height <= cap.h) return true;
  // Another client made the window larger than any monitor: take it back to the cap before a
  // surface of that size is ever asked for. Should it stay too large (a window manager insisting),
  // frames are skipped rather than drawn into a surface of gigabytes.
  SDL_SetWindowSize(window_, std::min(width, cap.w), std::min(height, cap.h));
  SDL_GetWindowSize(window_, &width, &height);
  return width <= cap.w && height <= cap.h;
}

void SdlDisplay::Present(const PresentedFrame& presented) {
  if (width_ == 0 || (renderer_ == nullptr && !surface_)) throw PlatformError("cannot flip: no display mode is set");
  const Image& frame = presented.Pixels();
  if (frame.width != width_ || frame.height != height_ ||
      frame.pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw PlatformError("cannot flip: the frame's size differs from the display mode");
  }
  if (WithinSizeCap()) {
    if (surface_) {
      if (surface_->OutputWidth() != saidOutputWidth_ || surface_->OutputHeight() != saidOutputHeight_) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        SayScalePath(w, h, FitViewport(w, h, width_, height_, options_.scale));
      }
      // A surface gone stale between frames (a resize) is asked for anew once, and painted in full.
      if (!surface_->Present(frame, presented.Damage())) {
        surface_->RepaintAll();
        if (!surface_->Present(frame, presented.Damage())) Raise("cannot flip");
      }
    } else {
      DrawWithRenderer(frame);
    }
  }
  const std::int64_t shown = MonotonicNanoseconds();
  stats_.Record(shown);
  if (flipLog_ >= 0) LogFlip();
  if (vsync_.clock == FrameClock::kVsync) {
    ProbeVsync(shown);
  } else {
    const std::int64_t deadline = pacer_.NextDeadline(shown);
    SleepUntil(deadline);
    lastWakeLateness_ = MonotonicNanoseconds() - deadline;
  }
  lastShown_ = shown;
  if (pump_ != nullptr) pump_->Pump();
}

void SdlDisplay::LogFlip() {
  // How late the sleep before this frame returned after its deadline, in nanoseconds (-1 for the
  // first frame).
  LogLine(std::to_string(lastWakeLateness_).c_str());
}

void SdlDisplay::LogLine(const char* what) {
  // Wall-clock time first, to compare with the launching script's clock.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%lld.%09ld %s\n", static_cast<long long>(now.tv_sec),
                                   now.tv_nsec, what);
  if (length > 0 && write(flipLog_, line, static_cast<std::size_t>(std::min<int>(length, sizeof line - 1))) < 0) {
    // A lost line only shortens the record.
  }
}

void SdlDisplay::OutputSize(int& width, int& height) const {
  width = 0;
  height = 0;
  if (renderer_ != nullptr) {
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = height = 0;
  } else if (surface_ && surface_->OutputWidth() > 0) {
    width = surface_->OutputWidth();
    height = surface_->OutputHeight();
  } else if (window_ != nullptr) {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  }
}

std::optional<VirtualPoint> SdlDisplay::MapWindowPoint(int windowX, int windowY) const {
  if (window_ == nullptr || width_ == 0) return std::nullopt;
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  int outputWidth = 0;
  int outputHeight = 0;
  OutputSize(outputWidth, outputHeight);
  if (outputWidth <= 0 || outputHeight <= 0) return std::nullopt;
  return WindowPointToVirtual(windowX, windowY, windowWidth, windowHeight, outputWidth, outputHeight,
                              FitViewport(outputWidth, outputHeight, width_, height_, options_.scale), width_,
                              height_);
}

void SdlDisplay::ApplyWindowedSize() {
  // Twice the virtual screen where the monitor has room for it, else its own size; centred.
  const int displayIndex = SDL_GetWindowDisplayIndex(window_);
  const int monitor = displayIndex < 0 ? MonitorIndex() : displayIndex;
  const SDL_Rect size = WindowedSize(monitor, false);
  SDL_SetWindowSize(window_, size.w, size.h);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(monitor), SDL_WINDOWPOS_CENTERED_DISPLAY(monitor));
}

void SdlDisplay::ToggleFullScreen() {
  if (window_ == nullptr) return;
  if (fullScreen_) {
    if (managed_ && SDL_SetWindowFullscreen(window_, 0) != 0) return;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowResizable(window_, SDL_TRUE);
    ApplyWindowedSize();
    fullScreen_ = false;
  } else {
    try {
      EnterFullScreen();
    } catch (const PlatformError&) {
      // Stays a window: a failed switch is no reason to end the run.
    }
  }
  if (surface_) surface_->RepaintAll();
}

void SdlDisplay::Close() {
  if (window_ != nullptr) SDL_DelEventWatch(&SdlDisplay::WatchWindowEvents, this);
  surface_.reset();
  DestroyTexture(upscaled_);
  DestroyTexture(screen_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (connected_) SDL_Quit();
  connected_ = false;
  width_ = 0;
  height_ = 0;
  if (flipLog_ >= 0) ::close(flipLog_);
  flipLog_ = -1;
}

}  // namespace platform
