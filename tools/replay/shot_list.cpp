// Parsing and lookup of the list of flips to save as pictures.
#include "replay/shot_list.h"

#include <algorithm>
#include <limits>

namespace replay {

std::optional<ShotList> ShotList::Parse(std::string_view text, std::string& why) {
  constexpr auto kMaxFrame = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  ShotList list;
  if (text.empty()) {
    why = "the list of frames is empty";
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view item = text.substr(start, comma - start);
    std::size_t dash = item.find('-');
    std::string_view first = dash == std::string_view::npos ? item : item.substr(0, dash);
    std::string_view last = dash == std::string_view::npos ? item : item.substr(dash + 1);
    auto a = ParseDecimal(first, kMaxFrame);
    auto b = ParseDecimal(last, kMaxFrame);
    if (!a || !b || *a == 0) {
      why = cli::Quoted(item) + " is not a frame number (1 or more) or a range A-B";
      return std::nullopt;
    }
    if (*b < *a) {
      why = "the range " + cli::Quoted(item) + " ends before it starts";
      return std::nullopt;
    }
    list.ranges_.emplace_back(static_cast<std::int64_t>(*a), static_cast<std::int64_t>(*b));
    start = comma + 1;
  }
  std::sort(list.ranges_.begin(), list.ranges_.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> merged;
  for (const auto& range : list.ranges_) {
    // Touching ranges merge too (1-3,4-5 is 1-5); the last frame is at most INT64_MAX, so +1 is safe
    // only when it is below it.
    if (!merged.empty() && (merged.back().second == std::numeric_limits<std::int64_t>::max() ||
                            range.first <= merged.back().second + 1)) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  list.ranges_ = std::move(merged);
  return list;
}

bool ShotList::Contains(std::int64_t frame) const {
  // The first range that starts after `frame`; the one before it is the only candidate.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), frame,
                             [](std::int64_t f, const auto& range) { return f < range.first; });
  if (it == ranges_.begin()) return false;
  --it;
  return frame <= it->second;
}

}  // namespace replay
