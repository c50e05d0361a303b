// The bounded cache of rendered lines: least recently used lines go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "text/text_coverage.h"

namespace platform {

// What makes two rendered lines the same: the opened face, its size, the style the rasteriser
// applies, and the text. Colour is not part of it: coverage is the same in every colour.
struct LineKey {
  int face = 0;          // the renderer's number for an opened (file, face index)
  int quarterPoints = 0; // the size in quarter points
  int style = 0;         // the rasteriser's style bits (synthetic bold, italic; underline)
  std::string text;

  bool operator==(const LineKey&) const = default;
};

struct LineKeyHash {
  std::size_t operator()(const LineKey& key) const;
};

class LineCache {
 public:
  // Holds at most `maxLines` lines and about `maxBytes` of coverage (the newest line is always kept).
  LineCache(std::size_t maxLines, std::size_t maxBytes);

  // The cached line for `key`, now the most recently used; nullptr when absent. The pointer stays
  // valid until the next Insert or Clear.
  const TextCoverage* Find(const LineKey& key);
  // Stores a line as the most recently used, evicting the least recently used beyond the bounds.
  const TextCoverage& Insert(LineKey key, TextCoverage coverage);
  void Clear();

  std::size_t Lines() const { return map_.size(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  struct Entry {
    LineKey key;
    TextCoverage coverage;
  };
  using List = std::list<Entry>;

  void EvictBeyondBounds();

  std::size_t maxLines_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  List order_;  // most recently used first
  std::unordered_map<LineKey, List::iterator, LineKeyHash> map_;
};

}  // namespace platform
