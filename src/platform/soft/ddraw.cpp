// The DirectDraw-like objects: the root, the device with its display set-up, and software surfaces.
#include "platform/ddraw.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/platform.h"
#include "soft/bitmap_file.h"
#include "soft/blit.h"
#include "soft/draw_list.h"
#include "bmp/bmp_decoder.h"
#include "text/text_renderer.h"

namespace platform {

namespace {

constexpr std::uint32_t kMaxSurfaceSide = 16384;
constexpr std::uint64_t kMaxSurfacePixels = 16u * 1024u * 1024u;

// The system's 0x00BBGGRR colour as the surfaces' 0x00RRGGBB.
std::uint32_t BgrToRgb(std::uint32_t bgr) {
  return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DirectDrawSurface7

namespace {

std::uint64_t NextContentNumber() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// A list that grows past this without a whole-surface cover is carried out and started anew, so that
// a surface drawn on again and again without ever being cleared keeps a short list.
constexpr std::size_t kMaxRecordedOps = 64;
// Damage over more than this share of the surface is composed as a whole (with its fast paths).
constexpr std::int64_t kWholeComposeShare = 2;

bool CheckModeOn() {
  static const bool on = [] {
    const char* value = std::getenv("KORVEL_CHECK_DAMAGE");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
  }();
  return on;
}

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

// The surface's recorded content: what its pixels are to be (`list`), and the view of the list,
// or of an older one, that pixels_ holds now (`stored`). The pixels are up to date when the two are
// the same view. A pinned surface (writable pixels handed out) carries out every operation at once.
struct DirectDrawSurface7::Content {
  std::shared_ptr<DrawList> list;
  DrawView stored;
  bool pinned = false;

  DrawView View() const { return DrawView{list, list->ops.size()}; }
  bool UpToDate() const { return stored.list == list && stored.count == list->ops.size(); }
  // The first operation not in the pixels yet: all of them when the pixels hold another list.
  std::size_t FirstPending() const { return stored.list == list ? stored.count : 0; }
};

struct DirectDrawSurface7::FlipState {
  DrawView shown;                       // the content of the frame shown last
  std::int64_t flips = 0;               // check mode: flips checked so far
  std::unique_ptr<Image> checkPrevious; // check mode: the pixels of the frame shown last
  std::unique_ptr<Image> checkFull;     // check mode: the frame composed in full
};

// The frame a flip presents: its pixels composed only when someone asks, its damage found only when
// someone asks, against the frame shown before it.
class ShownFrame final : public PresentedFrame {
 public:
  ShownFrame(const DirectDrawSurface7& primary, DrawView previous, DrawView current)
      : primary_(primary), previous_(std::move(previous)), current_(std::move(current)) {}
  const Image& Pixels() const override { return primary_.Pixels(); }
  const FrameDamage& Damage() const override {
    if (!damageFound_) {
      damageFound_ = true;
      DamageRegion region;
      if (DiffDamage(previous_, current_, primary_.Width(), primary_.Height(), region)) {
        damage_ = region.ToFrameDamage();
      }
    }
    return damage_;
  }

 private:
  const DirectDrawSurface7& primary_;
  DrawView previous_;
  DrawView current_;
  mutable bool damageFound_ = false;
  mutable FrameDamage damage_;
};

DirectDrawSurface7::DirectDrawSurface7(Platform& platform, TextRenderer& text, std::string label,
                                       int width, int height)
    : platform_(platform),
      text_(text),
      label_(std::move(label)),
      pixels_(std::make_unique<Image>(std::max(width, 0), std::max(height, 0))),
      content_(std::make_unique<Content>()) {
  if (width < 0 || height < 0) {
    throw PlatformError("surface " + label_ + ": negative size " + std::to_string(width) + "x" +
                        std::to_string(height));
  }
  contentNumber_ = NextContentNumber();
  Rebase();
}

DirectDrawSurface7::~DirectDrawSurface7() {
  try {
    // Blits recorded from this surface are drawn while it is still here to be read.
    InvalidateCaches();
  } catch (...) {
    // A reader whose text can no longer be drawn loses it; a destructor cannot raise.
  }
  RegisterPending(false);
  if (platform_.observer) platform_.observer->OnRelease(label_);
}

bool DirectDrawSurface7::Pinned() const { return content_->pinned; }

Image& DirectDrawSurface7::Pixels() {
  InvalidateCaches();
  Settle();
  Rebase();
  content_->pinned = true;
  runsAllowed_ = false;
  return *pixels_;
}

void DirectDrawSurface7::Rebase() {
  content_->list = std::make_shared<DrawList>(DrawList{NextContentNumber(), {}});
  content_->stored = content_->View();
}

void DirectDrawSurface7::AddReader(DirectDrawSurface7* reader) { readers_.push_back(reader); }

void DirectDrawSurface7::RemoveReader(DirectDrawSurface7* reader) {
  auto it = std::find(readers_.begin(), readers_.end(), reader);
  if (it != readers_.end()) {
    *it = readers_.back();
    readers_.pop_back();
  }
}

void DirectDrawSurface7::RegisterPending(bool enter) {
  const DrawList& list = *content_->list;
  for (std::size_t i = content_->FirstPending(); i < list.ops.size(); ++i) {
    DirectDrawSurface7* source = list.ops[i].source;
    if (source == nullptr) continue;
    if (enter) {
      source->AddReader(this);
    } else {
      source->RemoveReader(this);
    }
  }
}

void DirectDrawSurface7::InvalidateCaches() {
  while (!readers_.empty()) {
    // Settling a reader takes it off the list.
    DirectDrawSurface7* reader = readers_.back();
    reader->Settle();
    RemoveReader(reader);  // in case it had nothing left to draw from here
  }
  runs_.reset();
  contentNumber_ = NextContentNumber();
}

void DirectDrawSurface7::Record(DrawOp op) {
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

const OpaqueRuns* DirectDrawSurface7::RunsFor(std::uint32_t key) const {
  if (!runsAllowed_) return nullptr;
  if (!runs_) runs_ = std::make_unique<OpaqueRuns>(FindOpaqueRuns(*pixels_, key));
  return runs_->key == (key & 0xFFFFFFu) ? runs_.get() : nullptr;
}

void DirectDrawSurface7::ExecuteBlit(const DrawOp& op, const RECT& clip, const std::uint32_t* fill) const {
  const DirectDrawSurface7& source = *op.source;
  source.Settle();
  const Image& src = *source.pixels_;
  const std::uint32_t* key = op.keyed ? &op.key : nullptr;
  const bool unscaled = op.dst.right - op.dst.left == op.src.right - op.src.left &&
                        op.dst.bottom - op.dst.top == op.src.bottom - op.src.top;
  const RECT part = Intersect(op.dst, clip);
  if (IsEmpty(part)) return;
  if (unscaled) {
    const RECT from = Offset(part, op.src.left - op.dst.left, op.src.top - op.dst.top);
    const OpaqueRuns* runs = key != nullptr ? source.RunsFor(*key) : nullptr;
    if (fill != nullptr) {
      // The frame's fill and its backdrop in one pass (the same pixels as one after the other).
      if (runs == nullptr || !BlitOpaqueRuns(*pixels_, part, src, from, *runs, fill)) {
        FillThenStretchBlit(*pixels_, *fill, part, src, from, key);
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

void DirectDrawSurface7::ExecuteText(const DrawOp& op, const RECT& clip) const {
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

void DirectDrawSurface7::Execute(const DrawList& list, std::size_t first, std::size_t last, const RECT& clip) const {
  const RECT whole{0, 0, Width(), Height()};
  for (std::size_t i = first; i < last; ++i) {
    const DrawOp& op = list.ops[i];
    switch (op.kind) {
      case DrawOp::Kind::Fill: {
        const bool fusable = op.dst == whole && clip == whole && i + 1 < last &&
                             list.ops[i + 1].kind == DrawOp::Kind::Blit && list.ops[i + 1].dst == whole;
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

void DirectDrawSurface7::Settle() const {
  Content& c = *content_;
  if (c.UpToDate()) return;
  const DrawList& list = *c.list;
  const RECT whole{0, 0, Width(), Height()};
  // Off the sources' reader lists first: what follows draws everything they are needed for.
  const_cast<DirectDrawSurface7*>(this)->RegisterPending(false);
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

void DirectDrawSurface7::SetColorKey(std::uint32_t flags, const DDCOLORKEY& key) {
  if (flags != DDCKEY_SRCBLT) {
    throw PlatformError("SetColorKey: flags " + std::to_string(flags) + " not supported on " + label_);
  }
  // A key is one colour; a range of colours cannot be honoured exactly, so it is refused.
  if ((key.low & 0xFFFFFFu) != (key.high & 0xFFFFFFu)) {
    throw PlatformError("SetColorKey: colour key ranges are not supported on " + label_);
  }
  InvalidateCaches();
  hasKey_ = true;
  key_ = key.low & 0xFFFFFFu;
}

std::int32_t DirectDrawSurface7::Blt(const RECT& dstRect, DirectDrawSurface7* source,
                                     const RECT& srcRect, std::uint32_t flags) {
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  std::int32_t status = DD_OK;
  if (!RectFits(dstRect, Width(), Height()) || !RectFits(srcRect, source->Width(), source->Height())) {
    status = DDERR_INVALIDRECT;
  } else if (source == this) {
    // A blit within the surface reads pixels other operations wrote: it is done at once, over
    // pixels brought up to date, and the list starts anew after it.
    const std::uint32_t* key = ((flags & DDBLT_KEYSRC) && hasKey_) ? &key_ : nullptr;
    InvalidateCaches();
    Settle();
    StretchBlit(*pixels_, dstRect, *pixels_, srcRect, key);
    Rebase();
  } else {
    InvalidateCaches();
    DrawOp op;
    op.kind = DrawOp::Kind::Blit;
    op.dst = dstRect;
    op.source = source;
    op.sourceContent = source->contentNumber_;
    op.src = srcRect;
    // A keyed blit from a surface without a key copies every pixel.
    op.keyed = (flags & DDBLT_KEYSRC) && source->hasKey_;
    op.key = op.keyed ? source->key_ : 0;
    Record(std::move(op));
  }
  if (platform_.observer) platform_.observer->OnBlt(*this, dstRect, *source, srcRect, flags, status);
  return status;
}

std::int32_t DirectDrawSurface7::BltColorFill(const RECT& rect, std::uint32_t colour) {
  std::int32_t status = DD_OK;
  if (!RectFits(rect, Width(), Height())) {
    status = DDERR_INVALIDRECT;
  } else {
    InvalidateCaches();
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.dst = rect;
    op.rgb = colour & 0xFFFFFFu;
    Record(std::move(op));
  }
  if (platform_.observer) platform_.observer->OnColorFill(*this, rect, colour, status);
  return status;
}

void DirectDrawSurface7::SetFont(const TextFont& font) { font_ = font; }

void DirectDrawSurface7::SetForeColor(std::uint32_t colour) { foreColour_ = colour & 0xFFFFFFu; }

void DirectDrawSurface7::DrawText(int x, int y, const std::string& text, bool centred) {
  // Only left-aligned text is offered; drawing centred text at the wrong place would be silent.
  if (centred) throw PlatformError("DrawText: centred text is not supported");
  // Making the line ready may wait for the fonts to load and answer a close request meanwhile,
  // which ends the run and releases every surface: this reference keeps this one alive until
  // DrawText has unwound.
  Surface self = shared_from_this();
  // The line is made ready now, so that a font that cannot be drawn raises here.
  const TextRenderer::LineBox box = text_.Prepare(text, font_);
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  const RECT drawn{x + box.dx, y + box.dy, x + box.dx + box.width, y + box.dy + box.height};
  op.dst = Intersect(drawn, RECT{0, 0, Width(), Height()});
  if (!IsEmpty(op.dst)) {
    InvalidateCaches();
    op.rgb = BgrToRgb(foreColour_);
    op.x = x;
    op.y = y;
    op.text = text;
    op.font = font_;
    Record(std::move(op));
  }
  if (platform_.observer) platform_.observer->OnDrawText(*this, x, y, text, font_, foreColour_);
}

Surface DirectDrawSurface7::GetAttachedSurface(const DDSCAPS2& caps) {
  if (caps.caps != DDSCAPS_BACKBUFFER || caps.caps2 != 0 || caps.caps3 != 0 || caps.caps4 != 0) {
    throw PlatformError("GetAttachedSurface: only the back buffer (caps " +
                        std::to_string(DDSCAPS_BACKBUFFER) + ") can be asked for");
  }
  if (!primary_) throw PlatformError("GetAttachedSurface: " + label_ + " has no attached surface");
  if (Surface existing = backBuffer_.lock()) return existing;
  platform_.display.AttachBackBuffer();
  auto back = std::make_shared<DirectDrawSurface7>(platform_, text_, "backbuffer", Width(), Height());
  backBuffer_ = back;
  return back;
}

void DirectDrawSurface7::Flip(DirectDrawSurface7* target, std::uint32_t flags) {
  if (target != nullptr) throw PlatformError("Flip: only a flip to the attached back buffer is supported");
  if ((flags & ~DDFLIP_WAIT) != 0) throw PlatformError("Flip: flags " + std::to_string(flags) + " not supported");
  if (!primary_) throw PlatformError("Flip: " + label_ + " is not a flipping surface");
  Surface back = backBuffer_.lock();
  if (!back) throw PlatformError("Flip: the primary surface has no back buffer");

  // A close request can end the run inside HandleCloseRequest, and the system then releases every
  // surface, this one included: these references keep both alive until Flip has returned or unwound.
  Surface self = shared_from_this();
  Platform& platform = platform_;

  InvalidateCaches();
  back->InvalidateCaches();
  // The recorded content goes with the pixels: the sources' reader lists follow it.
  RegisterPending(false);
  back->RegisterPending(false);
  std::swap(pixels_, back->pixels_);
  std::swap(content_, back->content_);
  RegisterPending(true);
  back->RegisterPending(true);

  if (!flipState_) flipState_ = std::make_unique<FlipState>();
  DrawView previous = std::move(flipState_->shown);
  flipState_->shown = content_->View();
  const ShownFrame frame(*this, std::move(previous), flipState_->shown);
  platform.display.Present(frame);
  if (platform.observer) platform.observer->OnFlip(frame);
  if (CheckModeOn()) CheckShownFrame(frame);
  platform.window.HandleCloseRequest();
  // No member is touched after this point.
}

void DirectDrawSurface7::CheckShownFrame(const PresentedFrame& frame) {
  FlipState& state = *flipState_;
  if (++state.flips == 1) {
    std::fprintf(stderr, "korvel: damage check on: every shown frame is composed in full as well and compared\n");
  }
  const Image& got = frame.Pixels();
  const DrawList& list = *content_->list;
  // Only a list that covers the surface can be composed from nothing.
  if (list.base != 0) {
    state.checkPrevious.reset();
    return;
  }
  const int w = Width(), h = Height();
  // The whole frame composed from nothing, into pixels that start out as none of the frame's.
  if (!state.checkFull || state.checkFull->width != w || state.checkFull->height != h) {
    state.checkFull = std::make_unique<Image>(w, h);
  }
  std::fill(state.checkFull->pixels.begin(), state.checkFull->pixels.end(), 0xFEDCBA98u);
  std::swap(pixels_, state.checkFull);
  Execute(list, 0, list.ops.size(), RECT{0, 0, w, h});
  std::swap(pixels_, state.checkFull);
  const Image& full = *state.checkFull;
  auto fail = [&](const char* what, int x, int y, std::uint32_t a, std::uint32_t b) {
    std::fprintf(stderr,
                 "korvel: damage check: flip %lld: pixel (%d, %d) %s 0x%08X, but 0x%08X composed in full\n",
                 static_cast<long long>(state.flips), x, y, what, a, b);
    std::fflush(stderr);
    std::abort();
  };
  const std::size_t rowBytes = sizeof(std::uint32_t) * static_cast<std::size_t>(w);
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(&got.pixels[static_cast<std::size_t>(y) * w], &full.pixels[static_cast<std::size_t>(y) * w], rowBytes) == 0) continue;
    for (int x = 0; x < w; ++x) {
      if (got.At(x, y) != full.At(x, y)) fail("composed from damage is", x, y, got.At(x, y), full.At(x, y));
    }
  }
  // What the display was told: outside the damage, the frame is the one shown before.
  const FrameDamage& damage = frame.Damage();
  if (state.checkPrevious && !damage.full) {
    const Image& before = *state.checkPrevious;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (before.At(x, y) == full.At(x, y)) continue;
        bool inside = false;
        for (int i = 0; i < damage.count && !inside; ++i) {
          const RECT& r = damage.rects[i];
          inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        }
        if (!inside) fail("outside the frame's damage was left as shown before,", x, y, before.At(x, y), full.At(x, y));
      }
    }
  }
  std::swap(state.checkPrevious, state.checkFull);
}

// ---------------------------------------------------------------------------------------------
// DirectDraw7

DirectDraw7::DirectDraw7(Platform& platform, TextRenderer& text) : platform_(platform), text_(text) {}

void DirectDraw7::SetCooperativeLevel(Window& window, std::uint32_t flags) {
  if (&window != &platform_.window) {
    throw PlatformError("SetCooperativeLevel: not the program's main window");
  }
  const std::uint32_t level = flags & ~DDSCL_ALLOWREBOOT;
  if (level == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) {
    platform_.display.SetExclusive(true);
  } else if (level == DDSCL_NORMAL) {
    platform_.display.SetExclusive(false);
  } else {
    throw PlatformError("SetCooperativeLevel: flags " + std::to_string(flags) + " not supported");
  }
}

void DirectDraw7::SetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate,
                                 std::uint32_t flags) {
  const bool offered = width == 640 && height == 480 && bitsPerPixel == 32 &&
                       (refreshRate == 0 || refreshRate == 60) && flags == 0;
  if (!offered) {
    std::string mode = "display mode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                       std::to_string(bitsPerPixel);
    if (refreshRate != 0) mode += " at " + std::to_string(refreshRate) + " Hz";
    if (flags != 0) mode += " with flags " + std::to_string(flags);
    throw PlatformError(mode + " not available");
  }
  platform_.display.SetMode(width, height);
  modeWidth_ = width;
  modeHeight_ = height;
}

void DirectDraw7::RestoreDisplayMode() {
  platform_.display.RestoreMode();
  modeWidth_ = 0;
  modeHeight_ = 0;
}

Surface DirectDraw7::CreateSurface(const DDSURFACEDESC2& desc) {
  const bool flippingPrimary =
      desc.flags == (DDSD_CAPS | DDSD_BACKBUFFERCOUNT) &&
      desc.caps.caps == (DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX) &&
      desc.caps.caps2 == 0 && desc.caps.caps3 == 0 && desc.caps.caps4 == 0 && desc.backBufferCount == 1;
  if (!flippingPrimary) {
    throw PlatformError("CreateSurface: only a flipping primary surface with one back buffer is supported"
                        " (flags " + std::to_string(desc.flags) + ", caps " + std::to_string(desc.caps.caps) +
                        ", back buffers " + std::to_string(desc.backBufferCount) + ")");
  }
  if (modeWidth_ == 0) throw PlatformError("CreateSurface: no display mode has been set");
  platform_.display.CreatePrimary(modeWidth_, modeHeight_);
  auto primary = std::make_shared<DirectDrawSurface7>(platform_, text_, "primary", modeWidth_, modeHeight_);
  primary->primary_ = true;
  return primary;
}

Surface DirectDraw7::CreateSurfaceFromFile(const std::string& path, const DDSURFACEDESC2& desc) {
  const std::uint32_t required = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  if ((desc.flags & required) != required || desc.caps.caps != DDSCAPS_OFFSCREENPLAIN) {
    RaiseLoad(path, "an off-screen surface with a width and a height is required (flags " +
                        std::to_string(desc.flags) + ", caps " + std::to_string(desc.caps.caps) + ")");
  }
  if (desc.width < 1 || desc.height < 1 || desc.width > kMaxSurfaceSide || desc.height > kMaxSurfaceSide ||
      static_cast<std::uint64_t>(desc.width) * desc.height > kMaxSurfacePixels) {
    RaiseLoad(path, "surface size " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                        " out of range");
  }

  const std::vector<std::uint8_t> bytes = ReadBitmapFile(path);
  BmpResult decoded = DecodeBmp(bytes);
  if (!decoded.ok) RaiseLoad(path, decoded.reason);

  const int width = static_cast<int>(desc.width);
  const int height = static_cast<int>(desc.height);
  auto surface = std::make_shared<DirectDrawSurface7>(platform_, text_, path, 0, 0);
  if (decoded.image.width == width && decoded.image.height == height) {
    *surface->pixels_ = std::move(decoded.image);
  } else {
    *surface->pixels_ = StretchNearest(decoded.image, width, height);
  }
  surface->contentNumber_ = NextContentNumber();
  surface->Rebase();
  return surface;
}

// ---------------------------------------------------------------------------------------------
// DirectX7

DirectX7::DirectX7(Platform& platform) : platform_(platform) {}

DirectX7::~DirectX7() = default;

DirectDraw DirectX7::DirectDrawCreate(const std::string& guid) {
  if (!guid.empty()) throw PlatformError("DirectDrawCreate: only the default display driver is offered");
  // The text renderer first: fontconfig's configuration then loads beside the display's connection.
  if (!text_) {
    text_ = std::make_unique<TextRenderer>();
    // A font load that never ends must not keep the run from ending when it is asked to.
    text_->WhileWaitingForFonts([&window = platform_.window] { window.HandleCloseRequest(); });
  }
  platform_.display.Connect();
  return std::make_shared<DirectDraw7>(platform_, *text_);
}

}  // namespace platform
