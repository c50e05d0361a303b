// Shared tools of the behaviour tests: a scripted clock, a recorder of the poses shown, a window.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "shell/korvel_order.h"

namespace platform {
// Rectangles in test messages as left, top, right, bottom.
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}
}  // namespace platform

namespace behaviour_test {

// Hands out queued readings in order; once they run out it repeats the last one. Counts readings.
class ScriptedClock final : public platform::TickClock {
 public:
  std::uint32_t GetTickCount() override;
  void Queue(std::initializer_list<std::uint32_t> readings);
  int reads = 0;

 private:
  std::deque<std::uint32_t> queued_;
  std::uint32_t last_ = 0;
};

// A random source that logs its calls ("Randomize", "Rnd") and hands out queued numbers.
class SpyRandom final : public platform::RandomSource {
 public:
  void Randomize() override { calls.push_back("Randomize"); }
  float Rnd() override;
  void Queue(std::initializer_list<float> values) { queued_.insert(queued_.end(), values.begin(), values.end()); }
  std::vector<std::string> calls;

 private:
  std::deque<float> queued_;
};

// What one flipped frame showed of the ball and the babe.
struct ShownFrame {
  std::optional<platform::RECT> ballDst;  // where the ball was drawn, if it was
  std::string ballLabel;                  // its surface's file path
  std::string babeLabel;
};

// Records, per flip, the ball's blit rectangle and the surfaces of the ball and the babe.
class PoseRecorder final : public platform::DrawObserver {
 public:
  void OnBlt(const platform::DirectDrawSurface7& dst, const platform::RECT& dstRect,
             const platform::DirectDrawSurface7& src, const platform::RECT& srcRect, std::uint32_t flags,
             std::int32_t status) override;
  void OnFlip(const platform::PresentedFrame& shown) override;

  std::vector<ShownFrame> frames;

 private:
  ShownFrame current_;
};

// The file name part of a surface's label ("/x/bin/babe14.bmp" -> "babe14.bmp").
std::string FileName(const std::string& label);

// A window object on the headless back-end, optionally with a clock or random source of the test's
// own in place of the headless ones, and with a pose recorder watching its surfaces.
struct SceneRig {
  explicit SceneRig(platform::TickClock* clock = nullptr, platform::RandomSource* random = nullptr,
                    const platform::HeadlessOptions& options = {});
  SceneRig(const SceneRig&) = delete;
  SceneRig& operator=(const SceneRig&) = delete;

  // The program's own start values, with the layer records LoadSurfaces gives.
  void SetStartValues();
  // Takes the headless display as start-up does and loads the generated pictures.
  void LoadScene();

  platform::HeadlessPlatform headless;
  platform::Platform services;
  PoseRecorder recorder;
  Korvel_Order order;
};

// Where the build puts the generated pictures.
std::string PictureDir();

}  // namespace behaviour_test
