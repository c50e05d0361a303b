// The display contract's checks against the mode: what each refuses, and with which reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/error.h"
#include "soft/display_mode.h"

namespace platform {
namespace {

// Runs a table of calls to the display checks and compares the message of the PlatformError each
// one throws with the expected text. The calls are held as function objects, so building the table
// runs none of them and the loop makes each inside its try block.
struct CheckCase {
  const char* what;
  std::function<void()> call;
  const char* refusal;  // the reason thrown, or null where the call is accepted
};

TEST(DisplayMode, TheContractsCallsAreCheckedAgainstTheMode) {
  Image frame(640, 480);
  Image shortFrame(640, 480);
  // Width and height still say 640 x 480, but one of the 307200 pixels is gone, so only a check of
  // the pixel count can refuse this frame.
  shortFrame.pixels.pop_back();
  const CheckCase cases[] = {
      {"the primary at the mode's size", [] { CheckPrimarySurface(640, 480, 640, 480); }, nullptr},
      {"a primary with no mode", [] { CheckPrimarySurface(0, 0, 640, 480); },
       "cannot create the primary surface: no display mode is set"},
      {"a primary of another height", [] { CheckPrimarySurface(640, 480, 640, 400); },
       "cannot create the primary surface: 640 x 400 differs from the display mode"},
      {"a back buffer behind a primary", [] { CheckBackBuffer(640); }, nullptr},
      {"a back buffer with none", [] { CheckBackBuffer(0); }, "cannot attach the back buffer: no primary surface"},
      {"a frame of the mode's size", [&] { CheckFrameSize(frame, 640, 480); }, nullptr},
      {"a frame of another size", [&] { CheckFrameSize(frame, 800, 600); },
       "cannot flip: the frame's size differs from the display mode"},
      {"a frame short of a pixel", [&] { CheckFrameSize(shortFrame, 640, 480); },
       "cannot flip: the frame's size differs from the display mode"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string thrown;
    try {
      c.call();
    } catch (const PlatformError& error) {
      thrown = error.what();
    }
    // Null becomes "" here, since a std::string must not be compared with a null pointer; thrown
    // stays empty when the call returns normally.
    EXPECT_EQ(thrown, c.refusal ? c.refusal : "");
  }
}

}  // namespace
}  // namespace platform
