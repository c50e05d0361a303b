// The DirectDraw-like objects: the root, the device with its display set-up, and the surfaces' contract
// over their retained compositors.
#include "platform/ddraw.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/platform.h"
#include "soft/bitmap_file.h"
#include "soft/blit.h"
#include "soft/draw_list.h"
#include "soft/retained_compositor.h"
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

DirectDrawSurface7::DirectDrawSurface7(Platform& platform, TextRenderer& text, std::string label,
                                       int width, int height)
    : platform_(platform),
      text_(text),
      label_(std::move(label)),
      compositor_(std::make_unique<RetainedCompositor>(text, width, height)) {
  if (width < 0 || height < 0) {
    throw PlatformError("surface " + label_ + ": negative size " + std::to_string(width) + "x" +
                        std::to_string(height));
  }
  compositor_->Start();
}

DirectDrawSurface7::~DirectDrawSurface7() {
  compositor_->Release();
  if (platform_.observer) platform_.observer->OnRelease(label_);
}

int DirectDrawSurface7::Width() const { return compositor_->Width(); }

int DirectDrawSurface7::Height() const { return compositor_->Height(); }

Image& DirectDrawSurface7::Pixels() { return compositor_->Pin(); }

const Image& DirectDrawSurface7::Pixels() const { return compositor_->Pixels(); }

void DirectDrawSurface7::SetColorKey(std::uint32_t flags, const DDCOLORKEY& key) {
  if (flags != DDCKEY_SRCBLT) {
    throw PlatformError("SetColorKey: flags " + std::to_string(flags) + " not supported on " + label_);
  }
  // A key is one colour; a range of colours cannot be honoured exactly, so it is refused.
  if ((key.low & 0xFFFFFFu) != (key.high & 0xFFFFFFu)) {
    throw PlatformError("SetColorKey: colour key ranges are not supported on " + label_);
  }
  compositor_->InvalidateCaches();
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
    compositor_->BlitWithin(dstRect, srcRect, key);
  } else {
    compositor_->InvalidateCaches();
    DrawOp op;
    op.kind = DrawOp::Kind::Blit;
    op.dst = dstRect;
    op.source = source->compositor_.get();
    op.sourceContent = source->compositor_->ContentNumber();
    op.src = srcRect;
    // A keyed blit from a surface without a key copies every pixel.
    op.keyed = (flags & DDBLT_KEYSRC) && source->hasKey_;
    op.key = op.keyed ? source->key_ : 0;
    compositor_->Record(std::move(op));
  }
  if (platform_.observer) platform_.observer->OnBlt(*this, dstRect, *source, srcRect, flags, status);
  return status;
}

std::int32_t DirectDrawSurface7::BltColorFill(const RECT& rect, std::uint32_t colour) {
  std::int32_t status = DD_OK;
  if (!RectFits(rect, Width(), Height())) {
    status = DDERR_INVALIDRECT;
  } else {
    compositor_->InvalidateCaches();
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.dst = rect;
    op.rgb = colour & 0xFFFFFFu;
    compositor_->Record(std::move(op));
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
    compositor_->InvalidateCaches();
    op.rgb = BgrToRgb(foreColour_);
    op.x = x;
    op.y = y;
    op.text = text;
    op.font = font_;
    compositor_->Record(std::move(op));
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

  compositor_->SwapWith(*back->compositor_);
  const ShownFrame frame = compositor_->NextShownFrame();
  platform.display.Present(frame);
  if (platform.observer) platform.observer->OnFlip(frame);
  if (platform.checkDamage) compositor_->CheckShownFrame(frame);
  platform.window.HandleCloseRequest();
  // No member is touched after this point.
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
    surface->compositor_->Load(std::move(decoded.image));
  } else {
    surface->compositor_->Load(StretchNearest(decoded.image, width, height));
  }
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
