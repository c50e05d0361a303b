// The frame scaler's tables and its row loops.
#include "present/frame_scaler.h"

#include <algorithm>
#include <cstring>

#include "simd/mix_rows.h"

namespace platform {

// Builds one tap per output pixel in integer arithmetic, so positions do not drift along the axis.
// The sharp filter on 2 source pixels, 3 outputs and an upscale of 2 has 4 enlarged pixels and
// gives (0, 0, 0), (0, 1, 128) and (1, 1, 0): just the middle output mixes.
std::vector<FrameScaler::Tap> FrameScaler::Taps(int outputLength, int virtualLength, ScaleFilter filter,
                                                 int upscale) {
  std::vector<Tap> taps(static_cast<std::size_t>(outputLength));
  const std::int64_t out = outputLength;
  if (filter == ScaleFilter::kNearest) {
    for (std::int64_t i = 0; i < out; ++i) {
      // The source pixel under the output pixel's centre: floor((i + 0.5) * virtual / output).
      const int s = static_cast<int>(std::min<std::int64_t>((2 * i + 1) * virtualLength / (2 * out), virtualLength - 1));
      taps[static_cast<std::size_t>(i)] = Tap{s, s, 0};
    }
    return taps;
  }
  // The linear step samples an intermediate of `enlarged` pixels (the virtual screen enlarged by a
  // whole factor with nearest filtering) at (i + 0.5) * enlarged / output - 0.5, clamped to its ends.
  const std::int64_t factor = filter == ScaleFilter::kSharp ? std::max(1, upscale) : 1;
  const std::int64_t enlarged = virtualLength * factor;
  const std::int64_t denominator = 2 * out;
  for (std::int64_t i = 0; i < out; ++i) {
    // A position left of the first pixel's centre gives a numerator of 0 or less and keeps first
    // and weight at 0, which is the clamp at the low end.
    const std::int64_t numerator = (2 * i + 1) * enlarged - out;  // position * denominator
    std::int64_t first = 0;
    std::int64_t weight = 0;
    if (numerator > 0) {
      first = numerator / denominator;
      weight = ((numerator % denominator) * 256 + denominator / 2) / denominator;
    }
    if (first >= enlarged - 1) {
      first = enlarged - 1;
      weight = 0;
    }
    // Rounding can lift a fraction just below 1 to 256, which is the next pixel unmixed. The step
    // stays in range because the clamp above has already zeroed the weight at the last pixel.
    if (weight == 256) {
      ++first;
      weight = 0;
    }
    const std::int64_t neighbour = std::min(first + 1, enlarged - 1);
    // Dividing by the factor turns enlarged indices back into source indices; the two differ by at
    // most 1.
    Tap tap{static_cast<int>(first / factor), static_cast<int>(neighbour / factor), static_cast<int>(weight)};
    // Both intermediate pixels repeat one source pixel: no mixing at all.
    if (tap.first == tap.second) tap.weight = 0;
    taps[static_cast<std::size_t>(i)] = tap;
  }
  return taps;
}

// The settings are stored before the size check, so ConfiguredFor also matches an empty viewport.
// The tables are then left empty, and OutputArea and Scale return without touching them.
void FrameScaler::Configure(const Viewport& viewport, int virtualWidth, int virtualHeight) {
  viewport_ = viewport;
  virtualWidth_ = virtualWidth;
  virtualHeight_ = virtualHeight;
  configured_ = true;
  columns_.clear();
  rows_.clear();
  columnFirst_.clear();
  columnSecond_.clear();
  columnWeight_.clear();
  columnsMix_ = false;
  if (viewport.dest.w <= 0 || viewport.dest.h <= 0 || virtualWidth <= 0 || virtualHeight <= 0) return;
  columns_ = Taps(viewport.dest.w, virtualWidth, viewport.filter, viewport.upscale);
  rows_ = Taps(viewport.dest.h, virtualHeight, viewport.filter, viewport.upscale);
  columnFirst_.resize(columns_.size());
  columnSecond_.resize(columns_.size());
  columnWeight_.resize(columns_.size());
  columnsMix_ = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    columnFirst_[i] = columns_[i].first;
    columnSecond_[i] = columns_[i].second;
    columnWeight_[i] = static_cast<std::uint16_t>(columns_[i].weight);
    // One mixing column is enough to send every line through MixColumns; with none, Scale uses the
    // plain gather.
    columnsMix_ = columnsMix_ || columns_[i].weight != 0;
  }
}

// Right and bottom edges are exclusive, so rectangles that merely touch have no overlap. Width and
// height become empty together, which lets callers test w alone.
ViewRect FrameScaler::Clip(const ViewRect& area, const ViewRect& bounds) {
  const int left = std::max(area.x, bounds.x);
  const int top = std::max(area.y, bounds.y);
  const int right = std::min(area.x + area.w, bounds.x + bounds.w);
  const int bottom = std::min(area.y + area.h, bounds.y + bounds.h);
  if (right <= left || bottom <= top) return ViewRect{};
  return ViewRect{left, top, right - left, bottom - top};
}

ViewRect FrameScaler::OutputArea(const ViewRect& area) const {
  const ViewRect clipped = Clip(area, ViewRect{0, 0, virtualWidth_, virtualHeight_});
  if (clipped.w == 0 || columns_.empty() || rows_.empty()) return ViewRect{};
  // Taps only ever move forwards: the outputs that read [from, to) are one run, found by bisection.
  const auto run = [](const std::vector<Tap>& taps, int from, int to) {
    // An output reads the range if its second source is at or past the start and its first is
    // before the end. With taps (0, 0), (0, 1), (1, 1), source column 0 gives outputs 0 and 1, and
    // column 1 gives outputs 1 and 2.
    const auto begin = std::partition_point(taps.begin(), taps.end(), [from](const Tap& t) {
      return t.second < from;
    });
    const auto end = std::partition_point(begin, taps.end(), [to](const Tap& t) { return t.first < to; });
    return std::pair<int, int>{static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
  };
  const auto [left, right] = run(columns_, clipped.x, clipped.x + clipped.w);
  const auto [top, bottom] = run(rows_, clipped.y, clipped.y + clipped.h);
  // When shrinking, a source pixel may be read by no output: nearest from 4 to 2 samples pixels 1
  // and 3, so a change in pixel 0 alone yields an empty area.
  if (right <= left || bottom <= top) return ViewRect{};
  return ViewRect{viewport_.dest.x + left, viewport_.dest.y + top, right - left, bottom - top};
}

void FrameScaler::Scale(const std::uint32_t* source, int sourcePitch, std::uint32_t* out, int outPitch,
                        const ViewRect& outArea) const {
  const ViewRect& dest = viewport_.dest;
  // Clipping to dest keeps the table lookups below in range, since they are indexed relative to
  // dest's corner.
  const ViewRect area = Clip(outArea, dest);
  if (area.w == 0 || columns_.empty()) return;
  const std::size_t firstColumn = static_cast<std::size_t>(area.x - dest.x);
  const std::size_t rowBytes = static_cast<std::size_t>(area.w) * sizeof(std::uint32_t);
  if (viewport_.filter == ScaleFilter::kNearest && viewport_.wholeScale > 0) {
    // Whole multiples: each source pixel k times along the row, each row k times.
    const int k = viewport_.wholeScale;
    const int startX = static_cast<int>(firstColumn);
    // No source row is -1, so the first row is built from the source even when the area starts
    // partway through a group of k rows.
    int previousSource = -1;
    std::uint32_t* previousOut = nullptr;
    for (int y = area.y; y < area.y + area.h; ++y) {
      const int sy = (y - dest.y) / k;
      // Output coordinates are absolute, so area.x and y are used here without subtracting dest;
      // widening y first keeps the product out of int range limits.
      std::uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * outPitch + area.x;
      // A repeated row is copied from the output row just finished. With k = 3, dest rows 0, 1 and
      // 2 share source row 0, so one is gathered and two are copied.
      if (sy == previousSource) {
        std::memcpy(to, previousOut, rowBytes);
        continue;
      }
      const std::uint32_t* from = source + static_cast<std::ptrdiff_t>(sy) * sourcePitch;
      if (k == 1) {
        std::memcpy(to, from + startX, rowBytes);
      } else {
        GatherColumns(to, from, columnFirst_.data() + firstColumn, area.w);
      }
      previousSource = sy;
      previousOut = to;
    }
    return;
  }
  // Each source row is mixed along the row once into a line buffer; output rows then mix two such
  // lines, or copy one.
  std::vector<std::uint32_t> lines[2] = {std::vector<std::uint32_t>(static_cast<std::size_t>(area.w)),
                                         std::vector<std::uint32_t>(static_cast<std::size_t>(area.w))};
  // -1 marks a buffer that holds no source row yet.
  int lineSource[2] = {-1, -1};
  int nextLine = 0;
  const auto line = [&](int sourceRow) -> const std::uint32_t* {
    for (int i = 0; i < 2; ++i) {
      if (lineSource[i] == sourceRow) return lines[i].data();
    }
    // Rows only ever move forwards, so the line filled longest ago is the one to replace.
    const int i = nextLine;
    // For row taps (0, 1) then (1, 2), row 1 is found in the second buffer and row 2 replaces row
    // 0 in the first, so the upper line survives while the lower is filled.
    nextLine ^= 1;
    lineSource[i] = sourceRow;
    std::uint32_t* to = lines[i].data();
    const std::uint32_t* from = source + static_cast<std::ptrdiff_t>(sourceRow) * sourcePitch;
    if (columnsMix_) {
      MixColumns(to, from, columnFirst_.data() + firstColumn, columnSecond_.data() + firstColumn,
                 columnWeight_.data() + firstColumn, area.w);
    } else {
      GatherColumns(to, from, columnFirst_.data() + firstColumn, area.w);
    }
    return to;
  };
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Tap& row = rows_[static_cast<std::size_t>(y - dest.y)];
    std::uint32_t* to = out + static_cast<std::ptrdiff_t>(y) * outPitch + area.x;
    const std::uint32_t* upper = line(row.first);
    // An unmixed row never asks for its second line, which saves filling a buffer for nothing.
    if (row.weight == 0) {
      std::memcpy(to, upper, rowBytes);
      continue;
    }
    const std::uint32_t* lower = line(row.second);
    const auto weight = static_cast<std::uint32_t>(row.weight);
    MixRows(to, upper, lower, weight, area.w);
  }
}

}  // namespace platform
