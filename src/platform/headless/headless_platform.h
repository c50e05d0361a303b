// The headless back-end: no window, a virtual clock, seeded random numbers, scripted input.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/process_exit.h"

namespace platform {

// A display operation the headless display can be told to fail, to exercise failure paths.
enum class DisplayStep { None, Connect, SetExclusive, SetMode, CreatePrimary, AttachBackBuffer, RestoreMode, SetNormal };

// Virtual milliseconds: starts at a given tick and advances 1000/60 ms per flip, fractions carried.
class HeadlessClock final : public TickClock {
 public:
  explicit HeadlessClock(std::uint32_t start = 1000000) { Set(start); }
  std::uint32_t GetTickCount() override;
  void Set(std::uint32_t tick);   // the next reading is `tick`
  void AdvanceFrame();            // + 1000/60 ms
  void AdvanceMs(std::uint32_t ms);
 private:
  std::uint64_t sixtieths_ = 0;  // time in 1/60 ms units, so frames add exactly 1000
};

// Seeded and deterministic; Randomize mixes the seed with the virtual clock's reading, so a run
// repeats exactly. Values queued with Queue are handed out first, whatever the seed.
class HeadlessRandom final : public RandomSource {
 public:
  HeadlessRandom(TickClock& clock, std::uint64_t seed = 1) : clock_(clock), seed_(seed) {}
  void Randomize() override;
  float Rnd() override;
  void Queue(float value) { queued_.push_back(value); }
 private:
  TickClock& clock_;
  std::uint64_t seed_;
  std::uint64_t state_ = 0;
  std::deque<float> queued_;
};

// Input waits here until the system processes messages. Scripted events are queued when the flip
// of their frame has been presented.
class HeadlessInput final : public InputSource {
 public:
  bool PollEvent(InputEvent& event) override;
  bool CloseRequested() override;
  void Push(const InputEvent& event);
  // Helpers that queue what a user's gesture on a point produces.
  void PushClick(int x, int y);           // press (1 click) and release
  void PushDoubleClickPart(int x, int y); // second press (2 clicks) and release
  void PushKey(int code);
  void PushClose();
  bool Empty() const { return queue_.empty(); }
 private:
  std::deque<InputEvent> queue_;
  bool closeRequested_ = false;
};

// Flips do not wait: each presentation advances the clock by one frame, queues the scripted input
// of that frame, and counts. Every other call is logged, and any step can be made to fail.
class HeadlessDisplay final : public DisplayDevice {
 public:
  HeadlessDisplay(HeadlessClock& clock, HeadlessInput& input) : clock_(clock), input_(input) {}
  void Connect() override;
  void SetExclusive(bool exclusive) override;
  void SetMode(int width, int height) override;
  void RestoreMode() override;
  void CreatePrimary(int width, int height) override;
  void AttachBackBuffer() override;
  void Present(const PresentedFrame& frame) override;

  void FailAt(DisplayStep step) { failAt_ = step; }
  // Events to queue right after flip `frame` (1 = the first flip of the run) has been presented.
  void ScheduleInput(std::int64_t frame, const InputEvent& event) { script_[frame].push_back(event); }
  std::int64_t Flips() const { return flips_; }
  // Every call but Present (which is counted): "Connect", "SetExclusive(1)", "SetMode(640,480)", ...
  const std::vector<std::string>& Calls() const { return calls_; }
 private:
  void Step(DisplayStep step, const std::string& call);
  HeadlessClock& clock_;
  HeadlessInput& input_;
  DisplayStep failAt_ = DisplayStep::None;
  std::int64_t flips_ = 0;
  std::map<std::int64_t, std::vector<InputEvent>> script_;
  std::vector<std::string> calls_;
};

// Throws ProcessExit{status}.
class HeadlessTerminator final : public ProcessTerminator {
 public:
  [[noreturn]] void Terminate(int status) override;
};

// All of the above, wired together.
struct HeadlessOptions {
  std::uint32_t tickStart = 1000000;
  std::uint64_t seed = 1;
  bool checkDamage = false;  // the surfaces check every shown frame against a full composition
};

class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(const HeadlessOptions& options = {});
  Platform& services() { return platform_; }
  void SetObserver(DrawObserver* observer) { platform_.observer = observer; }

  HeadlessClock clock;
  HeadlessRandom random;
  HeadlessInput input;
  HeadlessDisplay display;
  HeadlessTerminator terminator;
  Window window;

 private:
  Platform platform_;
};

// Runs `body` (typically a window's Load handler) and returns the status it ended with.
template <typename F>
int RunToExit(F&& body) {
  try {
    body();
  } catch (const ProcessExit& exit) {
    return exit.status;
  }
  return -1;  // the body returned without ending the run
}

}  // namespace platform
