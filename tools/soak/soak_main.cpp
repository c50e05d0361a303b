// korvel-soak: a long headless run with random clicks, double clicks and keys, checking the scene's
// invariants after every frame and the process's memory at the start and the end.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "cli/option_parser.h"
#include "platform/executable_dir.h"
#include "headless/headless_platform.h"
#include "soft/run_diagnostics.h"
#include "scene/scene_invariants.h"
#include "window/korvel_order.h"
#include "shell/main_loop.h"

namespace {

// Ends the run from inside a flip; not a std::exception, so no error trap of the system catches it.
struct SoakStop {};

// The resident set size of this process in KiB (VmRSS), or -1 where /proc cannot tell.
long ResidentKiB(std::string_view field = "VmRSS:") {
  // The kernel writes this file as one "Name: value" line per field. If it cannot be opened, the
  // first getline fails and the function falls through to -1.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind with position 0 tests only for a prefix. stol skips the blanks after the colon and
    // stops at the unit, so "VmRSS:    5124 kB" gives 5124.
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// After each flip: checks the invariants, now and then gives the program some input, and stops.
class SoakObserver final : public platform::DrawObserver {
 public:
  SoakObserver(platform::HeadlessInput& input, std::int64_t frames, std::uint64_t seed)
      : input_(input), frames_(frames), random_(seed) {}

  // Keeps only the address, so the order must outlive every later flip. Flips before this call are
  // counted but not checked.
  void Watch(const Korvel_Order& order) { order_ = &order; }

  // The check comes before the new input, so a broken invariant stems from earlier frames, not
  // from the gesture pushed in this call. The last frame is also checked before the stop.
  void OnFlip(const platform::PresentedFrame&) override {
    ++flips;
    if (order_ != nullptr) {
      std::string broken = BrokenInvariants(*order_);
      ++checks;
      if (!broken.empty()) {
        ++brokenFrames;
        // Only the first five broken frames are printed, to keep a long run's output readable;
        // brokenFrames still counts them all.
        if (brokenFrames <= 5) std::cerr << "korvel-soak: frame " << flips << ": " << broken << "\n";
      }
    }
    // Equality takes this sample once. A run shorter than kMemoryStartFrame leaves the start value
    // at -1.
    if (flips == kMemoryStartFrame) rssStartKiB = ResidentKiB();
    GiveInput();
    if (flips >= frames_) {
      rssEndKiB = ResidentKiB();
      // Unwinds out of the program's main loop to the handler in main, which treats it as the
      // normal end.
      throw SoakStop{};
    }
  }

  static constexpr std::int64_t kMemoryStartFrame = 3000;  // the scene is loaded and running by then
  std::int64_t flips = 0;
  std::int64_t checks = 0;
  std::int64_t brokenFrames = 0;
  std::int64_t clicks = 0, doubleClicks = 0, splitParts = 0, keys = 0;
  long rssStartKiB = -1;
  long rssEndKiB = -1;

 private:
  void GiveInput() {
    // About one gesture a second and a half of display time, of every kind the hotspot takes.
    std::uniform_int_distribution<int> pick(0, 89);
    const RECTCentre centre = Centre();
    // Five of the 90 equally likely values push input, so a gesture comes on average once in 18
    // flips; plain clicks are twice as likely as each other kind.
    switch (pick(random_)) {
      case 0: case 1:
        input_.PushClick(centre.x, centre.y);
        ++clicks;
        break;
      case 2:
        input_.PushClick(centre.x, centre.y);
        // The click and this part together count as one double click and leave the clicks counter
        // alone.
        input_.PushDoubleClickPart(centre.x, centre.y);
        ++doubleClicks;
        break;
      case 3:
        input_.PushDoubleClickPart(centre.x, centre.y);  // a double click split across frames
        ++splitParts;
        break;
      case 4: {
        std::uniform_int_distribution<int> code(0, 255);
        int c = code(random_);
        // Code 32 is replaced rather than drawn again, so 33 comes up twice as often as any other
        // code.
        if (c == 32) c = 33;  // everything but the space bar
        input_.PushKey(c);
        ++keys;
        break;
      }
      default:
        break;
    }
  }

  struct RECTCentre { int x, y; };
  static RECTCentre Centre() {
    const platform::RECT r = Korvel_Order::kHotspotRect;
    // Integer division drops a half: edges 10 and 21 give 15.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  platform::HeadlessInput& input_;
  std::int64_t frames_;
  std::mt19937_64 random_;
  const Korvel_Order* order_ = nullptr;
};

// korvel-soak's table of options.
cli::Program SoakProgram(std::uint64_t& frames, std::uint64_t& seed, std::string& assets) {
  return cli::Program{
      .name = "korvel-soak",
      .summary = "Runs the demo headless for a long time with random clicks, double clicks and keys,\n"
                 "checking the scene's invariants after every frame and the memory at the start and the end.",
      .options =
          {
              {"--frames", "N", "stop after N frames (default 1000000)",
               [&frames](const std::string& v) -> std::string {
                 auto n = cli::ParseDecimal(v, std::numeric_limits<std::int64_t>::max());
                 if (!n || *n == 0) return "--frames wants a whole number of frames, 1 or more, not " + cli::Quoted(v);
                 frames = *n;
                 return "";
               }},
              {"--seed", "S", "the seed of the random input and of the program's random source (default 1)",
               [&seed](const std::string& v) -> std::string {
                 auto n = cli::ParseDecimal(v, std::numeric_limits<std::uint64_t>::max());
                 if (!n) return "--seed wants a whole number from 0 to 18446744073709551615, not " + cli::Quoted(v);
                 seed = *n;
                 return "";
               }},
              {"--assets", "DIR", "read the pictures from DIR (default: the executable's directory)",
               cli::StoreText(assets, "--assets needs a directory")},
          },
      .epilogue = "Exit status: 0 when every invariant held in every frame, 1 otherwise, 2 for a bad command line.",
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t frames = 1000000, seed = 1;
  std::string assets;
  const cli::Program program = SoakProgram(frames, seed, assets);
  if (auto status = cli::Finish(program, cli::Parse(program, argc, argv))) return *status;
  if (assets.empty()) assets = platform::ExecutableDirectory();

  platform::HeadlessPlatform hp(platform::HeadlessOptions{
      .tickStart = 1000000, .seed = seed, .checkDamage = platform::ReadRunDiagnostics().checkDamage});
  SoakObserver observer(hp.input, static_cast<std::int64_t>(frames), seed);
  hp.SetObserver(&observer);
  int status = -1;
  {
    Korvel_Order order(hp.services(), assets);
    observer.Watch(order);
    try {
      status = platform::RunToExit([&] { Load(order); });
    } catch (const SoakStop&) {
      status = 0;
    }
  }
  const long rssPeak = ResidentKiB("VmHWM:");
  // Figures that were never taken (a run shorter than the memory's first frame, or one that ended
  // before its last) or that /proc could not give are said to be missing, not printed as numbers.
  const auto kib = [](long value) { return value < 0 ? std::string("unknown") : std::to_string(value) + " KiB"; };
  const bool stoppedEarly = status != 0 || observer.flips < static_cast<std::int64_t>(frames);
  std::string memory = observer.flips >= SoakObserver::kMemoryStartFrame
                           ? "RSS at frame " + std::to_string(SoakObserver::kMemoryStartFrame) + " " + kib(observer.rssStartKiB)
                           : "no RSS at frame " + std::to_string(SoakObserver::kMemoryStartFrame) + " (the run had " +
                                 std::to_string(observer.flips) + " frames)";
  memory += stoppedEarly ? ", none at the last frame" : ", at the last frame " + kib(observer.rssEndKiB);
  memory += ", peak " + kib(rssPeak);
  std::printf(
      "korvel-soak: frames %lld of %llu, invariant checks %lld, frames with a broken invariant %lld; input: %lld clicks, "
      "%lld double clicks, %lld lone double-click parts, %lld keys; %s\n",
      static_cast<long long>(observer.flips), static_cast<unsigned long long>(frames),
      static_cast<long long>(observer.checks), static_cast<long long>(observer.brokenFrames),
      static_cast<long long>(observer.clicks), static_cast<long long>(observer.doubleClicks),
      static_cast<long long>(observer.splitParts), static_cast<long long>(observer.keys), memory.c_str());
  if (stoppedEarly) {
    std::fflush(stdout);
    std::fprintf(stderr, "korvel-soak: the run stopped early, at frame %lld of %llu, with status %d\n",
                 static_cast<long long>(observer.flips), static_cast<unsigned long long>(frames), status);
    return 1;
  }
  return observer.brokenFrames == 0 && observer.checks > 0 ? 0 : 1;
}
