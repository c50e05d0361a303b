// korvel-textpack: renders every line the program draws with the native text renderer and packs the
// coverage masks into one file, for builds that have no rasteriser of their own (the web page).
//
// The lines are found by running the program headless through its splash and into the scene, with
// clicks on the hotspot, and noting each (font, text) drawn; the layer badge is packed in all four
// of its values in every font it was drawn in, whichever values the run happened to show.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/headless_platform.h"
#include "platform/error.h"
#include "platform/executable_dir.h"
#include "scene/overlay_texts.h"
#include "shell/main_loop.h"
#include "text/text_pack.h"
#include "text/text_renderer.h"
#include "window/korvel_order.h"

namespace {

constexpr std::int64_t kFrames = 2400;  // the splash's 2000 flips, then the scene with clicks
// Large enough for any line of the program at its sizes; a line that reaches an edge is refused.
constexpr int kCanvasWidth = 4096;
constexpr int kCanvasHeight = 512;
constexpr int kOrigin = 64;  // the line's drawing point, with room for anything left of or above it

struct Stop {};

struct Drawn {
  platform::TextFont font;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

class LineRecorder final : public platform::DrawObserver {
 public:
  explicit LineRecorder(platform::HeadlessDisplay& display) : display_(display) {}
  void OnDrawText(const platform::DirectDrawSurface7& /*dst*/, int /*x*/, int /*y*/, const std::string& text,
                  const platform::TextFont& font, std::uint32_t /*colour*/) override {
    Add(Drawn{font, text});
  }
  void OnFlip(const platform::PresentedFrame& /*shown*/) override {
    if (display_.Flips() >= kFrames) throw Stop{};
  }
  void Add(const Drawn& line) {
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  std::vector<Drawn> lines;

 private:
  platform::HeadlessDisplay& display_;
};

bool IsBadge(const std::string& text) {
  for (Integer k = 0; k <= 3; ++k) {
    if (text == BadgeText(k)) return true;
  }
  return false;
}

platform::PackedLine Render(platform::TextRenderer& renderer, const Drawn& line) {
  platform::Image canvas(kCanvasWidth, kCanvasHeight, 0);
  // White on black: each channel of a pixel is then exactly the line's coverage there.
  renderer.Draw(canvas, kOrigin, kOrigin, line.text, line.font, 0xFFFFFF);
  int left = kCanvasWidth, top = kCanvasHeight, right = 0, bottom = 0;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      if ((canvas.At(x, y) & 0xFF) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  platform::PackedLine packed;
  packed.face = line.font.Name;
  packed.quarterPoints = platform::TextQuarterPoints(line.font.Size);
  packed.bold = line.font.Bold;
  packed.italic = line.font.Italic;
  packed.underline = line.font.Underline;
  packed.text = line.text;
  if (right == 0) {
    packed.coverage = platform::MakeCoverage(0, 0, {});
    return packed;
  }
  if (left == 0 || top == 0 || right == kCanvasWidth || bottom == kCanvasHeight) {
    throw platform::PlatformError("the line \"" + line.text + "\" does not fit the packing canvas");
  }
  std::vector<std::uint8_t> alpha;
  alpha.reserve(static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) alpha.push_back(static_cast<std::uint8_t>(canvas.At(x, y) & 0xFF));
  }
  packed.dx = left - kOrigin;
  packed.dy = top - kOrigin;
  packed.coverage = platform::MakeCoverage(right - left, bottom - top, std::move(alpha));
  return packed;
}

int Usage(const char* why) {
  if (why != nullptr) std::cerr << "korvel-textpack: " << why << "\n";
  std::cerr << "usage: korvel-textpack --out FILE [--assets DIR]\n"
               "  Packs the coverage of every line the program draws into FILE; the pictures are read\n"
               "  from DIR (default: this executable's directory).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, assets;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out" || arg == "--assets") && i + 1 < argc) {
      (arg == "--out" ? out : assets) = argv[++i];
    } else if (arg == "--help") {
      Usage(nullptr);
      return 0;
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }
  if (out.empty()) return Usage("--out is required");
  try {
    if (assets.empty()) assets = platform::ExecutableDirectory();

    platform::HeadlessPlatform hp;
    LineRecorder recorder(hp.display);
    hp.SetObserver(&recorder);
    const platform::RECT& spot = Korvel_Order::kHotspotRect;
    const int cx = (spot.left + spot.right) / 2, cy = (spot.top + spot.bottom) / 2;
    // Clicks and double clicks in the scene, so that the badge shows in every font it is drawn in.
    for (std::int64_t frame : {2100, 2200}) {
      hp.display.ScheduleInput(frame, {platform::InputEvent::Kind::ButtonDown, 0, cx, cy, 1});
      hp.display.ScheduleInput(frame, {platform::InputEvent::Kind::ButtonUp, 0, cx, cy, 1});
    }
    hp.display.ScheduleInput(2300, {platform::InputEvent::Kind::ButtonDown, 0, cx, cy, 2});
    hp.display.ScheduleInput(2300, {platform::InputEvent::Kind::ButtonUp, 0, cx, cy, 2});
    std::ostringstream errors;
    {
      Korvel_Order order(hp.services(), assets, errors);
      try {
        const int status = platform::RunToExit([&] { Load(order); });
        std::cerr << "korvel-textpack: the run ended early (status " << status << "): " << errors.str();
        return 1;
      } catch (const Stop&) {
      }
    }
    hp.SetObserver(nullptr);

    const std::vector<Drawn> seen = recorder.lines;
    for (const Drawn& line : seen) {
      if (!IsBadge(line.text)) continue;
      for (Integer k = 0; k <= 3; ++k) recorder.Add(Drawn{line.font, BadgeText(k)});
    }
    platform::TextRenderer renderer;
    std::vector<platform::PackedLine> packed;
    for (const Drawn& line : recorder.lines) packed.push_back(Render(renderer, line));
    const std::vector<std::uint8_t> bytes = platform::EncodeTextPack(packed);

    const std::string temporary = out + ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      file.close();
      if (!file) throw platform::PlatformError("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0) throw platform::PlatformError("cannot rename " + temporary + " to " + out);
    std::cout << "korvel-textpack: " << packed.size() << " lines, " << bytes.size() << " bytes in " << out << "\n";
  } catch (const platform::PlatformError& error) {
    std::cerr << "korvel-textpack: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
