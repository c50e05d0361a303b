// Shared tools of the system's tests: tiny BMP pictures on disk, a recording observer, a headless window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "headless/headless_platform.h"
#include "platform/image.h"
#include "platform/services.h"
#include "platform/text_font.h"
#include "shell/korvel_order.h"

namespace korvel_test {

// Writes a 24-bit bottom-up BMP of width x height whose pixel at x, y is colour(x, y) (0x00RRGGBB).
void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& colour);

// A directory of its own under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The fixture pictures' colours: every picture one solid colour, so that a frame's pixels tell
// which sprite won where.
inline constexpr std::uint32_t kBackdropColour = 0x000080;
inline constexpr std::uint32_t kRocksColour = 0x808080;
inline constexpr std::uint32_t kSignColour = 0xA05000;
inline constexpr std::uint32_t kBabeColour = 0xFFC0A0;
inline constexpr std::uint32_t kBallColour = 0xFF00FF;
inline constexpr std::uint32_t kSplashColour = 0x00A0A0;
inline constexpr std::uint32_t kKeyGreen = 0x00FF00;
// The babe picture's left 10 columns are pure green, so the key can be seen working.
inline constexpr int kBabeKeyedColumns = 10;

// The 41 scene file names in the order they are loaded, then "splash.bmp".
std::vector<std::string> SceneFileNames();

// Writes all 42 pictures at their layers' sizes into `dir`.
void WriteFixturePictures(const std::filesystem::path& dir);

// What the surfaces did, as the tests look at it.
struct BltRecord {
  std::string src;  // the source surface's label (a path, "primary", "backbuffer", ...)
  platform::RECT dstRect;
  platform::RECT srcRect;
  std::uint32_t flags = 0;
  std::int32_t status = 0;
};
struct TextRecord {
  int x = 0;
  int y = 0;
  std::string text;
  platform::TextFont font;
  std::uint32_t colour = 0;
};
struct FrameRecord {
  std::vector<BltRecord> blts;
  std::vector<TextRecord> texts;
  std::vector<platform::RECT> fills;  // colour fills made while this frame was being drawn
};

// Records every frame's blits, texts and fills (frame n = what led to flip n; index 0 is flip 1),
// every release, and the shown pixels of chosen flips.
class Recorder final : public platform::DrawObserver {
 public:
  void OnBlt(const platform::DirectDrawSurface7& dst, const platform::RECT& dstRect,
             const platform::DirectDrawSurface7& src, const platform::RECT& srcRect,
             std::uint32_t flags, std::int32_t status) override;
  void OnColorFill(const platform::DirectDrawSurface7& dst, const platform::RECT& rect,
                   std::uint32_t colour, std::int32_t status) override;
  void OnDrawText(const platform::DirectDrawSurface7& dst, int x, int y, const std::string& text,
                  const platform::TextFont& font, std::uint32_t colour) override;
  void OnFlip(const platform::PresentedFrame& shown) override;
  void OnRelease(const std::string& label) override;

  void KeepShownFrame(std::int64_t flip) { keep_.push_back(flip); }

  std::vector<FrameRecord> frames{FrameRecord{}};  // the last one is the frame being drawn
  std::vector<std::string> releases;
  std::vector<std::pair<std::int64_t, platform::Image>> shown;
  std::int64_t flips = 0;

  const FrameRecord& Frame(std::int64_t flip) const { return frames.at(static_cast<std::size_t>(flip - 1)); }
  const platform::Image& Shown(std::int64_t flip) const;

 private:
  std::vector<std::int64_t> keep_;
};

// A headless platform, a recorder on it, and a window object reading pictures from `appDir`.
struct Rig {
  explicit Rig(const std::string& appDir, const platform::HeadlessOptions& options = {});
  platform::HeadlessPlatform headless;
  Recorder recorder;
  std::ostringstream errors;
  Korvel_Order order;

  // The program's own display take-over (the first part of InitializeDirectX), without the splash,
  // so that a test of loading or composition does not pay for 2000 frames.
  void TakeDisplay();
  // TakeDisplay, the start values, a splash-like font (Bold True as the splash leaves it) and LoadSurfaces.
  void PrepareScene();
};

}  // namespace korvel_test
