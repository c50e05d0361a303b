// Frames shown on the window's own Wayland surface: our pixels in shared-memory buffers (wl_shm),
// scaled by our own scaler, only the damage repainted and announced, one commit a compositor frame.
// SDL keeps the window, its input and its decorations; nothing of SDL's draws into the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"
#include "present/frame_difference.h"
#include "present/frame_scaler.h"
#include "soft/viewport.h"

struct SDL_Window;
struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_shm_pool;
struct wl_surface;

namespace platform {

class WaylandShmPresenter {
 public:
  // The presenter of a window that SDL shows through Wayland, or null (with `why`) where it cannot
  // be: another video driver, no wl_shm from the compositor.
  static std::unique_ptr<WaylandShmPresenter> Create(SDL_Window* window, ScaleMode scale, std::string& why);
  ~WaylandShmPresenter();
  WaylandShmPresenter(const WaylandShmPresenter&) = delete;
  WaylandShmPresenter& operator=(const WaylandShmPresenter&) = delete;

  // Shows the frame's damage. A frame that comes while the compositor has not yet drawn the last one
  // (no frame callback yet) is not committed: its damage waits for the next. False (SDL_GetError says
  // why) when no buffer could be made or the connection failed.
  bool Present(const Image& frame, const FrameDamage& damage);
  // The next presentation paints the whole surface, bars included.
  void RepaintAll() { repaintAll_ = true; }
  // The buffers' size in pixels as last presented (0 before the first presentation).
  int OutputWidth() const { return width_; }
  int OutputHeight() const { return height_; }
  // How many commits were held back because the compositor had not drawn the one before.
  std::int64_t HeldBack() const { return heldBack_; }
  // How many rectangles the last presentation announced to the compositor (0: none was committed).
  int SentRects() const { return sent_; }

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;          // attached and not yet released by the compositor
    std::uint64_t painted = 0;  // the commit whose picture it holds (0: none)
  };
  // What one commit changed, in buffer pixels.
  struct Change {
    std::uint64_t commit = 0;
    bool full = false;
    std::vector<ViewRect> rects;
  };
  // An output of the compositor's, and its scale.
  struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
  };

  WaylandShmPresenter(SDL_Window* window, ScaleMode scale, wl_display* display, wl_surface* surface);
  bool Connect(std::string& why);
  bool MakeBuffers(int width, int height);
  void DestroyBuffers();
  // Reads and dispatches this presenter's events, waiting up to `timeoutMs` for some (0: none).
  bool ReadEvents(int timeoutMs);
  Buffer* FreeBuffer();
  // The scale the buffers are drawn at: the outputs' (the largest, where they differ).
  int OutputScale() const;
  void Paint(Buffer& buffer, const Image& frame, bool full, const std::vector<ViewRect>& rects);

  // The listeners of the registry, the buffers and the frame callbacks (in the source file).
  friend struct WaylandShmListeners;

  SDL_Window* window_;
  ScaleMode scale_;
  wl_display* display_;
  wl_surface* sdlSurface_;
  wl_event_queue* queue_ = nullptr;
  wl_surface* surface_ = nullptr;  // SDL's surface, as a proxy of our queue
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::vector<Output> outputs_;
  wl_shm_pool* pool_ = nullptr;
  wl_callback* frameCallback_ = nullptr;  // asked with the last commit, not yet done
  std::uint64_t frameAskedAt_ = 0;        // SDL ticks
  int poolFd_ = -1;
  void* memory_ = nullptr;
  std::size_t memoryBytes_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bufferScale_ = 1;
  Buffer buffers_[3];
  std::uint64_t commits_ = 0;
  std::vector<Change> history_;  // the last commits' changes, oldest first
  bool pendingFull_ = true;      // what changed since the last commit
  std::vector<ViewRect> pending_;
  bool repaintAll_ = true;
  std::int64_t heldBack_ = 0;
  int sent_ = 0;
  FrameScaler scaler_;
  FrameDifference difference_;
  Viewport viewport_;
};

}  // namespace platform
