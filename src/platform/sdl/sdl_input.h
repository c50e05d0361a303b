// The keyboard and mouse through SDL: events become the platform's input events, in arrival order.
#pragma once

#include <cstdint>

#include "platform/services.h"
#include "sdl/event_pump.h"
#include "sdl/sdl_display.h"
#include "soft/input_queue.h"

// SDL's own type, opaque here so that users of this header need no SDL include path.
union SDL_Event;

namespace platform {

// The character code of a key press (SDL key code and modifier state), as a window's key-press
// handler gets it; 0 for keys that produce none (arrows, function keys, Delete, ...).
int CharacterCode(std::int32_t keycode, std::uint16_t modifiers);

// SDL events become neutral input events here, in arrival order, and wait until polled.
class SdlInput final : public InputSource, public EventPump {
 public:
  explicit SdlInput(SdlDisplay& display);

  bool PollEvent(InputEvent& event) override;
  bool CloseRequested() override;
  void Pump() override;

  // The program's own polls read the window system again only this long after the last read: the
  // frame's pump, after its wait, has just brought everything there was, and each read is a round of
  // system calls on the X connection.
  static constexpr std::int64_t kRepumpNanoseconds = 1'000'000;

 private:
  // Everything SDL has received, translated in one go; the Alt+Enter presses among them make at
  // most one full-screen toggle (an even number cancel out), so a flood of them costs one switch.
  void Take(bool pump);
  void Translate(const SDL_Event& event);

  SdlDisplay& display_;
  InputQueue queue_;
  bool closeRequested_ = false;
  bool togglePending_ = false;
  std::int64_t lastPump_ = 0;
  bool pumped_ = false;
};

}  // namespace platform
