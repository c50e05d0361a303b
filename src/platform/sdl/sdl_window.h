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
  // With no window manager, a full-screen window follows its monitor when the X screen changed (a
  // RandR resize or move): placed and sized to cover it again. True when the window was changed (its
  // presentation is then made at the new size); false where nothing changed, or a manager follows it.
  bool FollowScreenChange();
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
  // The monitor's rectangle: as the X server has it now where RandR can say (SDL 2.26 keeps the one
  // it found at the start), else as SDL has it.
  struct Rect {
    int x;
    int y;
    int w;
    int h;
  };
  Rect MonitorBounds(int monitor);
  void CoverWithOwnGeometry(const Rect& bounds);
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
  bool screenChanged_ = false;   // the X server told of a change of the screen since the last look
  unsigned long crtc_ = 0;       // the RandR CRTC of the monitor covered, once known
  Rect covered_{0, 0, 0, 0};     // what the window's own geometry was last made to cover
};

}  // namespace platform
