// Shared tools of the system's tests.
#include "system_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "platform/ddraw.h"
#include "display/display.h"
#include "scene/scene_layout.h"
#include "shell/main_loop.h"

namespace korvel_test {

namespace {

// Appends the low bytes of value, least significant first, by shifting, so the result does not
// depend on the host's byte order: PutLe(out, 54, 4) appends 36 00 00 00 in hex.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& colour) {
  // BMP rows are padded to a multiple of four bytes: a width of 10 has 30 bytes of pixels, and (30
  // + 3) / 4 * 4 gives 32.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string out;
  out += "BM";
  // The two headers take 14 + 40 = 54 bytes and the pixels follow at once, so 54 serves both in
  // the file size here and as the pixel offset below.
  PutLe(out, 54 + imageBytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, imageBytes, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  // A positive height in the header means the bottom row is stored first, so the rows are written
  // from height - 1 down to 0.
  for (int row = height - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, row);
      // Pixels are stored blue, green, red: 0xA05000 becomes the bytes 00 50 A0.
      line.push_back(static_cast<char>(c & 0xFF));
      line.push_back(static_cast<char>((c >> 8) & 0xFF));
      line.push_back(static_cast<char>((c >> 16) & 0xFF));
    }
    line.resize(static_cast<std::size_t>(rowBytes), '\0');
    out += line;
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A stream that failed to open stays failed through write, so this one test covers both cases.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, which
  // afterwards holds the created directory's name.
  std::string pattern = (std::filesystem::temp_directory_path() / "korvel-system-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor, which would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The list stops at background.bmp; splash.bmp is not in it, although WriteFixturePictures writes
// that picture too.
std::vector<std::string> SceneFileNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kBallFrames; ++i) names.push_back("ball" + std::to_string(i) + ".bmp");
  for (int i = 0; i < kBabeFrames; ++i) names.push_back("babe" + std::to_string(i) + ".bmp");
  names.push_back("sign.bmp");
  names.push_back("rocks.bmp");
  names.push_back("background.bmp");
  return names;
}

void WriteFixturePictures(const std::filesystem::path& dir) {
  // The colour is captured by value because the returned function outlives the call that made it.
  auto solid = [](std::uint32_t c) { return [c](int, int) { return c; }; };
  auto write = [&](const std::string& name, const SpriteLayout& sprite,
                   const std::function<std::uint32_t(int, int)>& colour) {
    WriteBmp(dir / name, static_cast<int>(sprite.wide), static_cast<int>(sprite.high), colour);
  };
  for (int i = 0; i < kBallFrames; ++i) write("ball" + std::to_string(i) + ".bmp", kBallSprite, solid(kBallColour));
  for (int i = 0; i < kBabeFrames; ++i) {
    write("babe" + std::to_string(i) + ".bmp", kBabeSprite,
          [](int x, int) { return x < kBabeKeyedColumns ? kKeyGreen : kBabeColour; });
  }
  write("sign.bmp", kSignSprite, solid(kSignColour));
  write("rocks.bmp", kRocksSprite, solid(kRocksColour));
  write("background.bmp", kBackgroundSprite, solid(kBackdropColour));
  // The splash: solid, with a green square in its middle that must stay undrawn.
  write("splash.bmp", kSplashSprite, [](int x, int y) {
    // The bounds are half open: 100 to 199 each way is green, and x = 200 is splash colour again.
    return (x >= 100 && x < 200 && y >= 100 && y < 200) ? kKeyGreen : kSplashColour;
  });
}

void Recorder::OnBlt(const platform::DirectDrawSurface7& /*dst*/, const platform::RECT& dstRect,
                     const platform::DirectDrawSurface7& src, const platform::RECT& srcRect,
                     std::uint32_t flags, std::int32_t status) {
  // frames starts with one record and OnFlip appends another, so back() has a record even before
  // the first flip. The status is stored as given, without filtering.
  frames.back().blts.push_back(BltRecord{src.Label(), dstRect, srcRect, flags, status});
}

void Recorder::OnColorFill(const platform::DirectDrawSurface7& /*dst*/, const platform::RECT& rect,
                           std::uint32_t /*colour*/, std::int32_t /*status*/) {
  frames.back().fills.push_back(rect);
}

void Recorder::OnDrawText(const platform::DirectDrawSurface7& /*dst*/, int x, int y,
                          const std::string& text, const platform::TextFont& font,
                          std::uint32_t colour) {
  frames.back().texts.push_back(TextRecord{x, y, text, font, colour});
}

void Recorder::OnFlip(const platform::PresentedFrame& shownFrame) {
  // Counting comes first, so the first flip is number 1 and its drawing is in frames[0].
  ++flips;
  for (std::int64_t wanted : keep_) {
    // The pixels are kept only if KeepShownFrame was called with this number before the flip
    // happened.
    if (wanted == flips) shown.emplace_back(flips, shownFrame.Pixels());
  }
  // Opens the record of the next frame, so after n flips frames holds n + 1 records, the last one
  // unfinished.
  frames.emplace_back();
}

void Recorder::OnRelease(const std::string& label) { releases.push_back(label); }

// Throws for a flip that was not asked for in time or has not happened yet. The reference points
// into shown, so keeping a later flip can invalidate it.
const platform::Image& Recorder::Shown(std::int64_t flip) const {
  for (const auto& [number, image] : shown) {
    if (number == flip) return image;
  }
  throw std::out_of_range("flip " + std::to_string(flip) + " was not kept");
}

// Members are built in declaration order, so headless and errors must stay declared before order,
// which receives both. The observer is attached last, so nothing done while order is constructed
// is recorded.
Rig::Rig(const std::string& appDir, const platform::HeadlessOptions& options)
    : headless(options), order(headless.services(), appDir, errors) {
  headless.SetObserver(&recorder);
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
void Rig::TakeDisplay() { ::TakeDisplay(order); }

void Rig::PrepareScene() {
  TakeDisplay();
  order.Korvel = 1;
  order.BallSize = 0.7f;
  // The font as the splash leaves it.
  platform::TextFont font;
  font.Name = "Arial";
  font.Size = 10;
  font.Bold = true;
  order.TextFont = font;
  LoadSurfaces(order);
}

}  // namespace korvel_test
