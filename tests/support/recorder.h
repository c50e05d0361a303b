// The one recorder of the tests: what the surfaces did, frame by frame, as a draw observer sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"
#include "platform/rect.h"
#include "platform/services.h"
#include "platform/text_font.h"

namespace platform {
// Rectangles in test messages as left, top, right, bottom.
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}
}  // namespace platform

namespace korvel_test {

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

// What one flipped frame showed of the ball and the babe.
struct ShownFrame {
  std::optional<platform::RECT> ballDst;  // where the ball was drawn, if it was
  std::string ballLabel;                  // its picture's file name ("ball6.bmp")
  std::string babeLabel;
};

// The file name part of a surface's label ("/x/bin/babe14.bmp" -> "babe14.bmp").
std::string FileName(const std::string& label);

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
  // The ball and the babe as each flipped frame showed them, one entry per flip.
  std::vector<ShownFrame> Poses() const;

 private:
  std::vector<std::int64_t> keep_;
};

}  // namespace korvel_test
