// The retained compositor: recorded operations, reader lists between surfaces, and composition of
// only the damage between the list the pixels hold and the list they are to show.
#include "soft/retained_compositor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "soft/blit.h"
#include "soft/damage_check.h"
#include "text/text_renderer.h"

namespace platform {

namespace {

bool IsUnscaled(const DrawOp& op) {
  return op.dst.right - op.dst.left == op.src.right - op.src.left &&
         op.dst.bottom - op.dst.top == op.src.bottom - op.src.top;
}

std::uint64_t NextContentNumber() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// A list that grows past this without a whole-surface cover is carried out and started anew, so that
// a surface drawn on again and again without ever being cleared keeps a short list.
constexpr std::size_t kMaxRecordedOps = 64;
// Damage over more than this share of the surface is composed as a whole (with its fast paths).
constexpr std::int64_t kWholeComposeShare = 2;

RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Scratch images for clipped stretches and text, kept from one use to the next.
Image& ScratchImage(int which, int width, int height) {
  thread_local Image scratch[2];
  Image& image = scratch[which];
  if (image.width != width || image.height != height) {
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  return image;
}

void CopyRect(Image& dst, int dx, int dy, const Image& src, const RECT& from) {
  const std::size_t bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(from.right - from.left);
  for (int y = from.top; y < from.bottom; ++y) {
    std::memcpy(&dst.At(dx, dy + y - from.top), &src.pixels[static_cast<std::size_t>(y) * src.width + from.left], bytes);
  }
}

}  // namespace

// The recorded content: what the pixels are to be (`list`), and the view of the list, or of an
// older one, that pixels_ holds now (`stored`). The pixels are up to date when the two are the same
// view. Pinned pixels (handed out writable) carry out every operation at once.
struct RetainedCompositor::Content {
  std::shared_ptr<DrawList> list;
  DrawView stored;
  bool pinned = false;

  DrawView View() const { return DrawView{list, list->ops.size()}; }
  bool UpToDate() const { return stored.list == list && stored.count == list->ops.size(); }
  // The first operation not in the pixels yet: all of them when the pixels hold another list.
  std::size_t FirstPending() const { return stored.list == list ? stored.count : 0; }
};

const Image& ShownFrame::Pixels() const { return primary_.Pixels(); }

const FrameDamage& ShownFrame::Damage() const {
  if (!damageFound_) {
    damageFound_ = true;
    DamageRegion region;
    if (DiffDamage(previous_, current_, primary_.Width(), primary_.Height(), region)) {
      damage_ = region.ToFrameDamage();
    }
  }
  return damage_;
}

RetainedCompositor::RetainedCompositor(TextRenderer& text, int width, int height)
    : text_(text),
      pixels_(std::make_unique<Image>(std::max(width, 0), std::max(height, 0))),
      content_(std::make_unique<Content>()) {}

RetainedCompositor::~RetainedCompositor() = default;

void RetainedCompositor::Start() {
  contentNumber_ = NextContentNumber();
  Rebase();
}

void RetainedCompositor::Load(Image image) {
  *pixels_ = std::move(image);
  Start();
}

void RetainedCompositor::Release() {
  try {
    // Blits recorded from this surface are drawn while it is still here to be read.
    InvalidateCaches();
  } catch (...) {
    // A reader whose text can no longer be drawn loses it; a destructor cannot raise.
  }
  RegisterPending(false);
}

bool RetainedCompositor::Pinned() const { return content_->pinned; }

Image& RetainedCompositor::Pin() {
  InvalidateCaches();
  Settle();
  Rebase();
  content_->pinned = true;
  runsAllowed_ = false;
  return *pixels_;
}

void RetainedCompositor::Rebase() {
  content_->list = std::make_shared<DrawList>(DrawList{NextContentNumber(), {}});
  content_->stored = content_->View();
}

void RetainedCompositor::AddReader(RetainedCompositor* reader) { readers_.push_back(reader); }

void RetainedCompositor::RemoveReader(RetainedCompositor* reader) {
  auto it = std::find(readers_.begin(), readers_.end(), reader);
  if (it != readers_.end()) {
    *it = readers_.back();
    readers_.pop_back();
  }
}

void RetainedCompositor::RegisterPending(bool enter) {
  const DrawList& list = *content_->list;
  for (std::size_t i = content_->FirstPending(); i < list.ops.size(); ++i) {
    RetainedCompositor* source = list.ops[i].source;
    if (source == nullptr) continue;
    if (enter) {
      source->AddReader(this);
    } else {
      source->RemoveReader(this);
    }
  }
}

void RetainedCompositor::InvalidateCaches() {
  while (!readers_.empty()) {
    // Settling a reader takes it off the list.
    RetainedCompositor* reader = readers_.back();
    reader->Settle();
    RemoveReader(reader);  // in case it had nothing left to draw from here
  }
  runs_.reset();
  contentNumber_ = NextContentNumber();
}

void RetainedCompositor::Record(DrawOp op) {
  const RECT whole{0, 0, Width(), Height()};
  const bool covers = op.dst == whole && (op.kind == DrawOp::Kind::Fill || (op.kind == DrawOp::Kind::Blit && !op.keyed));
  if (covers) {
    // Whatever was recorded before is hidden: it is never drawn.
    RegisterPending(false);
    content_->list = std::make_shared<DrawList>();
  } else if (content_->list->ops.size() >= kMaxRecordedOps) {
    Settle();
    Rebase();
  }
  if (op.source != nullptr) op.source->AddReader(this);
  const bool soloFill = covers && op.kind == DrawOp::Kind::Fill;
  const bool atOnce = content_->pinned || (op.source != nullptr && op.source->Pinned());
  content_->list->ops.push_back(std::move(op));
  if (atOnce && !soloFill) Settle();
}

void RetainedCompositor::BlitWithin(const RECT& dstRect, const RECT& srcRect, const std::uint32_t* key) {
  InvalidateCaches();
  Settle();
  StretchBlit(*pixels_, dstRect, *pixels_, srcRect, key);
  Rebase();
}

const OpaqueRuns* RetainedCompositor::RunsFor(std::uint32_t key) const {
  if (!runsAllowed_) return nullptr;
  if (!runs_) runs_ = std::make_unique<OpaqueRuns>(FindOpaqueRuns(*pixels_, key));
  return runs_->key == (key & 0xFFFFFFu) ? runs_.get() : nullptr;
}

void RetainedCompositor::ExecuteBlit(const DrawOp& op, const RECT& clip, const std::uint32_t* fill) const {
  const RetainedCompositor& source = *op.source;
  source.Settle();
  const Image& src = *source.pixels_;
  const std::uint32_t* key = op.keyed ? &op.key : nullptr;
  const bool unscaled = IsUnscaled(op);
  const RECT part = Intersect(op.dst, clip);
  if (IsEmpty(part)) return;
  if (unscaled) {
    const RECT from = Offset(part, op.src.left - op.dst.left, op.src.top - op.dst.top);
    const OpaqueRuns* runs = key != nullptr ? source.RunsFor(*key) : nullptr;
    if (fill != nullptr) {
      // The frame's fill and its backdrop in one pass (the same pixels as one after the other).
      if (runs == nullptr || !BlitOpaqueRuns(*pixels_, part, src, from, *runs, fill)) {
        if (part == RECT{0, 0, Width(), Height()}) {
          FillThenStretchBlit(*pixels_, *fill, part, src, from, key);
        } else {
          FillRect(*pixels_, part, *fill);
          StretchBlit(*pixels_, part, src, from, key);
        }
      }
    } else if (runs == nullptr || !BlitOpaqueRuns(*pixels_, part, src, from, *runs, nullptr)) {
      StretchBlit(*pixels_, part, src, from, key);
    }
    return;
  }
  if (fill != nullptr) FillRect(*pixels_, RECT{0, 0, Width(), Height()}, *fill);
  if (part == op.dst) {
    StretchBlit(*pixels_, op.dst, src, op.src, key);
    return;
  }
  // Part of a stretch: the whole stretch into a scratch image, unkeyed, then its part with the key,
  // which gives each destination pixel exactly the source pixel the whole stretch gives it.
  const int w = op.dst.right - op.dst.left, h = op.dst.bottom - op.dst.top;
  Image& stretched = ScratchImage(0, w, h);
  StretchBlit(stretched, RECT{0, 0, w, h}, src, op.src, nullptr);
  StretchBlit(*pixels_, part, stretched, Offset(part, -op.dst.left, -op.dst.top), key);
}

void RetainedCompositor::ExecuteText(const DrawOp& op, const RECT& clip) const {
  const RECT part = Intersect(op.dst, clip);
  if (IsEmpty(part)) return;
  if (part == op.dst) {
    text_.Draw(*pixels_, op.x, op.y, op.text, op.font, op.rgb);
    return;
  }
  // Part of a line: blended in a scratch image holding that part, which the blend clips to.
  const int w = part.right - part.left, h = part.bottom - part.top;
  Image& tile = ScratchImage(1, w, h);
  CopyRect(tile, 0, 0, *pixels_, part);
  text_.Draw(tile, op.x - part.left, op.y - part.top, op.text, op.font, op.rgb);
  CopyRect(*pixels_, part.left, part.top, tile, RECT{0, 0, w, h});
}

void RetainedCompositor::Execute(const DrawList& list, std::size_t first, std::size_t last, const RECT& clip) const {
  const RECT whole{0, 0, Width(), Height()};
  for (std::size_t i = first; i < last; ++i) {
    const DrawOp& op = list.ops[i];
    switch (op.kind) {
      case DrawOp::Kind::Fill: {
        // A fill of the whole surface and a blit over all of it are one pass; within a smaller clip
        // too where the blit is unscaled (a scaled one's fill is not clipped).
        const DrawOp* next = i + 1 < last ? &list.ops[i + 1] : nullptr;
        const bool fusable = op.dst == whole && next != nullptr && next->kind == DrawOp::Kind::Blit &&
                             next->dst == whole && (clip == whole || IsUnscaled(*next));
        if (fusable) {
          ExecuteBlit(list.ops[i + 1], clip, &op.rgb);
          ++i;
        } else {
          FillRect(*pixels_, Intersect(op.dst, clip), op.rgb);
        }
        break;
      }
      case DrawOp::Kind::Blit:
        ExecuteBlit(op, clip, nullptr);
        break;
      case DrawOp::Kind::Text:
        ExecuteText(op, clip);
        break;
    }
  }
}

void RetainedCompositor::Settle() const {
  Content& c = *content_;
  if (c.UpToDate()) return;
  const DrawList& list = *c.list;
  const RECT whole{0, 0, Width(), Height()};
  // Off the sources' reader lists first: what follows draws everything they are needed for.
  const_cast<RetainedCompositor*>(this)->RegisterPending(false);
  if (c.stored.list == c.list) {
    // The same list with operations added: only those.
    Execute(list, c.stored.count, list.ops.size(), whole);
  } else {
    // Another list (the frame before, or the one before that): where the two differ, or all of it.
    DamageRegion damage;
    const bool known = DiffDamage(c.stored, c.View(), Width(), Height(), damage);
    if (known && damage.Area() * kWholeComposeShare < static_cast<std::int64_t>(Width()) * Height()) {
      for (const RECT& rect : damage.Rects()) Execute(list, 0, list.ops.size(), rect);
    } else {
      Execute(list, 0, list.ops.size(), whole);
    }
  }
  c.stored = c.View();
}

void RetainedCompositor::SwapWith(RetainedCompositor& back) {
  InvalidateCaches();
  back.InvalidateCaches();
  // The recorded content goes with the pixels: the sources' reader lists follow it.
  RegisterPending(false);
  back.RegisterPending(false);
  std::swap(pixels_, back.pixels_);
  std::swap(content_, back.content_);
  RegisterPending(true);
  back.RegisterPending(true);
}

ShownFrame RetainedCompositor::NextShownFrame() {
  DrawView previous = std::move(shown_);
  shown_ = content_->View();
  return ShownFrame(*this, std::move(previous), shown_);
}

void RetainedCompositor::CheckShownFrame(const PresentedFrame& frame) {
  if (!check_) check_ = std::make_unique<DamageCheck>();
  check_->Check(frame, *this);
}

const DrawList& RetainedCompositor::List() const { return *content_->list; }

void RetainedCompositor::ComposeAllInto(std::unique_ptr<Image>& image) {
  const DrawList& list = *content_->list;
  std::swap(pixels_, image);
  Execute(list, 0, list.ops.size(), RECT{0, 0, Width(), Height()});
  std::swap(pixels_, image);
}

}  // namespace platform
