// The SDL window: made hidden at its framed size, then full screen over its monitor, with or
// without a window manager, or framed and resizable.
#include "sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sdl/sdl_error.h"
#include "sdl/renderer_probe.h"
#include "sdl/video_driver.h"
#include "sdl/window_icon.h"
#include "sdl/x11_errors.h"
#include "sdl/x11_placement.h"
#include "sdl/x11_probe.h"

namespace platform {

namespace {

// No side of the presentation surface is ever asked for larger than this, whatever another client
// makes of the window: a 23,000 x 23,000 surface would take 2 GB, and past that SDL's size
// arithmetic overflows.
constexpr int kLargestSide = 8192;

// The monitor's whole area, in window coordinates.
SDL_Rect DisplayBounds(int displayIndex) {
  SDL_Rect bounds{0, 0, 640, 480};
  if (SDL_GetDisplayBounds(displayIndex < 0 ? 0 : displayIndex, &bounds) != 0) bounds = SDL_Rect{0, 0, 640, 480};
  return bounds;
}

// The largest window the presentation draws into: the box around every monitor (and `covered`, a
// monitor as the X server has it now, which SDL may not know yet), at most kLargestSide a side.
SDL_Rect SizeCap(const SDL_Rect& covered) {
  int right = covered.x + covered.w;
  int bottom = covered.y + covered.h;
  int left = std::min(0, covered.x);
  int top = std::min(0, covered.y);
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

}  // namespace

SdlWindow::SdlWindow(int displayIndex, bool windowed, std::function<void(const std::string&)> say)
    : displayIndex_(displayIndex), windowed_(windowed), say_(std::move(say)) {}

SdlWindow::~SdlWindow() {
  StopWatching();
  Destroy();
}

int SdlWindow::MonitorIndex() const {
  return displayIndex_ >= 0 && displayIndex_ < SDL_GetNumVideoDisplays() ? displayIndex_ : 0;
}

int SdlWindow::WatchWindowEvents(void* window, SDL_Event* event) {
  auto* self = static_cast<SdlWindow*>(window);
  // Only looked at here: the window is changed from the frame loop, outside SDL's event dispatch.
  if (event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr && X11IsScreenChange(*event->syswm.msg)) {
    self->screenChanged_ = true;
  }
  if (event->type != SDL_WINDOWEVENT || !self->repaintNeeded_) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      self->repaintNeeded_();
      break;
    default:
      break;
  }
  return 0;
}

void SdlWindow::Take(int virtualWidth, int virtualHeight) {
  if (window_ == nullptr) {
    Create(virtualWidth, virtualHeight);
  } else {
    if (!fullScreen_ && !windowed_) EnterFullScreen();
    SDL_ShowWindow(window_);
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_RaiseWindow(window_);
}

void SdlWindow::Create(int virtualWidth, int virtualHeight) {
  const bool onX11 = OnX11();
  // Made ready for OpenGL where OpenGL may be drawn by a graphics card: an OpenGL renderer would
  // otherwise destroy and re-create the window, which then flickers and is, to the window system,
  // another window. Elsewhere the window is a plain one, so that no OpenGL library is ever loaded.
  tryOpenGl_ = ShouldTryOpenGl(onX11);
  // Made hidden at its windowed size: a window manager's full-screen resize then really changes
  // it, so SDL's wait for that change ends at once (at the monitor's size already, SDL waits its
  // full 100 ms, on entry and on exit, for a change that never comes).
  const int monitor = MonitorIndex();
  const Size size = WindowedSize(monitor, !windowed_, virtualWidth, virtualHeight);
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                       (windowed_ ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(monitor));
  window_ = nullptr;
  if (tryOpenGl_) {
    // A broken OpenGL driver's GLX request fails inside SDL's OpenGL set-up: the error is trapped
    // (Xlib's own handler would end the process) and the window is made a plain one.
    X11ErrorTrap trap;
    window_ = SDL_CreateWindow("Korvel", centred, centred, size.w, size.h, flags | SDL_WINDOW_OPENGL);
    if (const int errors = trap.Errors(window_); errors > 0) {
      if (window_ != nullptr) SDL_DestroyWindow(window_);
      window_ = nullptr;
      tryOpenGl_ = false;
      say_("fall-back: OpenGL's set-up failed with " + std::to_string(errors) + " X error" +
           (errors == 1 ? "" : "s") + ": a plain window, drawn through the window surface");
    }
  }
  if (window_ == nullptr) window_ = SDL_CreateWindow("Korvel", centred, centred, size.w, size.h, flags);
  if (window_ == nullptr) RaiseSdlError("cannot create the window");
  SetWindowIcon(window_);
  SDL_AddEventWatch(&SdlWindow::WatchWindowEvents, this);
  // Wayland compositors always manage their windows; on X11 the server is asked.
  const WindowManager manager = onX11 ? X11WindowManager(window_) : WindowManager::kRunning;
  managed_ = manager != WindowManager::kNone;
  // With no manager nothing would follow a change of the screen for the window: it does so itself.
  // SDL hands on the X server's notices only as SDL_SYSWMEVENT.
  if (!managed_ && X11WatchScreenChanges(window_)) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  say_(std::string("window manager: ") +
       (manager == WindowManager::kNone      ? "none (the window's own geometry covers the monitor)"
        : manager == WindowManager::kRunning ? "running (it grants full screen)"
                                             : "unknown (asked for full screen)"));
  // With more than one monitor, the window is shown on its monitor first and made full screen once
  // the manager has it there: a manager may put a window that comes up full screen on a monitor of
  // its own choice (weston's Xwayland manager, at times, on the one with the pointer).
  const bool showFirst = onX11 && managed_ && !windowed_ && SDL_GetNumVideoDisplays() > 1;
  fullScreen_ = false;
  if (!windowed_ && !showFirst) EnterFullScreen();
  SDL_ShowWindow(window_);
  if (showFirst) {
    WaitForFocus(window_);
    EnterFullScreen();
  }
  if (fullScreen_) CoverMonitorOverAnyFrame();
}

void SdlWindow::CoverMonitorOverAnyFrame() {
  // A manager without EWMH full screen (twm) still frames the window: its title bar would push the
  // bottom of the picture, help line included, off the monitor. The frame goes above the edge instead.
  if (managed_ || !OnX11() || !X11WindowManagerRedirects(window_)) return;
  const bool placed = X11PlaceWindowAt(window_, covered_.x, covered_.y);
  say_(std::string("a window manager without EWMH frames the window: ") +
       (placed ? "moved so that the window covers the monitor" : "it could not be moved over the monitor"));
}

SdlWindow::Size SdlWindow::WindowedSize(int monitor, bool unlikeTheMonitor, int virtualWidth,
                                        int virtualHeight) const {
  // Twice the virtual screen where the monitor has room for it, else its own size.
  const int base = virtualWidth > 0 ? virtualWidth : 640;
  const int baseHeight = virtualHeight > 0 ? virtualHeight : 480;
  SDL_Rect usable = DisplayBounds(monitor);
  const SDL_Rect bounds = usable;
  SDL_GetDisplayUsableBounds(monitor, &usable);
  const int scale = usable.w >= 2 * base && usable.h >= 2 * baseHeight ? 2 : 1;
  Size size{base * scale, baseHeight * scale};
  // A window about to be made full screen must differ from the monitor, or the change never comes.
  if (unlikeTheMonitor && size.w >= bounds.w && size.h >= bounds.h) {
    size.w = std::max(1, bounds.w * 3 / 4);
    size.h = std::max(1, bounds.h * 3 / 4);
  }
  return size;
}

void SdlWindow::EnterFullScreen() {
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowResizable(window_, SDL_FALSE);
  if (managed_) {
    // The manager's to grant: it resizes the window to the monitor and keeps panels off it.
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) RaiseSdlError("cannot enter full screen");
  } else {
    // With no manager, only the window's own geometry makes it cover the monitor, and nothing would
    // answer SDL's full-screen request: SDL would wait for it in vain.
    const int monitor = SDL_GetWindowDisplayIndex(window_);
    CoverWithOwnGeometry(MonitorBounds(monitor < 0 ? MonitorIndex() : monitor));
  }
  fullScreen_ = true;
}

SdlWindow::Rect SdlWindow::MonitorBounds(int monitor) {
  const SDL_Rect known = DisplayBounds(monitor);
  const Rect sdl{known.x, known.y, known.w, known.h};
  const std::vector<X11Monitor> monitors = X11Monitors(window_);
  if (monitors.empty()) return sdl;
  // The monitor is known by its CRTC once found: SDL's rectangle may be out of date afterwards.
  for (const X11Monitor& m : monitors) {
    if (crtc_ != 0 ? m.crtc == crtc_ : m.x == sdl.x && m.y == sdl.y && m.width == sdl.w && m.height == sdl.h) {
      crtc_ = m.crtc;
      return Rect{m.x, m.y, m.width, m.height};
    }
  }
  // Its CRTC went dark (or SDL's rectangle matches none): the monitor under the window's centre,
  // else the first one lit.
  const int cx = covered_.w > 0 ? covered_.x + covered_.w / 2 : sdl.x + sdl.w / 2;
  const int cy = covered_.h > 0 ? covered_.y + covered_.h / 2 : sdl.y + sdl.h / 2;
  const X11Monitor* chosen = &monitors.front();
  for (const X11Monitor& m : monitors) {
    if (cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) chosen = &m;
  }
  crtc_ = chosen->crtc;
  return Rect{chosen->x, chosen->y, chosen->width, chosen->height};
}

void SdlWindow::CoverWithOwnGeometry(const Rect& bounds) {
  covered_ = bounds;
  // The size first: the X server reports each request's result in turn, and a report of the old
  // size after a move would make SDL drop the window surface just made and make it anew.
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0) CoverMonitorOverAnyFrame();
}

bool SdlWindow::FollowScreenChange() {
  if (!screenChanged_) return false;
  screenChanged_ = false;
  // A manager follows the screen for a full-screen window; a framed window, or a hidden one (which
  // covers the monitor anew when shown), stays as it is.
  if (managed_ || !fullScreen_ || window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) {
    return false;
  }
  const int monitor = SDL_GetWindowDisplayIndex(window_);
  const Rect bounds = MonitorBounds(monitor < 0 ? MonitorIndex() : monitor);
  if (bounds.x == covered_.x && bounds.y == covered_.y && bounds.w == covered_.w && bounds.h == covered_.h) {
    return false;
  }
  say_("fall-back: the screen changed with no window manager to follow it: the window covers its monitor again, " +
       std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + " at " + std::to_string(bounds.x) + "," +
       std::to_string(bounds.y));
  CoverWithOwnGeometry(bounds);
  return true;
}

void SdlWindow::Hide() {
  // Hiding a full-screen window, SDL first asks the manager to take it out of full screen while it is
  // still shown, and waits for the manager to resize it (10-20 ms under openbox, the window framed
  // at its old size for that moment) before it unmaps it. Withdrawn first, it goes at once: SDL then
  // only clears the full-screen state on the withdrawn window, which no manager is asked about.
  if (managed_ && fullScreen_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0) X11WithdrawWindow(window_);
  SDL_HideWindow(window_);
  if (managed_) SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
}

bool SdlWindow::WithinSizeCap() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const SDL_Rect cap = SizeCap(SDL_Rect{covered_.x, covered_.y, covered_.w, covered_.h});
  if (width <= cap.w && height <= cap.h) return true;
  // Another client made the window larger than any monitor: take it back to the cap before a
  // surface of that size is ever asked for. Should it stay too large (a window manager insisting),
  // frames are skipped rather than drawn into a surface of gigabytes.
  SDL_SetWindowSize(window_, std::min(width, cap.w), std::min(height, cap.h));
  SDL_GetWindowSize(window_, &width, &height);
  return width <= cap.w && height <= cap.h;
}

void SdlWindow::ApplyWindowedSize(int virtualWidth, int virtualHeight) {
  // Twice the virtual screen where the monitor has room for it, else its own size; centred.
  const int displayIndex = SDL_GetWindowDisplayIndex(window_);
  const int monitor = displayIndex < 0 ? MonitorIndex() : displayIndex;
  const Size size = WindowedSize(monitor, false, virtualWidth, virtualHeight);
  SDL_SetWindowSize(window_, size.w, size.h);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(monitor), SDL_WINDOWPOS_CENTERED_DISPLAY(monitor));
}

bool SdlWindow::ToggleFullScreen(int virtualWidth, int virtualHeight) {
  if (fullScreen_) {
    if (managed_ && SDL_SetWindowFullscreen(window_, 0) != 0) return false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowResizable(window_, SDL_TRUE);
    ApplyWindowedSize(virtualWidth, virtualHeight);
    fullScreen_ = false;
  } else {
    try {
      EnterFullScreen();
    } catch (const PlatformError&) {
      // Stays a window: a failed switch is no reason to end the run.
    }
  }
  return true;
}

void SdlWindow::StopWatching() {
  if (window_ != nullptr) SDL_DelEventWatch(&SdlWindow::WatchWindowEvents, this);
}

void SdlWindow::Destroy() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

}  // namespace platform
