// SDL events become neutral input events at this one edge, and wait in order until polled.
#include <SDL.h>

#include <array>

#include "sdl/sdl_input.h"
#include "soft/frame_pacer.h"

namespace platform {

int CharacterCode(std::int32_t keycode, std::uint16_t modifiers) {
  switch (keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    default:
      break;
  }
  if (keycode >= SDLK_a && keycode <= SDLK_z) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool caps = (modifiers & KMOD_CAPS) != 0;
    return shift != caps ? keycode - 'a' + 'A' : keycode;
  }
  // Space, digits and punctuation are their own characters; Delete (127) types nothing.
  if (keycode >= 32 && keycode < 127) return keycode;
  return 0;
}

SdlInput::SdlInput(SdlDisplay& display) : display_(display) {
  // SDL grabs the pointer at each press and lets go at each release, two X round trips a button
  // event: a click flood would stall the frames. A press and its release outside the window mean
  // nothing to the program anyway.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
}

bool SdlInput::PollEvent(InputEvent& event) {
  Take(false);
  return queue_.Pop(event);
}

bool SdlInput::CloseRequested() {
  Take(false);
  return closeRequested_;
}

void SdlInput::Pump() { Take(true); }

void SdlInput::Take(bool pump) {
  if (!display_.Connected()) return;
  // One pump of the window system, then SDL's queue in batches (SDL_PollEvent would pump again for
  // every event). A poll right after the frame's pump reads SDL's queue alone.
  const std::int64_t now = MonotonicNanoseconds();
  if (pump || !pumped_ || now - lastPump_ >= kRepumpNanoseconds) {
    SDL_PumpEvents();
    lastPump_ = now;
    pumped_ = true;
  }
  std::array<SDL_Event, 64> events;
  for (;;) {
    const int got = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT,
                                   SDL_LASTEVENT);
    for (int i = 0; i < got; ++i) Translate(events[static_cast<std::size_t>(i)]);
    if (got < static_cast<int>(events.size())) break;
  }
  if (togglePending_) {
    togglePending_ = false;
    display_.ToggleFullScreen();
  }
}

void SdlInput::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Also what SIGINT and SIGTERM become. The window's close comes as both a window event and
      // a quit: one close request is enough.
      if (!closeRequested_) {
        closeRequested_ = true;
        queue_.Push(InputEvent{InputEvent::Kind::Close});
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE && !closeRequested_) {
        closeRequested_ = true;
        queue_.Push(InputEvent{InputEvent::Kind::Close});
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
        // Alt+Enter belongs to the platform: the program never sees it.
        if (event.key.repeat == 0) togglePending_ = !togglePending_;
        break;
      }
      // Held keys repeat, as they do for a window's key-press handler.
      const int code = CharacterCode(key.sym, key.mod);
      if (code != 0) queue_.Push(InputEvent{InputEvent::Kind::Key, code});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT) break;
      // A press or release in the black bars is over no window of the program: it is dropped.
      const std::optional<VirtualPoint> point = display_.MapWindowPoint(event.button.x, event.button.y);
      if (!point) break;
      InputEvent input;
      input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
      input.x = point->x;
      input.y = point->y;
      input.clicks = event.button.clicks;
      queue_.Push(input);
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
