// The bounded cache of rendered lines: least recently used lines go first.
#include "text/line_cache.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace platform {

std::size_t LineKeyHash::operator()(const LineKey& key) const {
  std::size_t h = std::hash<std::string>{}(key.text);
  for (std::size_t part : {static_cast<std::size_t>(key.face), static_cast<std::size_t>(key.quarterPoints),
                           static_cast<std::size_t>(key.style)}) {
    // The shifts of the running hash make order count, so swapping face and size values gives a
    // different mix.
    h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  }
  return h;
}

LineCache::LineCache(std::size_t maxLines, std::size_t maxBytes)
    : maxLines_(std::max<std::size_t>(maxLines, 1)), maxBytes_(maxBytes) {}

const TextCoverage* LineCache::Find(const LineKey& key) {
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  // Splicing relinks the node without copying, so the iterators in map_ stay valid.
  order_.splice(order_.begin(), order_, it->second);
  return &it->second->coverage;
}

const TextCoverage& LineCache::Insert(LineKey key, TextCoverage coverage) {
  auto existing = map_.find(key);
  if (existing != map_.end()) {
    // A duplicate key replaces its old entry, whose bytes leave the total first.
    bytes_ -= existing->second->coverage.Bytes();
    order_.erase(existing->second);
    map_.erase(existing);
  }
  // Counted before the move below empties the coverage.
  bytes_ += coverage.Bytes();
  order_.push_front(Entry{key, std::move(coverage)});
  map_.emplace(std::move(key), order_.begin());
  EvictBeyondBounds();
  return order_.front().coverage;
}

void LineCache::Clear() {
  map_.clear();
  order_.clear();
  bytes_ = 0;
}

void LineCache::EvictBeyondBounds() {
  // The newest line stays even when oversized: with maxBytes_ 100, a new 150-byte line evicts all
  // others and remains, keeping Insert's returned reference valid.
  while (order_.size() > 1 && (order_.size() > maxLines_ || bytes_ > maxBytes_)) {
    Entry& last = order_.back();
    bytes_ -= last.coverage.Bytes();
    // The key lives in the list node, so the map entry goes before the node.
    map_.erase(last.key);
    order_.pop_back();
  }
}

}  // namespace platform
