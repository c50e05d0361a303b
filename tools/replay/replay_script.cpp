// Parsing of input scripts and their translation into the headless back-end's scheduled events.
#include "replay/replay_script.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "cli/option_parser.h"
#include "headless/headless_platform.h"
#include "replay/shot_list.h"
#include "soft/file_flags.h"
#include "window/korvel_order.h"

namespace replay {

namespace {

// Reads a script file into memory, parses it line by line and turns each line into input events
// for the headless platform. Reading and parsing are all or nothing: on failure the text or the
// parsed lines are dropped and a reason is given, so a half-read script is not run. Main calls
// ReadScriptFile, ParseScript and ScheduleScript in that order, before the run starts.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a line (comment already cut off) into its whitespace-separated fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
  // The fields are views into the script's text and valid only as long as it is. "  10 key 32"
  // gives "10", "key" and "32".
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Trailing blanks leave i equal to start, which would add an empty field without this test.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

using cli::Excerpt;
using cli::Quoted;

std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& why) {
  // Non-blocking: opening a FIFO must not wait for a writer that may never come.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the one that is read.
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = NotRegular(st.st_mode);
    ok = false;
  }
  text.clear();
  char buffer[65536];
  // Reads until end of file. A file of exactly 1048576 bytes passes; a chunk that would go beyond
  // is refused before it is appended.
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A signal handler may interrupt a read, which is then simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(got) > kMaxScriptBytes) {
      // Checked as it is read: the file may grow after fstat.
      why = "it is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, far more than a script needs";
      ok = false;
    } else {
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  if (!ok) text.clear();
  return ok;
}

ScriptResult ParseScript(std::string_view text) {
  ScriptResult result;
  int lineNumber = 0;
  std::size_t start = 0;
  // Sees lineNumber by reference, so it reports the line being parsed, and drops the lines already
  // accepted.
  auto refuse = [&](std::string why) {
    result.ok = false;
    result.lines.clear();
    result.errorLine = lineNumber;
    result.error = std::move(why);
    return result;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Moves past the newline. For "0 click\n5 close", 15 characters, start goes 0, 8, 16 and the
    // loop ends.
    start = end + 1;
    // Counted before blank and comment lines are skipped, so that it matches the file.
    ++lineNumber;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto fields = SplitFields(line);
    if (fields.empty()) continue;

    ScriptLine parsed;
    parsed.lineNumber = lineNumber;
    std::string_view frameText = fields[0];
    if (frameText.starts_with("-")) return refuse("the frame number " + Excerpt(frameText) + " is negative");
    auto frame = ParseDecimal(frameText, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!frame) return refuse(Quoted(frameText) + " is not a frame number");
    parsed.frame = static_cast<std::int64_t>(*frame);
    if (fields.size() < 2) return refuse("an event is missing after the frame number");

    std::string_view event = fields[1];
    // The number of fields the event takes, with frame and event name counted; only key raises it
    // to 3.
    std::size_t wanted = 2;
    if (event == "click") {
      parsed.gesture = Gesture::Click;
    } else if (event == "dblclick") {
      parsed.gesture = Gesture::DoubleClick;
    } else if (event == "dblclick-part") {
      parsed.gesture = Gesture::DoubleClickPart;
    } else if (event == "close") {
      parsed.gesture = Gesture::Close;
    } else if (event == "key") {
      parsed.gesture = Gesture::Key;
      wanted = 3;
      if (fields.size() < 3) return refuse("key needs a character code (0 to 32767)");
      auto code = ParseDecimal(fields[2], 32767);
      if (!code) return refuse(Quoted(fields[2]) + " is not a character code (0 to 32767)");
      parsed.code = static_cast<int>(*code);
    } else {
      return refuse("unknown event " + Quoted(event) + " (click, dblclick, dblclick-part, key CODE, close)");
    }
    // "5 click 3" has three fields where two are wanted, so "3" is the one named.
    if (fields.size() > wanted) {
      return refuse(std::string(event) + " takes " + (wanted == 2 ? "no argument" : "one argument") +
                    ", but " + Quoted(fields[wanted]) + " follows");
    }
    result.lines.push_back(parsed);
  }
  // A script of nothing but blank lines and comments is accepted, with no lines.
  result.ok = true;
  return result;
}

std::vector<platform::InputEvent> GestureEvents(Gesture gesture, int code) {
  using Kind = platform::InputEvent::Kind;
  constexpr auto r = Korvel_Order::kHotspotRect;
  constexpr int x = (r.left + r.right) / 2;
  constexpr int y = (r.top + r.bottom) / 2;
  auto press = [&](int clicks) { return platform::InputEvent{Kind::ButtonDown, 0, x, y, clicks}; };
  auto release = [&](int clicks) { return platform::InputEvent{Kind::ButtonUp, 0, x, y, clicks}; };
  switch (gesture) {
    case Gesture::Click:
      return {press(1), release(1)};
    case Gesture::DoubleClick:
      // The click counts 1, 1, 2, 2 tell the second press from the first; the position is the
      // same.
      return {press(1), release(1), press(2), release(2)};
    case Gesture::DoubleClickPart:
      return {press(2), release(2)};
    case Gesture::Key:
      return {platform::InputEvent{Kind::Key, code, 0, 0, 1}};
    case Gesture::Close:
      return {platform::InputEvent{Kind::Close, 0, 0, 0, 1}};
  }
  // Reached only by a value outside the enumeration.
  return {};
}

// A "12 dblclick" line makes four ScheduleInput calls for flip 12, in the order of the gesture.
// Frame 0 has no flip to wait for, so its events go straight to the input.
void ScheduleScript(const std::vector<ScriptLine>& lines, platform::HeadlessPlatform& hp) {
  for (const auto& line : lines) {
    for (const auto& event : GestureEvents(line.gesture, line.code)) {
      if (line.frame == 0) {
        hp.input.Push(event);
      } else {
        hp.display.ScheduleInput(line.frame, event);
      }
    }
  }
}

}  // namespace replay
