// The SDL display: a borderless full-screen window showing the virtual screen scaled, paced to 60 Hz.
#include <SDL.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/error.h"
#include "text/font_match.h"
#include "sdl/sdl_platform.h"
#include "sdl/video_driver.h"
#include "sdl/window_icon.h"

namespace platform {

namespace {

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

// What the renderer's OpenGL calls its renderer ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty when the
// renderer is no OpenGL one.
std::string OpenGlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return "";
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  return name == nullptr ? "" : reinterpret_cast<const char*>(name);
}

// Whether the renderer's OpenGL is a rasteriser on the CPU (llvmpipe, softpipe): then SDL's own
// software renderer, drawing into X11 shared memory, costs a fraction of the CPU time and keeps
// the 60 Hz far better on a busy machine (measured on Xvfb: about 19 % against 67 % of a core).
bool OnSoftwareOpenGl(SDL_Renderer* renderer) {
  std::string lower = OpenGlRendererName(renderer);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("llvmpipe") != std::string::npos || lower.find("softpipe") != std::string::npos ||
         lower.find("software rasterizer") != std::string::npos;
}

// Whether OpenGL on the X display named by DISPLAY can run on anything but the CPU. Mesa draws on a
// graphics card only through the server's DRI3 or DRI2 extension, NVIDIA's driver only through its
// NV-GLX extension; without any of them (Xvfb, a bare frame-buffer server) an OpenGL renderer would
// be llvmpipe, found out only after loading Mesa and LLVM (about 60 MB and 100 ms) to be dropped
// again. Asked of the server itself on a short XCB connection of our own (one round trip), through
// the libxcb that SDL's X11 driver has loaded already. Anything that cannot be found out counts as
// "maybe": then OpenGL is tried and its renderer's name decides, as on a machine with a card.
bool X11MayAccelerateOpenGl() {
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (xcb == nullptr) xcb = dlopen("libxcb.so.1", RTLD_LAZY);
  if (xcb == nullptr) return true;
  using Connect = xcb_connection_t* (*)(const char*, int*);
  using HasError = int (*)(xcb_connection_t*);
  using Disconnect = void (*)(xcb_connection_t*);
  using QueryExtension = xcb_query_extension_cookie_t (*)(xcb_connection_t*, std::uint16_t, const char*);
  using QueryExtensionReply = xcb_query_extension_reply_t* (*)(xcb_connection_t*, xcb_query_extension_cookie_t,
                                                               xcb_generic_error_t**);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  const auto query = reinterpret_cast<QueryExtension>(dlsym(xcb, "xcb_query_extension"));
  const auto reply = reinterpret_cast<QueryExtensionReply>(dlsym(xcb, "xcb_query_extension_reply"));
  bool may = true;
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr && query != nullptr && reply != nullptr) {
    // xcb_connect gives a connection in an error state rather than none; it is freed all the same.
    if (xcb_connection_t* connection = connect(nullptr, nullptr); connection != nullptr) {
      if (hasError(connection) == 0) {
        constexpr const char* kNames[] = {"GLX", "DRI3", "DRI2", "NV-GLX"};
        xcb_query_extension_cookie_t cookies[std::size(kNames)];
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
          cookies[i] = query(connection, static_cast<std::uint16_t>(std::strlen(kNames[i])), kNames[i]);
        }
        bool present[std::size(kNames)] = {};
        bool answered = true;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
          xcb_query_extension_reply_t* answer = reply(connection, cookies[i], nullptr);
          if (answer == nullptr) {
            answered = false;
            continue;
          }
          present[i] = answer->present != 0;
          std::free(answer);
        }
        if (answered) may = present[0] && (present[1] || present[2] || present[3]);
      }
      disconnect(connection);
    }
  }
  dlclose(xcb);
  return may;
}

// Whether the user names a renderer in SDL_RENDER_DRIVER; an empty name names none.
bool UserChoseRenderer() {
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return hint != nullptr && *hint != '\0';
}

// Whether the renderer the user names, if any, may be an OpenGL one.
bool RendererHintMayUseOpenGl() {
  return !UserChoseRenderer() || SDL_strcasecmp(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software") != 0;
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
  if (options_.verbose) ReportMatchedFaces(SayMatchedFace);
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
  NameWindowClass();
  // libX11 would parse the keyboard's compose table (about 10 ms) for input methods the program never
  // uses: characters come from key codes. A table the user names is left alone.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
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
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    // Should the software renderer be chosen, its window surface then uses X11 shared memory, far
    // cheaper than SDL's default of an OpenGL upload hidden behind the surface. Other renderers never
    // use the window surface, so the hint costs them nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Motion is never used; ignoring it keeps the queue short while nothing processes messages.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
  SDL_StopTextInput();
}

void SdlDisplay::CreateWindow() {
  // Full screen is the window manager's to grant; where there is none (a bare X server), only the
  // window's own geometry makes it cover the monitor. So the window's own size is the monitor's too.
  const int monitor = MonitorIndex();
  SDL_Rect bounds = DisplayBounds(monitor);
  Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.windowed) {
    // The window Alt+Enter gives: framed, resizable, twice the virtual screen where the monitor has room.
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Rect usable = bounds;
    SDL_GetDisplayUsableBounds(monitor, &usable);
    const int scale = usable.w >= 1280 && usable.h >= 960 ? 2 : 1;
    bounds = SDL_Rect{static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(monitor)),
                      static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(monitor)), 640 * scale, 480 * scale};
    fullScreen_ = false;
  }
  // Made ready for OpenGL where OpenGL may be drawn by a graphics card: an OpenGL renderer would
  // otherwise destroy and re-create the window, which then flickers and is, to the window system,
  // another window. Elsewhere the window is a plain one, so that no OpenGL library is ever loaded.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool onX11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  const bool userChose = UserChoseRenderer();
  tryOpenGl_ = RendererHintMayUseOpenGl() && (userChose || !onX11 || X11MayAccelerateOpenGl());
  window_ = nullptr;
  if (tryOpenGl_) {
    window_ = SDL_CreateWindow("Korvel", bounds.x, bounds.y, bounds.w, bounds.h, flags | SDL_WINDOW_OPENGL);
  }
  if (window_ == nullptr) window_ = SDL_CreateWindow("Korvel", bounds.x, bounds.y, bounds.w, bounds.h, flags);
  if (window_ == nullptr) Raise("cannot create the window");
  SetWindowIcon(window_);
}

void SdlDisplay::EnterFullScreen() {
  // As at creation: cover the monitor by the window's own geometry too, for want of a window manager.
  const SDL_Rect bounds = DisplayBounds(SDL_GetWindowDisplayIndex(window_));
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowResizable(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) Raise("cannot enter full screen");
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
    if (!options_.windowed) fullScreen_ = true;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_RaiseWindow(window_);
  } else if (window_ != nullptr) {
    SDL_HideWindow(window_);
    SDL_SetWindowFullscreen(window_, 0);
    fullScreen_ = false;
  }
}

void SdlDisplay::CreateRenderer() {
  // A renderer the user names in SDL_RENDER_DRIVER is taken as it is.
  const bool userChose = UserChoseRenderer();
  std::string why = userChose ? "named in SDL_RENDER_DRIVER"
                              : tryOpenGl_ ? "the first SDL offers"
                                           : "OpenGL on this X server could only be drawn on the CPU";
  // Where OpenGL could only be drawn on the CPU, SDL's software renderer is taken at once.
  renderer_ = userChose || tryOpenGl_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
  if (renderer_ != nullptr && !userChose && OnSoftwareOpenGl(renderer_)) {
    why = "OpenGL here is " + OpenGlRendererName(renderer_) + ", a rasteriser on the CPU";
    SDL_DestroyRenderer(renderer_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) Raise("cannot create the renderer");
  SDL_RendererInfo info;
  const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
  softwareRenderer_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const std::string name = known ? info.name : "unknown";
  const std::string glName = OpenGlRendererName(renderer_);
  Say("renderer " + name + (glName.empty() ? "" : " on " + glName) + " (" + why + ")");
  DecideVsync(name);
}

void SdlDisplay::DecideVsync(const std::string& rendererName) {
  SDL_DisplayMode mode{};
  const int monitor = SDL_GetWindowDisplayIndex(window_);
  const double refresh =
      SDL_GetCurrentDisplayMode(monitor < 0 ? 0 : monitor, &mode) == 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
  // SDL 2.26's software renderer only simulates the wait, at about 62.5 Hz: no vertical blank at all.
  vsync_ = platform::DecideVsync(options_.vsync, refresh, !softwareRenderer_);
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
  if (renderer_ == nullptr) CreateRenderer();
  DestroyTexture(upscaled_);
  upscale_ = 0;
  DestroyTexture(screen_);
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (screen_ == nullptr) Raise("cannot create the screen texture");
  width_ = width;
  height_ = height;
  // Black from the start, so that nothing undefined shows before the first frame.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::RestoreMode() {
  // The monitor's mode was never changed: leaving full screen gives the desktop back as it was.
  if (window_ == nullptr) return;
  SDL_HideWindow(window_);
  SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
}

void SdlDisplay::CreatePrimary(int width, int height) {
  if (screen_ == nullptr) throw PlatformError("cannot create the primary surface: no display mode is set");
  if (width != width_ || height != height_) {
    throw PlatformError("cannot create the primary surface: " + std::to_string(width) + " x " +
                        std::to_string(height) + " differs from the display mode");
  }
}

void SdlDisplay::AttachBackBuffer() {
  // The frame is copied once into the streaming texture at each presentation; nothing else is needed.
  if (screen_ == nullptr) throw PlatformError("cannot attach the back buffer: no primary surface");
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

void SdlDisplay::Draw(const Viewport& viewport) {
  const SDL_Rect dest{viewport.dest.x, viewport.dest.y, viewport.dest.w, viewport.dest.h};
  SDL_Texture* source = screen_;
  ScaleFilter filter = viewport.filter;
  // On the CPU, the two-step scaling costs more than a frame on a large monitor (11 ms against 3 ms
  // measured at 1440 x 1080): one nearest step instead.
  if (filter == ScaleFilter::kSharp && (softwareRenderer_ || !EnsureUpscaleTarget(viewport.upscale))) {
    filter = ScaleFilter::kNearest;
  }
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
}

void SdlDisplay::Present(const PresentedFrame& presented) {
  const Image& frame = presented.Pixels();
  if (screen_ == nullptr) throw PlatformError("cannot flip: no display mode is set");
  if (frame.width != width_ || frame.height != height_ ||
      frame.pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw PlatformError("cannot flip: the frame's size differs from the display mode");
  }
  if (SDL_UpdateTexture(screen_, nullptr, frame.pixels.data(), width_ * 4) != 0) Raise("cannot flip");

  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) Raise("cannot flip");
  const Viewport viewport = FitViewport(outputWidth, outputHeight, width_, height_, options_.scale);
  if (outputWidth != saidOutputWidth_ || outputHeight != saidOutputHeight_) {
    SayScalePath(outputWidth, outputHeight, viewport);
  }
  Draw(viewport);
  const bool vsyncClock = vsync_.clock == FrameClock::kVsync;
  // A vertical blank that the window system does not really wait for cannot run the frames faster
  // than 80 Hz while it is on probation; a real one is met all the same, the frame being ready.
  if (vsyncClock && lastShown_ != 0) SleepUntil(lastShown_ + pacer_.Period() * 3 / 4);
  SDL_RenderPresent(renderer_);

  const std::int64_t shown = MonotonicNanoseconds();
  stats_.Record(shown);
  if (vsyncClock) {
    ProbeVsync(shown);
  } else {
    SleepUntil(pacer_.NextDeadline(shown));
  }
  lastShown_ = shown;
  if (pump_ != nullptr) pump_->Pump();
}

void SdlDisplay::SayScalePath(int outputWidth, int outputHeight, const Viewport& viewport) {
  saidOutputWidth_ = outputWidth;
  saidOutputHeight_ = outputHeight;
  if (!options_.verbose) return;
  const ViewRect& d = viewport.dest;
  std::string path = FilterName(viewport.filter);
  if (viewport.filter == ScaleFilter::kSharp) {
    path = softwareRenderer_ ? "nearest (the software renderer has no two-step path)"
                             : "nearest to " + std::to_string(viewport.upscale) + "x, then linear";
  }
  Say("output " + std::to_string(outputWidth) + "x" + std::to_string(outputHeight) + ", picture " +
      std::to_string(d.w) + "x" + std::to_string(d.h) + " at " + std::to_string(d.x) + "," + std::to_string(d.y) +
      ", scale " + ScaleModeName(options_.scale) + ": " + path);
}

std::optional<VirtualPoint> SdlDisplay::MapWindowPoint(int windowX, int windowY) const {
  if (window_ == nullptr || renderer_ == nullptr || width_ == 0) return std::nullopt;
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return std::nullopt;
  return WindowPointToVirtual(windowX, windowY, windowWidth, windowHeight, outputWidth, outputHeight,
                              FitViewport(outputWidth, outputHeight, width_, height_, options_.scale), width_,
                              height_);
}

void SdlDisplay::ApplyWindowedSize() {
  // Twice the virtual screen where the monitor has room for it, else its own size; centred.
  const int base = width_ > 0 ? width_ : 640;
  const int baseHeight = height_ > 0 ? height_ : 480;
  int scale = 2;
  SDL_Rect usable{0, 0, 0, 0};
  const int displayIndex = SDL_GetWindowDisplayIndex(window_);
  if (displayIndex >= 0 && SDL_GetDisplayUsableBounds(displayIndex, &usable) == 0) {
    if (usable.w < base * scale || usable.h < baseHeight * scale) scale = 1;
  }
  SDL_SetWindowSize(window_, base * scale, baseHeight * scale);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex < 0 ? 0 : displayIndex),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex < 0 ? 0 : displayIndex));
}

void SdlDisplay::ToggleFullScreen() {
  if (window_ == nullptr) return;
  if (fullScreen_) {
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return;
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
}

void SdlDisplay::Close() {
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
}

}  // namespace platform
