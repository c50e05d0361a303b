// Key presses become the character codes a window's key-press handler gets.
#include <SDL.h>
#include <gtest/gtest.h>

#include "sdl/sdl_platform.h"

namespace platform {
namespace {

// Calls CharacterCode directly with a key and a modifier state, without starting SDL or sending
// events, and compares the code it returns. Letters turn upper case when exactly one of shift and
// caps lock is on, so q with both stays 'q'. A result of 0 stands for a key that types nothing.
TEST(CharacterCode, KeysBecomeCharacterCodes) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    Uint16 mod;
    int code;
  };
  const Case cases[] = {
      {"space", SDLK_SPACE, KMOD_NONE, 32},
      {"shifted space is still a space", SDLK_SPACE, KMOD_LSHIFT, 32},
      {"Enter", SDLK_RETURN, KMOD_NONE, 13},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 13},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
      {"Tab", SDLK_TAB, KMOD_NONE, 9},
      {"a", SDLK_a, KMOD_NONE, 'a'},
      {"shift a", SDLK_a, KMOD_RSHIFT, 'A'},
      {"caps lock z", SDLK_z, KMOD_CAPS, 'Z'},
      {"caps lock and shift cancel", SDLK_q, KMOD_CAPS | KMOD_LSHIFT, 'q'},
      {"digit", SDLK_7, KMOD_NONE, '7'},
      {"punctuation", SDLK_COMMA, KMOD_NONE, ','},
      {"Delete types nothing", SDLK_DELETE, KMOD_NONE, 0},
      {"arrows type nothing", SDLK_LEFT, KMOD_NONE, 0},
      {"function keys type nothing", SDLK_F1, KMOD_NONE, 0},
      {"shift alone types nothing", SDLK_LSHIFT, KMOD_LSHIFT, 0},
  };
  for (const Case& c : cases) {
    // A failed EXPECT does not end the loop, so one run names every wrong key by its text.
    EXPECT_EQ(CharacterCode(c.key, c.mod), c.code) << c.what;
  }
}

}  // namespace
}  // namespace platform
