// The one font object of the system: properties that keep their values until set again.
#pragma once

#include <string>

namespace platform {

// Stands in for the standard font object. A surface's SetFont copies the current properties;
// changing the object afterwards does not change text already set up on a surface.
struct TextFont {
  std::string Name;     // a face name such as "Impact"; resolved through fontconfig and our aliases
  float Size = 8.0f;    // points; drawn at 96 DPI (20 pt is a 27 px em)
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;

  bool operator==(const TextFont&) const = default;
};

}  // namespace platform
