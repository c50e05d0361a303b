// Scripted input: the parsed lines of a script file and the platform events each one stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace platform {
class HeadlessPlatform;
}

namespace replay {

enum class Gesture {
  Click,           // a single click on the hotspot
  DoubleClick,     // a click and the double-click part that follows it
  DoubleClickPart, // the double-click part alone
  Key,             // a character code
  Close,           // a close request
};

struct ScriptLine {
  std::int64_t frame = 0;  // queued after this flip; 0 queues it before the first flip
  Gesture gesture = Gesture::Click;
  int code = 0;            // the character code of a Key
  int lineNumber = 0;      // where it stands in the script, counting from 1
  bool operator==(const ScriptLine&) const = default;
};

struct ScriptResult {
  bool ok = false;
  std::vector<ScriptLine> lines;  // in the order written
  int errorLine = 0;              // the refused line, counting from 1, when !ok
  std::string error;              // why it was refused
};

// Scripts are short (a line an event): more than this is refused rather than read.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

// Reads a script file: a regular file of at most kMaxScriptBytes. Anything else (a directory, a
// FIFO, a device such as /dev/zero, a larger file) is refused without blocking or reading it all;
// false with the reason in `why`.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& why);

// Parses a script: one event a line, "FRAME EVENT [ARG]", fields separated by spaces or tabs,
// "#" starting a comment anywhere, blank lines allowed. The first malformed line (unknown event,
// missing or extra argument, bad or negative number) is refused with its number.
ScriptResult ParseScript(std::string_view text);

// The platform events a gesture produces, in order; a click lands on the hotspot's centre.
std::vector<platform::InputEvent> GestureEvents(Gesture gesture, int code);

// Hands every line's events to the headless back-end: lines at frame 0 are queued at once, the
// others after the flip they name.
void ScheduleScript(const std::vector<ScriptLine>& lines, platform::HeadlessPlatform& hp);

}  // namespace replay
