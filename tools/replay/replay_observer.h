// The replay's draw observer: what each frame drew, the trace row and picture of each flip, and the stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ddraw.h"
#include "platform/services.h"
#include "replay/png_shot.h"
#include "replay/shot_queue.h"
#include "replay/shot_list.h"
#include "replay/trace_writer.h"

namespace platform {
class HeadlessPlatform;
}
class Korvel_Order;

namespace replay {

// Thrown from a flip once the requested number of flips has been made, or SIGINT or SIGTERM has
// come. Deliberately not derived
// from std::exception, so that no error trap of the system catches it.
struct ReplayStop {
  int signal = 0;  // SIGINT or SIGTERM when a signal asked for the stop
};

// Thrown from a flip when the trace or a picture cannot be written; not a std::exception either.
struct ReplayOutputFailure {
  std::string message;
};

// True for a surface label that names a ball picture ("<dir>/ballN.bmp").
bool IsBallLabel(const std::string& label);
// True for a surface label that names the splash picture.
bool IsSplashLabel(const std::string& label);
// True for the layer badge's text ("Korvel = N").
bool IsBadgeText(const std::string& text);

// The phase of a frame: the splash while the splash picture is drawn; a held pose while the busy
// flag and Fidget are both True (only the kick holds poses); the scene otherwise.
FramePhase PhaseOf(bool splashDrawn, std::int64_t clickState2, std::int64_t fidget);

struct ObserverSettings {
  TraceWriter* trace = nullptr;        // null: no trace
  const ShotList* shots = nullptr;     // null or empty: no pictures
  std::string outDir = ".";
  std::optional<std::int64_t> stopAfter;  // throw ReplayStop after this flip
};

class ReplayObserver final : public platform::DrawObserver {
 public:
  ReplayObserver(platform::HeadlessPlatform& hp, ObserverSettings settings);

  // The window object whose state the rows show; no row is written before it is set.
  void Watch(const Korvel_Order& order) { order_ = &order; }

  void OnBlt(const platform::DirectDrawSurface7& dst, const platform::RECT& dstRect,
             const platform::DirectDrawSurface7& src, const platform::RECT& srcRect, std::uint32_t flags,
             std::int32_t status) override;
  void OnDrawText(const platform::DirectDrawSurface7& dst, int x, int y, const std::string& text,
                  const platform::TextFont& font, std::uint32_t colour) override;
  void OnFlip(const platform::PresentedFrame& shown) override;

  // The flips made so far, and the clock's reading at the last of them (0 before the first).
  std::int64_t Frames() const { return frames_; }
  std::uint32_t LastTick() const { return lastTick_; }
  // Waits for the pictures still being written; false with the first failure not yet reported
  // (a failure is reported from the flip of the next picture, or here).
  bool FinishShots(std::string& why) { return shotQueue_.Finish(why); }

 private:
  platform::HeadlessPlatform& hp_;
  ObserverSettings settings_;
  const Korvel_Order* order_ = nullptr;
  ShotQueue shotQueue_;
  std::string shotPath_;
  // What the frame being drawn has done so far; cleared at each flip.
  bool splashDrawn_ = false;
  bool badgeDrawn_ = false;
  std::optional<platform::RECT> ballDst_, ballSrc_;
  std::int64_t frames_ = 0;
  std::uint32_t lastTick_ = 0;
};

}  // namespace replay
