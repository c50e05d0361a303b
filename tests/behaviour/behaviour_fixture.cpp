// Shared tools of the behaviour tests.
#include "behaviour_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "display/display.h"
#include "scene/scene_layout.h"
#include "shell/main_loop.h"

namespace behaviour_test {

// Stands in for the clock, the random source and the draw observer, and builds a scene on the
// headless back-end for the behaviour tests. Queued clock readings and random numbers are consumed
// in order, while blits gather into a pending frame that each flip stores. SceneRig wires these
// parts into one Korvel_Order; its start values suffice for state tests, and LoadScene adds a
// display and real pictures.
std::uint32_t ScriptedClock::GetTickCount() {
  ++reads;
  if (!queued_.empty()) {
    last_ = queued_.front();
    queued_.pop_front();
  }
  return last_;
}

void ScriptedClock::Queue(std::initializer_list<std::uint32_t> readings) {
  queued_.insert(queued_.end(), readings.begin(), readings.end());
}

float SpyRandom::Rnd() {
  calls.push_back("Rnd");
  // Unlike the clock, an empty queue is an error here, so code that draws more numbers than the
  // test planned stops at once. The call is logged before the throw.
  if (queued_.empty()) throw std::logic_error("SpyRandom: no number queued");
  const float value = queued_.front();
  queued_.pop_front();
  return value;
}

void PoseRecorder::OnBlt(const platform::DirectDrawSurface7& /*dst*/, const platform::RECT& dstRect,
                         const platform::DirectDrawSurface7& src, const platform::RECT& /*srcRect*/,
                         std::uint32_t /*flags*/, std::int32_t /*status*/) {
  const std::string name = FileName(src.Label());
  // Searching backwards from position 0 can match only at the start, making this a prefix test:
  // ball3.bmp matches, background.bmp does not.
  if (name.rfind("ball", 0) == 0) {
    current_.ballDst = dstRect;
    current_.ballLabel = name;
  } else if (name.rfind("babe", 0) == 0) {
    current_.babeLabel = name;
  }
}

void PoseRecorder::OnFlip(const platform::PresentedFrame& /*shown*/) {
  frames.push_back(current_);
  // Starting from an empty record means a frame that draws no ball shows no rectangle, instead of
  // the previous frame's.
  current_ = ShownFrame{};
}

std::string FileName(const std::string& label) { return std::filesystem::path(label).filename().string(); }

std::string PictureDir() { return KORVEL_BIN_DIR; }

SceneRig::SceneRig(platform::TickClock* clock, platform::RandomSource* random,
                   const platform::HeadlessOptions& options)
    : headless(options),
      services{headless.display, clock != nullptr ? *clock : headless.clock,
               random != nullptr ? *random : headless.random,
               headless.input,   headless.terminator, headless.window, &recorder},
      order(services, PictureDir()) {}

void SceneRig::SetStartValues() {
  ::SetStartValues(order);
  // The layer records are filled in directly, so tests can move the scene without loading a
  // picture.
  Korvel_Order& o = order;
  PlaceLayer(o.aTop, o.aLeft, o.aWide, o.aHigh, kBallSprite);
  PlaceLayer(o.bTop, o.bLeft, o.bWide, o.bHigh, kBabeSprite);
  PlaceLayer(o.cTop, o.cLeft, o.cWide, o.cHigh, kSignSprite);
  PlaceLayer(o.dTop, o.dLeft, o.dWide, o.dHigh, kRocksSprite);
  PlaceLayer(o.eTop, o.eLeft, o.eWide, o.eHigh, kBackgroundSprite);
  o.aFrame = 0;
  o.bFrame = 0;
}

void SceneRig::LoadScene() {
  if (!std::filesystem::exists(PictureDir() + "/ball0.bmp")) {
    throw std::runtime_error("the generated pictures are missing from " + PictureDir());
  }
  // The display comes first, as surfaces are created from its DirectDraw object.
  TakeDisplay(order);
  LoadSurfaces(order);
}

}  // namespace behaviour_test
