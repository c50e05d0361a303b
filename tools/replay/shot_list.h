// Which flips to save as pictures: a parsed list of frame numbers and ranges ("2001,2100-2110").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/option_parser.h"

namespace replay {

class ShotList {
 public:
  // Parses comma-separated items, each a frame N or a range A-B with 1 <= A <= B; empty items,
  // signs, spaces and zero are refused. On failure returns nothing and says why in `why`.
  static std::optional<ShotList> Parse(std::string_view text, std::string& why);

  // True when `frame` is one of the listed flips. Allocates nothing.
  bool Contains(std::int64_t frame) const;
  bool Empty() const { return ranges_.empty(); }
  // The listed flips as sorted, merged, inclusive ranges.
  const std::vector<std::pair<std::int64_t, std::int64_t>>& Ranges() const { return ranges_; }

 private:
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
};

// Reads a whole decimal number of at most `max`: digits only, no sign, no spaces.
using cli::ParseDecimal;

}  // namespace replay
