// The canvas display: one copy of the frame per flip, the desktop's viewport, frames on the display's
// clock where it runs at 60 Hz or faster and on 60 Hz absolute deadlines otherwise.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/error.h"
#include "web/web_pacing.h"
#include "web/web_platform.h"

namespace platform {

namespace {

// The page's glue (korvel_page.js) does the DOM work; these are its entry points.
EM_JS(int, korvel_page_has_canvas, (), { return korvelPage.hasCanvas() ? 1 : 0; });
EM_JS(void, korvel_page_set_mode, (int width, int height), { korvelPage.setMode(width, height); });
EM_JS(void, korvel_page_set_exclusive, (int exclusive), { korvelPage.setExclusive(exclusive !== 0); });
EM_JS(void, korvel_page_output_size, (int* out), {
  const size = korvelPage.outputSize();
  HEAP32[out >> 2] = size[0];
  HEAP32[(out >> 2) + 1] = size[1];
});
EM_JS(void, korvel_page_present,
      (const std::uint8_t* rgba, int width, int height, int destX, int destY, int destW, int destH, int wholeScale,
       int upscale, int filter, double flip),
      {
        korvelPage.present(HEAPU8.buffer, rgba, width, height,
                           {x : destX, y : destY, w : destW, h : destH, wholeScale : wholeScale, upscale : upscale, filter : filter},
                           flip);
      });
EM_JS(int, korvel_page_paused, (), { return korvelPage.isPaused() ? 1 : 0; });
EM_JS(void, korvel_page_pause, (double flip), { korvelPage.pause(flip); });
EM_JS(double, korvel_page_tick_interval, (), { return korvelPage.tickInterval(); });
EM_JS(int, korvel_page_hidden, (), { return document.hidden ? 1 : 0; });
// The program waits here, the page running meanwhile: for the display's next frame (its start time in
// milliseconds), or until the page is visible again.
EM_ASYNC_JS(double, korvel_page_next_tick, (), { return await korvelPage.nextTick(); });
EM_ASYNC_JS(void, korvel_page_when_visible, (), { await korvelPage.whenVisible(); });

constexpr double kYieldEveryMs = 10;  // deterministic: the page gets the thread at least this often

std::int64_t NowNanoseconds() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }

}  // namespace

void WebDisplay::Connect() {
  if (korvel_page_has_canvas() == 0) throw PlatformError("cannot open display: the page has no canvas");
}

void WebDisplay::SetExclusive(bool exclusive) { korvel_page_set_exclusive(exclusive ? 1 : 0); }

void WebDisplay::SetMode(int width, int height) {
  if (width <= 0 || height <= 0) throw PlatformError("SetDisplayMode: bad size");
  width_ = width;
  height_ = height;
  // Opaque from the start: only the colour bytes change after this.
  rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
  korvel_page_set_mode(width, height);
}

void WebDisplay::RestoreMode() {}

void WebDisplay::CreatePrimary(int width, int height) {
  if (width != width_ || height != height_) throw PlatformError("CreateSurface: the primary surface must match the mode");
}

void WebDisplay::AttachBackBuffer() {}

void WebDisplay::Convert(const PresentedFrame& frame) {
  const Image& image = frame.Pixels();
  if (image.width != width_ || image.height != height_) throw PlatformError("Flip: the frame does not match the mode");
  const FrameDamage& damage = frame.Damage();
  auto convertRect = [&](int left, int top, int right, int bottom) {
    left = std::clamp(left, 0, width_);
    right = std::clamp(right, left, width_);
    top = std::clamp(top, 0, height_);
    bottom = std::clamp(bottom, top, height_);
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * width_;
      std::uint8_t* dst = rgba_.data() + (static_cast<std::size_t>(y) * width_) * 4;
      for (int x = left; x < right; ++x) {
        const std::uint32_t p = src[x];
        dst[4 * x] = static_cast<std::uint8_t>(p >> 16);
        dst[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
        dst[4 * x + 2] = static_cast<std::uint8_t>(p);
      }
    }
  };
  // The canvas copy keeps the frame before, so only what may differ is converted.
  if (damage.full || flips_ == 0) {
    convertRect(0, 0, width_, height_);
  } else {
    for (int i = 0; i < damage.count; ++i) {
      const RECT& r = damage.rects[i];
      convertRect(r.left, r.top, r.right, r.bottom);
    }
  }
}

void WebDisplay::Present(const PresentedFrame& frame) {
  if (width_ == 0) throw PlatformError("Flip: no display mode has been set");
  Convert(frame);
  int output[2] = {0, 0};
  korvel_page_output_size(output);
  const Viewport viewport = FitViewport(output[0], output[1], width_, height_, options_.scale);
  ++flips_;
  korvel_page_present(rgba_.data(), width_, height_, viewport.dest.x, viewport.dest.y, viewport.dest.w,
                      viewport.dest.h, viewport.wholeScale, viewport.upscale, static_cast<int>(viewport.filter),
                      static_cast<double>(flips_));
  Wait();
  input_.Pump(width_, height_, options_.scale);
}

void WebDisplay::Wait() {
  if (options_.deterministic) {
    // Virtual time: the flip takes exactly one frame. The page gets the thread now and then (and
    // whenever a test asked to look at this flip), so that it stays responsive.
    if (virtualClock_ != nullptr) virtualClock_->AdvanceFrame();
    if (options_.pauses.count(flips_) != 0) {
      korvel_page_pause(static_cast<double>(flips_));
      while (korvel_page_paused() != 0) emscripten_sleep(5);
      lastYield_ = emscripten_get_now();
    } else if (emscripten_get_now() - lastYield_ >= kYieldEveryMs) {
      emscripten_sleep(0);
      lastYield_ = emscripten_get_now();
    }
    return;
  }
  // Real time. Where the display's rate is known and is 60 Hz, its next frame is the tick; where it
  // is faster, the frame nearest the next 60 Hz deadline; otherwise the deadline itself, on timers.
  // The deadlines are the desktop's rule: absolute, on one grid whose phase a late frame keeps, so
  // that a page that was hidden (no display frames at all: the run pauses) takes no burst on return.
  const double tickMs = korvel_page_tick_interval();
  const WebFrameClock clock = ChooseWebFrameClock(tickMs);
  if (clock == WebFrameClock::kTicks) {
    korvel_page_next_tick();
    return;
  }
  if (clock == WebFrameClock::kTimers && korvel_page_hidden() != 0) {
    // A hidden page's timers crawl at a frame a second: the run waits instead.
    korvel_page_when_visible();
  }
  const std::int64_t deadline = pacer_.NextDeadline(NowNanoseconds());
  if (clock == WebFrameClock::kNearestTick) {
    while (!IsNearestTick(korvel_page_next_tick(), tickMs, static_cast<double>(deadline) / 1e6)) {
    }
  } else {
    // Whole milliseconds, rounded up: a timer is never asked for 0 ms (browsers make that 4 ms) and
    // never wakes before the deadline.
    for (std::int64_t now = NowNanoseconds(); now < deadline; now = NowNanoseconds()) {
      emscripten_sleep(static_cast<unsigned>((deadline - now + 999'999) / 1'000'000));
    }
  }
  // A wait that ended ticks late (the page was hidden, or the thread busy elsewhere) puts the frame in
  // the slot it starts in, so that it is not taken as late once shown and followed by one more at once.
  pacer_.Woke(NowNanoseconds());
}

}  // namespace platform
