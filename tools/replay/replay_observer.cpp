// The replay's draw observer: per-frame facts from the draw calls, then a trace row and a picture per flip.
#include "replay/replay_observer.h"

#include <string_view>
#include <utility>

#include "headless/headless_platform.h"
#include "replay/interrupt.h"
#include "window/korvel_order.h"

namespace replay {

namespace {

// Gathers facts from the blits and text of the frame being drawn, and at each flip joins them with
// the window object's state into a trace row. Ball and splash pictures are recognised by their
// surface labels, the badge by its text, and what was seen lasts until the flip clears it. A flip
// that is listed for a picture also hands its pixels to the shot queue. OnFlip is where the run is
// ended, by throwing for a failed output or a requested stop.
std::string_view BaseName(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// The fixed parts take 8 characters: "pics/ball12.bmp" becomes "ball12.bmp", 10 long, so 2
// characters from position 4 are tested, "12". A plain "ball.bmp" has no number and is not a ball.
bool IsBallLabel(const std::string& label) {
  std::string_view name = BaseName(label);
  if (!name.starts_with("ball") || !name.ends_with(".bmp")) return false;
  return name.size() > 8 && IsDigits(name.substr(4, name.size() - 8));
}

bool IsSplashLabel(const std::string& label) { return std::string_view(label).ends_with("splash.bmp"); }

// The prefix is 9 characters, so "Korvel = 42" leaves "42"; a minus sign fails the digit test.
bool IsBadgeText(const std::string& text) {
  std::string_view t = text;
  return t.starts_with("Korvel = ") && IsDigits(t.substr(9));
}

// The splash is tested first, so it wins even when both flags are -1 (True).
FramePhase PhaseOf(bool splashDrawn, std::int64_t clickState2, std::int64_t fidget) {
  if (splashDrawn) return FramePhase::Splash;
  if (clickState2 == -1 && fidget == -1) return FramePhase::Hold;
  return FramePhase::Scene;
}

ReplayObserver::ReplayObserver(platform::HeadlessPlatform& hp, ObserverSettings settings)
    : hp_(hp), settings_(std::move(settings)) {}

void ReplayObserver::OnBlt(const platform::DirectDrawSurface7& /*dst*/, const platform::RECT& dstRect,
                           const platform::DirectDrawSurface7& src, const platform::RECT& srcRect,
                           std::uint32_t /*flags*/, std::int32_t /*status*/) {
  const std::string& label = src.Label();
  if (IsBallLabel(label)) {
    // A later ball blit in the same frame replaces an earlier one.
    ballDst_ = dstRect;
    ballSrc_ = srcRect;
  } else if (IsSplashLabel(label)) {
    splashDrawn_ = true;
  }
}

void ReplayObserver::OnDrawText(const platform::DirectDrawSurface7& /*dst*/, int /*x*/, int /*y*/,
                                const std::string& text, const platform::TextFont& /*font*/,
                                std::uint32_t /*colour*/) {
  if (IsBadgeText(text)) badgeDrawn_ = true;
}

void ReplayObserver::OnFlip(const platform::PresentedFrame& shown) {
  frames_ = hp_.display.Flips();
  lastTick_ = hp_.clock.GetTickCount();

  if (settings_.trace && order_) {
    const Korvel_Order& s = *order_;
    TraceRow row;
    row.frame = frames_;
    row.tick = lastTick_;
    row.phase = PhaseOf(splashDrawn_, s.ClickState[2], s.Fidget);
    row.Korvel = s.Korvel;
    row.aLeft = s.aLeft;
    row.aTop = s.aTop;
    row.aFrame = s.aFrame;
    row.bFrame = s.bFrame;
    row.BallSize = s.BallSize;
    row.BallStep = s.updateMemory.BallStep;
    row.RightLimit = s.updateMemory.RightLimit;
    row.BottomLimit = s.updateMemory.BottomLimit;
    row.VarySpeedA = s.VarySpeedA;
    row.VarySpeedB = s.VarySpeedB;
    row.zUp = s.zUp;
    row.zLeft = s.zLeft;
    row.SpinState0 = s.SpinState[0];
    row.SpinState1 = s.SpinState[1];
    row.ChangeDirection = s.ChangeDirection;
    row.Fidget = s.Fidget;
    row.Cycle = s.Cycle;
    row.RewindFlag0 = s.updateMemory.RewindFlag[0];
    row.ClickState0 = s.ClickState[0];
    row.ClickState2 = s.ClickState[2];
    row.LayerBadge0 = s.LayerBadge[0];
    row.LayerBadge1 = s.LayerBadge[1];
    row.BadgeCount0 = s.BadgeCount[0];
    row.BadgeCount1 = s.BadgeCount[1];
    row.badgeDrawn = badgeDrawn_;
    // On a splash frame the row's ball rectangles are left unset, even if a ball was blitted.
    if (!splashDrawn_) {
      row.ballDst = ballDst_;
      row.ballSrc = ballSrc_;
    }
    if (!settings_.trace->Write(row)) {
      std::string why;
      // Called for the reason of the failed write, which goes into the exception.
      settings_.trace->Close(why);
      throw ReplayOutputFailure{why};
    }
  }

  if (settings_.shots && settings_.shots->Contains(frames_)) {
    shotPath_ = settings_.outDir;
    shotPath_ += '/';
    shotPath_ += ShotFileName(frames_);
    std::string why;
    // Only the frames saved as pictures are composed at all.
    if (!shotQueue_.Submit(shotPath_, shown.Pixels(), why)) throw ReplayOutputFailure{why};
  }

  splashDrawn_ = false;
  badgeDrawn_ = false;
  ballDst_.reset();
  ballSrc_.reset();

  // Stops come last, so the final flip still has its row and picture. A signal is tested before
  // the count, so it decides the exit status when both apply.
  if (const int signal = InterruptSignal(); signal != 0) throw ReplayStop{signal};
  // With --frames 3, flips 1 and 2 pass and flip 3 throws.
  if (settings_.stopAfter && frames_ >= *settings_.stopAfter) throw ReplayStop{};
}

}  // namespace replay
