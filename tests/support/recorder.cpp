// The recorder of the tests.
#include "support/recorder.h"

#include <filesystem>
#include <stdexcept>

#include "platform/ddraw.h"

namespace korvel_test {

// A label without a directory, such as "primary", comes back unchanged.
std::string FileName(const std::string& label) { return std::filesystem::path(label).filename().string(); }

void Recorder::OnBlt(const platform::DirectDrawSurface7& /*dst*/, const platform::RECT& dstRect,
                     const platform::DirectDrawSurface7& src, const platform::RECT& srcRect,
                     std::uint32_t flags, std::int32_t status) {
  // Blits that failed are recorded too, with their status. `frames` starts with one record, so
  // there is a last one even before the first flip.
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

// Counting comes first, so flips are numbered from 1, and a flip's pixels are kept only if
// KeepShownFrame named it beforehand. The new record at the end receives what is drawn next, which
// leaves `frames` one longer than `flips`.
void Recorder::OnFlip(const platform::PresentedFrame& shownFrame) {
  ++flips;
  for (std::int64_t wanted : keep_) {
    if (wanted == flips) shown.emplace_back(flips, shownFrame.Pixels());
  }
  frames.emplace_back();
}

void Recorder::OnRelease(const std::string& label) { releases.push_back(label); }

// Raises std::out_of_range for a flip that was not asked for or has not happened yet.
const platform::Image& Recorder::Shown(std::int64_t flip) const {
  for (const auto& [number, image] : shown) {
    if (number == flip) return image;
  }
  throw std::out_of_range("flip " + std::to_string(flip) + " was not kept");
}

std::vector<ShownFrame> Recorder::Poses() const {
  std::vector<ShownFrame> poses;
  // Stops at the last flip, which leaves out the frame still being drawn.
  for (std::int64_t flip = 1; flip <= flips; ++flip) {
    ShownFrame pose;
    for (const BltRecord& blt : Frame(flip).blts) {
      const std::string name = FileName(blt.src);
      // Searching backwards from position 0 matches only at the start of the name. When a frame
      // draws the ball twice the later blit wins, and a frame without it keeps `ballDst` empty.
      if (name.rfind("ball", 0) == 0) {
        pose.ballDst = blt.dstRect;
        pose.ballLabel = name;
      } else if (name.rfind("babe", 0) == 0) {
        pose.babeLabel = name;
      }
    }
    poses.push_back(pose);
  }
  return poses;
}

}  // namespace korvel_test
