// A parameterised test's name from its case's description: "left -3 at 0.35" -> LeftMinus3At0_35.
#pragma once

#include <cctype>
#include <string>

namespace korvel_test {

// Words start with a capital; a minus before a digit reads "Minus", a point between digits "_", an
// apostrophe is dropped; anything else that GoogleTest does not allow in a name separates words.
inline std::string ParamName(const std::string& what) {
  std::string name;
  bool wordStart = true;
  for (std::size_t i = 0; i < what.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(what[i]);
    const bool digitNext = i + 1 < what.size() && std::isdigit(static_cast<unsigned char>(what[i + 1]));
    if (std::isalnum(c)) {
      name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      wordStart = false;
    } else if (c == '\'') {
      // "babe's" stays one word
    } else if (c == '-' && digitNext) {
      name += "Minus";
    } else if (c == '.' && digitNext && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
      name += '_';
    } else {
      wordStart = true;
    }
  }
  return name;
}

}  // namespace korvel_test
