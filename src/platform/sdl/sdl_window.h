// The program's one SDL window: made hidden, shown full screen over its monitor or as a framed,
// resizable window, and kept no larger than the monitors.
#pragma once

#include <functional>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlWindow {
 public:
  // `displayIndex` is the monitor that full screen covers; `windowed` starts the framed window that
  // Alt+Enter gives. Each choice the window makes is told to `say` (for --verbose).
  SdlWindow(int displayIndex, bool windowed, std::function<void(const std::string&)> say);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Makes the window the first time, shows it again (full screen unless windowed) afterwards;
  // then shows the cursor and raises it. `virtualWidth` x `virtualHeight` is the virtual screen,
  // 0 x 0 before a mode is set, whose double the framed window is where the monitor has room.
  void Take(int virtualWidth, int virtualHeight);
  // Hides the window and leaves full screen: the desktop as it was.
  void Hide();
  // Switches between full screen and the framed window. False when the window manager refused to
  // leave full screen (nothing changed).
  bool ToggleFullScreen(int virtualWidth, int virtualHeight);
  // True when the window is no larger than the box around every monitor (taken back there if it
  // was); false when it stays larger, and frames are then not drawn.
  bool WithinSizeCap();
  // Removes the event watch first, before anything that draws into the window is destroyed.
  void StopWatching();
  // Destroys the window; safe to call at any time, and again.
  void Destroy();

  // Called from SDL's event watch whenever the window was exposed, shown, restored or resized.
  void SetRepaintNeeded(std::function<void()> repaintNeeded) { repaintNeeded_ = std::move(repaintNeeded); }

  SDL_Window* Handle() const { return window_; }
  bool Exists() const { return window_ != nullptr; }
  // The window was made for OpenGL: a graphics card may draw it.
  bool MadeForOpenGl() const { return tryOpenGl_; }
  // The monitor asked for, or the first one where it does not exist.
  int MonitorIndex() const;

 private:
  void Create(int virtualWidth, int virtualHeight);
  void EnterFullScreen();
  void CoverMonitorOverAnyFrame();
  void ApplyWindowedSize(int virtualWidth, int virtualHeight);
  // The size of the framed window; `unlikeTheMonitor` keeps it from being the monitor's own size.
  struct Size {
    int w;
    int h;
  };
  Size WindowedSize(int monitor, bool unlikeTheMonitor, int virtualWidth, int virtualHeight) const;
  static int WatchWindowEvents(void* window, SDL_Event* event);

  int displayIndex_;
  bool windowed_;
  std::function<void(const std::string&)> say_;
  std::function<void()> repaintNeeded_;
  SDL_Window* window_ = nullptr;
  bool fullScreen_ = true;
  bool tryOpenGl_ = true;  // the window was made for OpenGL: a graphics card may draw it
  bool managed_ = true;    // a window manager grants full screen; without one the window's own geometry covers the monitor
};

}  // namespace platform
