// Formatting and buffered writing of the per-flip CSV trace.
#include "replay/trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "soft/file_flags.h"

namespace replay {

namespace {

// The longest 64-bit value, INT64_MIN, takes 20 characters, so 24 bytes cannot run out and the
// error code needs no check.
void AppendInt(std::string& out, std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendFlag(std::string& out, std::int64_t value) {
  AppendInt(out, value == -1 ? 1 : value);
}

// Spaces keep the four numbers in one CSV column. An absent rectangle adds nothing, yet the
// caller's separators still hold its column open, so every row has the same number of fields.
void AppendRect(std::string& out, const std::optional<platform::RECT>& rect) {
  if (!rect) return;
  AppendInt(out, rect->left);
  out.push_back(' ');
  AppendInt(out, rect->top);
  out.push_back(' ');
  AppendInt(out, rect->right);
  out.push_back(' ');
  AppendInt(out, rect->bottom);
}

const char* PhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::Splash: return "splash";
    case FramePhase::Scene: return "scene";
    case FramePhase::Hold: return "hold";
  }
  return "?";
}

}  // namespace

const char* TraceHeader() {
  // These 31 names must stay in the order in which AppendTraceRow appends its values; nothing
  // checks the two against each other.
  return "frame,tick,phase,Korvel,aLeft,aTop,aFrame,bFrame,BallSize,BallStep,RightLimit,BottomLimit,"
         "VarySpeedA,VarySpeedB,zUp,zLeft,SpinState0,SpinState1,ChangeDirection,Fidget,Cycle,"
         "RewindFlag0,ClickState0,ClickState2,LayerBadge0,LayerBadge1,BadgeCount0,BadgeCount1,"
         "badge_drawn,ball_dst,ball_src";
}

void AppendTraceRow(std::string& out, const TraceRow& row) {
  auto comma = [&] { out.push_back(','); };
  AppendInt(out, row.frame); comma();
  AppendInt(out, row.tick); comma();
  out.append(PhaseName(row.phase)); comma();
  for (std::int64_t v : {row.Korvel, row.aLeft, row.aTop, row.aFrame, row.bFrame}) {
    AppendInt(out, v);
    comma();
  }
  char buf[32];
  // to_chars ignores the locale, so the decimal mark is always a point and never a comma that
  // would split the column.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row.BallSize);
  out.append(buf, end);
  comma();
  for (std::int64_t v : {row.BallStep, row.RightLimit, row.BottomLimit, row.VarySpeedA, row.VarySpeedB}) {
    AppendInt(out, v);
    comma();
  }
  for (std::int64_t v : {row.zUp, row.zLeft, row.SpinState0, row.SpinState1, row.ChangeDirection,
                         row.Fidget, row.Cycle, row.RewindFlag0, row.ClickState0, row.ClickState2,
                         row.LayerBadge0, row.LayerBadge1}) {
    AppendFlag(out, v);
    comma();
  }
  // Counts bypass AppendFlag, so a count of -1 would print as -1 and not as 1.
  AppendInt(out, row.BadgeCount0); comma();
  AppendInt(out, row.BadgeCount1); comma();
  out.push_back(row.badgeDrawn ? '1' : '0'); comma();
  AppendRect(out, row.ballDst); comma();
  AppendRect(out, row.ballSrc);
  out.push_back('\n');
}

// Finds the file open only when Close was not called; fclose still flushes, but a failure then
// goes unreported. buffer_ is destroyed after this body, as the stream needs.
TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

bool TraceWriter::Open(const std::string& path, std::string& why) {
  path_ = path;
  // Non-blocking only to open: a FIFO without a reader fails with ENXIO instead of waiting.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot write the trace " + path + ": " +
          (errno == ENXIO ? std::string("it is a FIFO that no process reads") : std::strerror(errno));
    return false;
  }
  struct stat st {};
  regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Back to blocking, so that a write to a full FIFO waits for its reader instead of failing with
  // EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    why = "cannot write the trace " + path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  // glibc ignores the size unless it is handed the buffer itself.
  buffer_.resize(1 << 20);
  // Must come before the first write to the stream.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  line_.reserve(512);
  line_ = TraceHeader();
  line_.push_back('\n');
  Put();
  return true;
}

void TraceWriter::Put() {
  // Cleared so that an old errno is not taken for this write's. Output is buffered, so an error
  // may surface many rows after the one that caused it.
  errno = 0;
  if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
  }
}

bool TraceWriter::Write(const TraceRow& row) {
  // Stopping here after a failure keeps error_ at the first one.
  if (!file_ || failed_) return false;
  line_.clear();  // keeps its capacity: no allocation per row
  AppendTraceRow(line_, row);
  Put();
  return !failed_;
}

bool TraceWriter::Close(std::string& why) {
  if (!file_) return true;
  errno = 0;
  bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
  // Read before fclose, which may change errno.
  int err = failed_ ? error_ : errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // Makes a second Close, and the destructor, do nothing.
  file_ = nullptr;
  if (!ok) {
    why = "cannot write the trace " + path_ + ": " + std::strerror(err ? err : EIO);
    // A FIFO or device is left in place, since removing it would delete something other than a
    // partial trace.
    if (regular_ && std::remove(path_.c_str()) == 0) why += " (the partial trace was removed)";
  }
  return ok;
}

}  // namespace replay
