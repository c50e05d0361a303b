// The per-flip trace: one CSV row of the scene state and of what the frame drew, buffered to a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/ddraw.h"

namespace replay {

enum class FramePhase { Splash, Scene, Hold };

// One flip as the trace shows it. Flags hold the system's raw values (True -1, False 0).
struct TraceRow {
  std::int64_t frame = 0;
  std::uint32_t tick = 0;
  FramePhase phase = FramePhase::Scene;
  std::int64_t Korvel = 0, aLeft = 0, aTop = 0, aFrame = 0, bFrame = 0;
  float BallSize = 0.0f;
  std::int64_t BallStep = 0, RightLimit = 0, BottomLimit = 0, VarySpeedA = 0, VarySpeedB = 0;
  std::int64_t zUp = 0, zLeft = 0, SpinState0 = 0, SpinState1 = 0, ChangeDirection = 0, Fidget = 0,
               Cycle = 0, RewindFlag0 = 0, ClickState0 = 0, ClickState2 = 0, LayerBadge0 = 0,
               LayerBadge1 = 0;
  std::int64_t BadgeCount0 = 0, BadgeCount1 = 0;
  bool badgeDrawn = false;
  std::optional<platform::RECT> ballDst, ballSrc;  // none when no ball was drawn
};

// The header line, without its newline.
const char* TraceHeader();

// Appends one row and its newline to `out`. Flags print as 1 (True, -1) and 0 (False); any other
// value prints as it is, so a flag holding a stray value shows. BallSize prints in the shortest form
// that reads back as the same Single; rectangles as "l t r b", empty when absent.
void AppendTraceRow(std::string& out, const TraceRow& row);

// Writes the header and rows to a file through a large buffer; nothing is allocated per row.
class TraceWriter {
 public:
  TraceWriter() = default;
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Creates or truncates `path` and writes the header; false with the reason in `why` on failure.
  // A FIFO that no process reads is refused at once rather than waited on.
  bool Open(const std::string& path, std::string& why);
  // False once a write has failed.
  bool Write(const TraceRow& row);
  // Flushes and closes; false with the reason (the first failure's errno, such as EFBIG or ENOSPC)
  // when anything written could not be stored. A regular file that failed is removed, so no
  // partial trace is left behind.
  bool Close(std::string& why);

 private:
  void Put();  // line_ to the file, noting the first failure

  std::vector<char> buffer_;  // the file's buffer; outlives every write, freed after fclose
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string line_;
  bool failed_ = false;
  int error_ = 0;        // errno of the first failed write
  bool regular_ = false; // the trace is a regular file (not a FIFO or a device): removable
};

}  // namespace replay
