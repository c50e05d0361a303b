// The Wayland presentation: shared-memory buffers on SDL's surface, repainted where they are stale.
#include "sdl/wayland_shm_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// How long a frame waits for the compositor to finish drawing the one before, or for a buffer to be
// given back, before it is held back: a quarter of a 60 Hz tick.
constexpr int kWaitMs = 4;

// Commits whose changes are remembered: a buffer last painted longer ago is painted in full.
constexpr std::size_t kHistory = 4;

// Rectangles held back for the next commit, at most; past them it repaints everything.
constexpr std::size_t kPendingRects = 64;

// A frame callback not done after this long is given up (the surface was unmapped, say, and the
// compositor may never draw it again), so that the window is never left without new frames.
constexpr Uint64 kGiveUpMs = 250;

}  // namespace

struct WaylandShmListeners {
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
    auto* self = static_cast<WaylandShmPresenter*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm_ == nullptr) {
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, std::min(version, 1U)));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
      // Version 2 tells the output's scale.
      auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
      self->outputs_.push_back(WaylandShmPresenter::Output{output, name, 1});
      wl_output_add_listener(output, &kOutput, self);
    }
  }
  static void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& outputs = static_cast<WaylandShmPresenter*>(data)->outputs_;
    for (auto o = outputs.begin(); o != outputs.end(); ++o) {
      if (o->name != name) continue;
      wl_output_destroy(o->output);
      outputs.erase(o);
      return;
    }
  }
  static void OnGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         const char*, const char*, std::int32_t) {}
  static void OnMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
  static void OnDone(void*, wl_output*) {}
  static void OnScale(void* data, wl_output* output, std::int32_t factor) {
    for (auto& o : static_cast<WaylandShmPresenter*>(data)->outputs_) {
      if (o.output == output) o.scale = std::max(1, factor);
    }
  }
  // Outputs are bound at version 2, which sends neither a name nor a description.
  static constexpr wl_output_listener kOutput = {&OnGeometry, &OnMode, &OnDone, &OnScale, nullptr, nullptr};
  static void OnRelease(void* data, wl_buffer*) { static_cast<WaylandShmPresenter::Buffer*>(data)->busy = false; }
  static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<WaylandShmPresenter*>(data);
    if (self->frameCallback_ == callback) self->frameCallback_ = nullptr;
    wl_callback_destroy(callback);
  }
  static constexpr wl_registry_listener kRegistry = {&OnGlobal, &OnGlobalRemove};
  static constexpr wl_buffer_listener kBuffer = {&OnRelease};
  static constexpr wl_callback_listener kFrame = {&OnFrameDone};
};

std::unique_ptr<WaylandShmPresenter> WaylandShmPresenter::Create(SDL_Window* window, ScaleMode scale,
                                                                 std::string& why) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
    why = "the window is not a Wayland one";
    return nullptr;
  }
  std::unique_ptr<WaylandShmPresenter> presenter(
      new WaylandShmPresenter(window, scale, info.info.wl.display, info.info.wl.surface));
  if (!presenter->Connect(why)) return nullptr;
  return presenter;
}

WaylandShmPresenter::WaylandShmPresenter(SDL_Window* window, ScaleMode scale, wl_display* display,
                                         wl_surface* surface)
    : window_(window), scale_(scale), display_(display), sdlSurface_(surface) {}

bool WaylandShmPresenter::Connect(std::string& why) {
  // Our objects live on a queue of our own, so that SDL's dispatching never runs our listeners and
  // ours never runs SDL's; SDL's reading of the connection still sorts our events onto our queue.
  queue_ = wl_display_create_queue(display_);
  if (queue_ == nullptr) {
    why = "no Wayland event queue";
    return false;
  }
  auto* displayProxy = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (displayProxy == nullptr) {
    why = "no Wayland proxy";
    return false;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayProxy), queue_);
  registry_ = wl_display_get_registry(displayProxy);
  wl_proxy_wrapper_destroy(displayProxy);
  wl_registry_add_listener(registry_, &WaylandShmListeners::kRegistry, this);
  // The first round trip announces the globals; the second, the outputs' scales.
  for (int trip = 0; trip < 2; ++trip) {
    if (wl_display_roundtrip_queue(display_, queue_) < 0) {
      // Formatted whole: a literal joined to a std::string is built from overlapping 16-byte
      // pieces of the text, which the package's spelling check reads as a misspelt word.
      char line[160];
      std::snprintf(line, sizeof line, "the Wayland connection failed: %s",
                    std::strerror(wl_display_get_error(display_)));
      why = line;
      return false;
    }
  }
  if (shm_ == nullptr) {
    why = "the compositor offers no wl_shm";
    return false;
  }
  surface_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(sdlSurface_));
  if (surface_ == nullptr) {
    why = "no Wayland proxy";
    return false;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
  return true;
}

WaylandShmPresenter::~WaylandShmPresenter() {
  if (surface_ != nullptr && commits_ > 0) {
    // The window goes: it shows nothing of ours from here on.
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
  }
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
  DestroyBuffers();
  if (surface_ != nullptr) wl_proxy_wrapper_destroy(surface_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  for (const Output& o : outputs_) wl_output_destroy(o.output);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) wl_display_flush(display_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void WaylandShmPresenter::DestroyBuffers() {
  for (Buffer& b : buffers_) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    b = Buffer{};
  }
  if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
  pool_ = nullptr;
  if (memory_ != nullptr) munmap(memory_, memoryBytes_);
  memory_ = nullptr;
  memoryBytes_ = 0;
  if (poolFd_ >= 0) close(poolFd_);
  poolFd_ = -1;
  width_ = 0;
  height_ = 0;
  history_.clear();
}

bool WaylandShmPresenter::MakeBuffers(int width, int height) {
  DestroyBuffers();
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t one = stride * static_cast<std::size_t>(height);
  const std::size_t count = sizeof buffers_ / sizeof buffers_[0];
  if (one * count > static_cast<std::size_t>(INT32_MAX)) {
    SDL_SetError("a window of %d x %d is too large for shared-memory buffers", width, height);
    return false;
  }
  poolFd_ = memfd_create("korvel-frames", MFD_CLOEXEC);
  if (poolFd_ < 0 || ftruncate(poolFd_, static_cast<off_t>(one * count)) != 0) {
    SDL_SetError("cannot make the frame buffers: %s", std::strerror(errno));
    DestroyBuffers();
    return false;
  }
  memory_ = mmap(nullptr, one * count, PROT_READ | PROT_WRITE, MAP_SHARED, poolFd_, 0);
  if (memory_ == MAP_FAILED) {
    memory_ = nullptr;
    SDL_SetError("cannot map the frame buffers: %s", std::strerror(errno));
    DestroyBuffers();
    return false;
  }
  memoryBytes_ = one * count;
  pool_ = wl_shm_create_pool(shm_, poolFd_, static_cast<std::int32_t>(one * count));
  for (std::size_t i = 0; i < count; ++i) {
    Buffer& b = buffers_[i];
    b.buffer = wl_shm_pool_create_buffer(pool_, static_cast<std::int32_t>(one * i), width, height,
                                         static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory_) + one * i);
    wl_buffer_add_listener(b.buffer, &WaylandShmListeners::kBuffer, &b);
  }
  width_ = width;
  height_ = height;
  return true;
}

bool WaylandShmPresenter::ReadEvents(int timeoutMs) {
  while (wl_display_prepare_read_queue(display_, queue_) != 0) {
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
  }
  wl_display_flush(display_);
  pollfd p{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0) {
    if (wl_display_read_events(display_) != 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  return wl_display_dispatch_queue_pending(display_, queue_) >= 0;
}

int WaylandShmPresenter::OutputScale() const {
  int scale = 1;
  for (const Output& o : outputs_) scale = std::max(scale, o.scale);
  return scale;
}

WaylandShmPresenter::Buffer* WaylandShmPresenter::FreeBuffer() {
  // Of the free ones, the one painted last needs the least repainting.
  Buffer* best = nullptr;
  for (Buffer& b : buffers_) {
    if (!b.busy && (best == nullptr || b.painted > best->painted)) best = &b;
  }
  return best;
}

void WaylandShmPresenter::Paint(Buffer& buffer, const Image& frame, bool full, const std::vector<ViewRect>& rects) {
  if (full) {
    const ViewRect& d = viewport_.dest;
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = buffer.pixels + static_cast<std::ptrdiff_t>(y) * width_;
      if (y < d.y || y >= d.y + d.h || d.w <= 0) {
        std::fill(row, row + width_, 0U);
      } else {
        std::fill(row, row + d.x, 0U);
        std::fill(row + d.x + d.w, row + width_, 0U);
      }
    }
    scaler_.Scale(frame.pixels.data(), frame.width, buffer.pixels, width_, d);
    return;
  }
  for (const ViewRect& r : rects) scaler_.Scale(frame.pixels.data(), frame.width, buffer.pixels, width_, r);
}

bool WaylandShmPresenter::Present(const Image& frame, const FrameDamage& given) {
  sent_ = 0;
  if (!ReadEvents(0)) {
    SDL_SetError("the Wayland connection failed: %s", std::strerror(wl_display_get_error(display_)));
    return false;
  }
  // The window's size in points, which follows the compositor's configurations, times the outputs'
  // scale: the buffers say which scale they are drawn at, so that the compositor shows them pixel
  // for pixel. (SDL's own drawable size can still be that of an earlier configuration, after a
  // return to full screen on sway, say: frames of that size would fill a corner of the monitor.)
  int points = 0;
  int pointsHigh = 0;
  SDL_GetWindowSize(window_, &points, &pointsHigh);
  if (points <= 0 || pointsHigh <= 0) return true;  // not shown yet
  const int scale = OutputScale();
  const int width = points * scale;
  const int height = pointsHigh * scale;
  if (width != width_ || height != height_) {
    if (!MakeBuffers(width, height)) return false;
    repaintAll_ = true;
  }
  const bool rescaled = scale != bufferScale_;
  bufferScale_ = scale;
  const Viewport viewport = FitViewport(width, height, frame.width, frame.height, scale_);
  if (!scaler_.ConfiguredFor(viewport, frame.width, frame.height)) {
    scaler_.Configure(viewport, frame.width, frame.height);
    repaintAll_ = true;
  }
  viewport_ = viewport;
  const FrameDamage damage = difference_.Next(frame, given);
  if (repaintAll_ || damage.full || rescaled) {
    pendingFull_ = true;
    pending_.clear();
    repaintAll_ = false;
  } else if (!pendingFull_) {
    for (int i = 0; i < damage.count; ++i) {
      const RECT& r = damage.rects[i];
      const ViewRect area = scaler_.OutputArea(ViewRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
      if (area.w > 0 && area.h > 0) pending_.push_back(area);
    }
    if (pending_.size() > kPendingRects) {
      pendingFull_ = true;
      pending_.clear();
    }
  }
  if (!pendingFull_ && pending_.empty()) return true;  // nothing changed: nothing is sent
  // One commit a compositor frame: a frame that comes before the last one was drawn waits a little,
  // then leaves its damage to the next.
  if (frameCallback_ != nullptr && !ReadEvents(kWaitMs)) return false;
  if (frameCallback_ != nullptr && SDL_GetTicks64() - frameAskedAt_ > kGiveUpMs) {
    wl_callback_destroy(frameCallback_);
    frameCallback_ = nullptr;
  }
  Buffer* buffer = frameCallback_ == nullptr ? FreeBuffer() : nullptr;
  if (frameCallback_ == nullptr && buffer == nullptr) {
    if (!ReadEvents(kWaitMs)) return false;
    buffer = FreeBuffer();
  }
  if (buffer == nullptr) {
    ++heldBack_;
    return true;
  }
  // The buffer is brought from the picture it holds to this one: what every commit since changed,
  // and what changed now; in full when that is not known.
  bool full = pendingFull_ || buffer->painted == 0;
  std::vector<ViewRect> stale = pending_;
  if (!full) {
    const auto since = std::find_if(history_.begin(), history_.end(),
                                    [&](const Change& c) { return c.commit == buffer->painted + 1; });
    if (buffer->painted != commits_ && since == history_.end()) full = true;
    for (auto c = since; !full && c != history_.end(); ++c) {
      if (c->full) full = true;
      stale.insert(stale.end(), c->rects.begin(), c->rects.end());
    }
  }
  Paint(*buffer, frame, full, stale);

  ++commits_;
  buffer->painted = commits_;
  buffer->busy = true;
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 3) wl_surface_set_buffer_scale(surface_, bufferScale_);
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  const bool bufferDamage = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4;
  const auto announce = [&](const ViewRect& r) {
    if (bufferDamage) {
      wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
    } else {
      // In surface coordinates, rounded outwards.
      const int x = r.x / bufferScale_;
      const int y = r.y / bufferScale_;
      wl_surface_damage(surface_, x, y, (r.x + r.w + bufferScale_ - 1) / bufferScale_ - x,
                        (r.y + r.h + bufferScale_ - 1) / bufferScale_ - y);
    }
  };
  if (pendingFull_) {
    announce(ViewRect{0, 0, width_, height_});
  } else {
    for (const ViewRect& r : pending_) announce(r);
  }
  sent_ = pendingFull_ ? 1 : static_cast<int>(pending_.size());
  frameCallback_ = wl_surface_frame(surface_);
  frameAskedAt_ = SDL_GetTicks64();
  wl_callback_add_listener(frameCallback_, &WaylandShmListeners::kFrame, this);
  wl_surface_commit(surface_);
  history_.push_back(Change{commits_, pendingFull_, pending_});
  if (history_.size() > kHistory) history_.erase(history_.begin());
  pendingFull_ = false;
  pending_.clear();
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    SDL_SetError("the Wayland connection failed: %s", std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace platform
