// What a surface has been asked to draw, kept as a list until its pixels are needed, and the damage
// between two such lists: the pixels that can differ between the frames they describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/presented_frame.h"
#include "platform/rect.h"
#include "platform/text_font.h"

namespace platform {

class RetainedCompositor;

// One drawing operation as a surface records it, with everything its result depends on.
struct DrawOp {
  enum class Kind : std::uint8_t { Fill, Blit, Text };
  Kind kind = Kind::Fill;
  // The pixels the operation can write: a fill's or blit's destination rectangle, a text line's box
  // clipped to the surface.
  RECT dst{0, 0, 0, 0};
  std::uint32_t rgb = 0;  // a fill's or a text line's colour, 0x00RRGGBB

  // A blit: its source surface's compositor, which content of it (see its content numbers), the
  // source rectangle and the key in force (none when `keyed` is false).
  RetainedCompositor* source = nullptr;
  std::uint64_t sourceContent = 0;
  RECT src{0, 0, 0, 0};
  bool keyed = false;
  std::uint32_t key = 0;

  // A text line: where its top-left corner goes, the text and the font's properties.
  int x = 0;
  int y = 0;
  std::string text;
  TextFont font;

  // True when the two write the same pixels whatever lies under them.
  bool SameEffect(const DrawOp& other) const;
};

// A list of operations over a base. Base 0: the first operation covers every pixel opaquely, so the
// list alone says what every pixel is. Any other base names one particular state of a surface's
// pixels (a picture just loaded, pixels written directly), and the operations go on top of it.
// Lists only grow; a new base starts a new list.
struct DrawList {
  std::uint64_t base = 0;
  std::vector<DrawOp> ops;
};

// The first `count` operations of a list: the content of a surface at one moment. Later appends
// leave a view unchanged.
struct DrawView {
  std::shared_ptr<const DrawList> list;
  std::size_t count = 0;

  bool Empty() const { return list == nullptr; }
};

// A set of rectangles, kept few: one that touches another is merged into their bounding box.
class DamageRegion {
 public:
  void Add(const RECT& rect);
  void AddAll(int width, int height);
  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  std::int64_t Area() const;
  // As a display takes it; past its capacity, fewer and larger rectangles.
  FrameDamage ToFrameDamage() const;

 private:
  std::vector<RECT> rects_;
};

// The pixels in which the contents `a` and `b` of a width x height surface can differ. Operations
// that the two have in common, in the same order (a longest common subsequence), write the same
// pixels; every pixel that no other operation of either touches is therefore the same in both.
// False when the two cannot be compared (different bases, or too many operations): anything may differ.
bool DiffDamage(const DrawView& a, const DrawView& b, int width, int height, DamageRegion& out);

// The intersection of two rectangles; empty (right <= left or bottom <= top) when they do not meet.
RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);

}  // namespace platform
