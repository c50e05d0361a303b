// The DirectDraw renderer: the system's surfaces as DirectDraw 7 surfaces in system memory, each of
// its fills and blits done by DirectDraw, its text blended by our renderer into the locked surface,
// and each shown frame compared with our own compositor's.
#include "win32/ddraw_mirror.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ddraw.h"
#include "platform/error.h"
#include "text/text_renderer.h"

namespace platform {
namespace {

// Our flags, taken before DirectDraw's header defines macros of the same names.
constexpr std::uint32_t kKeySource = DDBLT_KEYSRC;
constexpr std::int32_t kDone = DD_OK;

}  // namespace
}  // namespace platform

#include <windows.h>
#include <ddraw.h>

namespace platform {
namespace {

std::string Hresult(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

::RECT ToWin32(const RECT& r) { return ::RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

std::string FormatMirrorComparison(const MirrorComparison& c) {
  std::string line = "ddraw: " + std::to_string(c.frames) + " frames compared with our compositor, " +
                     std::to_string(c.identicalFrames) + " identical, " + std::to_string(c.differingPixels) +
                     " pixels differing in all, " + std::to_string(c.outsideStretches) +
                     " of them outside the stretching blits";
  if (c.worstPixels > 0) {
    line += "; most in frame " + std::to_string(c.worstFrame) + ": " + std::to_string(c.worstPixels) + " in " +
            std::to_string(c.worstBox.left) + "," + std::to_string(c.worstBox.top) + " to " +
            std::to_string(c.worstBox.right) + "," + std::to_string(c.worstBox.bottom);
  }
  return line;
}

struct DirectDrawMirror::Impl {
  IDirectDraw7* ddraw = nullptr;
  struct Mirrored {
    IDirectDrawSurface7* surface = nullptr;
    std::string label;
    int width = 0;
    int height = 0;
    bool keyed = false;
    std::uint32_t key = 0;
  };
  std::map<const DirectDrawSurface7*, Mirrored> surfaces;
  Mirrored front;  // what the last flip showed
  TextRenderer text;
  Image scratch;   // a surface's pixels, for our text renderer to blend into
  Image composed;  // the back buffer as DirectDraw composed it, for the display

  ~Impl() {
    for (auto& [source, m] : surfaces) m.surface->Release();
    if (front.surface != nullptr) front.surface->Release();
    if (ddraw != nullptr) ddraw->Release();
  }

  IDirectDrawSurface7* Create(int width, int height) {
    ::DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = 32;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0x00FF00;
    desc.ddpfPixelFormat.dwBBitMask = 0x0000FF;
    IDirectDrawSurface7* surface = nullptr;
    const HRESULT result = ddraw->CreateSurface(&desc, &surface, nullptr);
    if (FAILED(result)) {
      throw PlatformError("ddraw: CreateSurface " + std::to_string(width) + "x" + std::to_string(height) +
                          " failed: " + Hresult(result));
    }
    return surface;
  }

  // Copies between a DirectDraw surface and an image of its size, one way or the other.
  static void Copy(IDirectDrawSurface7* surface, Image& image, bool toSurface) {
    ::DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    const HRESULT result =
        surface->Lock(nullptr, &desc, DDLOCK_WAIT | (toSurface ? DDLOCK_WRITEONLY : DDLOCK_READONLY), nullptr);
    if (FAILED(result)) throw PlatformError("ddraw: Lock failed: " + Hresult(result));
    auto* bits = static_cast<std::uint8_t*>(desc.lpSurface);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
      std::uint8_t* line = bits + static_cast<std::size_t>(y) * desc.lPitch;
      auto* pixels = reinterpret_cast<std::uint8_t*>(image.pixels.data() + static_cast<std::size_t>(y) * image.width);
      if (toSurface) {
        std::memcpy(line, pixels, row);
      } else {
        std::memcpy(pixels, line, row);
      }
    }
    surface->Unlock(nullptr);
  }

  // The mirror of one of the system's surfaces, made on first sight with the pixels it has then.
  Mirrored& Of(const DirectDrawSurface7& ours) {
    auto it = surfaces.find(&ours);
    if (it == surfaces.end()) {
      Mirrored m;
      m.width = ours.Width();
      m.height = ours.Height();
      m.label = ours.Label();
      m.surface = Create(m.width, m.height);
      Image pixels = ours.Pixels();
      Copy(m.surface, pixels, true);
      it = surfaces.emplace(&ours, m).first;
    }
    Mirrored& m = it->second;
    // The source key as the system set it: DirectDraw's blit reads it from the surface.
    if (ours.HasSourceKey() && (!m.keyed || m.key != ours.SourceKey())) {
      ::DDCOLORKEY key{ours.SourceKey(), ours.SourceKey()};
      m.surface->SetColorKey(DDCKEY_SRCBLT, &key);
      m.keyed = true;
      m.key = ours.SourceKey();
    }
    return m;
  }
};

DirectDrawMirror::DirectDrawMirror(HWND__* window) : impl_(std::make_unique<Impl>()) {
  HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&impl_->ddraw), IID_IDirectDraw7, nullptr);
  if (FAILED(result)) throw PlatformError("ddraw: DirectDrawCreateEx failed: " + Hresult(result));
  // The normal level: DirectDraw shares the desktop, and the monitor's mode is never changed.
  result = impl_->ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
  if (FAILED(result)) throw PlatformError("ddraw: SetCooperativeLevel failed: " + Hresult(result));
}

DirectDrawMirror::~DirectDrawMirror() = default;

void DirectDrawMirror::OnBlt(const DirectDrawSurface7& dst, const RECT& dstRect, const DirectDrawSurface7& src,
                             const RECT& srcRect, std::uint32_t flags, std::int32_t status) {
  if (status != kDone) return;  // refused by ours: nothing was written
  Impl::Mirrored& from = impl_->Of(src);
  Impl::Mirrored& to = impl_->Of(dst);
  ::RECT d = ToWin32(dstRect);
  ::RECT s = ToWin32(srcRect);
  const DWORD ddFlags = DDBLT_WAIT | ((flags & kKeySource) != 0 ? DDBLT_KEYSRC : 0);
  const HRESULT result = to.surface->Blt(&d, from.surface, &s, ddFlags, nullptr);
  if (FAILED(result)) throw PlatformError("ddraw: Blt onto " + to.label + " failed: " + Hresult(result));
  const bool stretches = dstRect.right - dstRect.left != srcRect.right - srcRect.left ||
                         dstRect.bottom - dstRect.top != srcRect.bottom - srcRect.top;
  if (stretches && to.label == "backbuffer") stretched_.push_back(dstRect);
}

void DirectDrawMirror::OnColorFill(const DirectDrawSurface7& dst, const RECT& rect, std::uint32_t colour,
                                   std::int32_t status) {
  if (status != kDone) return;
  Impl::Mirrored& to = impl_->Of(dst);
  ::RECT r = ToWin32(rect);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour & 0xFFFFFF;
  const HRESULT result = to.surface->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (FAILED(result)) throw PlatformError("ddraw: colour fill of " + to.label + " failed: " + Hresult(result));
}

void DirectDrawMirror::OnDrawText(const DirectDrawSurface7& dst, int x, int y, const std::string& text,
                                  const TextFont& font, std::uint32_t colour) {
  // DirectDraw draws no text of its own: our renderer blends the line into the locked surface, in
  // the 0x00RRGGBB of its pixels.
  Impl::Mirrored& to = impl_->Of(dst);
  Image& scratch = impl_->scratch;
  if (scratch.width != to.width || scratch.height != to.height) scratch = Image(to.width, to.height);
  Impl::Copy(to.surface, scratch, false);
  const std::uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  impl_->text.Draw(scratch, x, y, text, font, rgb);
  Impl::Copy(to.surface, scratch, true);
}

void DirectDrawMirror::OnFlip(const PresentedFrame& shown) {
  // The flip: the back buffer becomes what is shown, and the old front becomes the back buffer.
  const Image& ours = shown.Pixels();
  auto back = std::find_if(impl_->surfaces.begin(), impl_->surfaces.end(),
                           [](const auto& entry) { return entry.second.label == "backbuffer"; });
  if (back == impl_->surfaces.end()) return;  // nothing drawn yet
  if (impl_->front.surface == nullptr) {
    impl_->front = back->second;
    impl_->front.surface = impl_->Create(ours.width, ours.height);
  }
  std::swap(impl_->front.surface, back->second.surface);

  Image theirs(ours.width, ours.height);
  Impl::Copy(impl_->front.surface, theirs, false);
  ++comparison_.frames;
  std::int64_t differing = 0;
  RECT box{ours.width, ours.height, 0, 0};
  for (int y = 0; y < ours.height; ++y) {
    for (int x = 0; x < ours.width; ++x) {
      if (((ours.At(x, y) ^ theirs.At(x, y)) & 0xFFFFFF) == 0) continue;
      ++differing;
      const bool inStretch = std::any_of(stretched_.begin(), stretched_.end(), [x, y](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      if (!inStretch) ++comparison_.outsideStretches;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  stretched_.clear();
  comparison_.differingPixels += differing;
  if (differing == 0) ++comparison_.identicalFrames;
  if (differing > comparison_.worstPixels) {
    comparison_.worstPixels = differing;
    comparison_.worstFrame = comparison_.frames;
    comparison_.worstBox = box;
  }
}

const Image* DirectDrawMirror::ComposedBackBuffer() {
  auto back = std::find_if(impl_->surfaces.begin(), impl_->surfaces.end(),
                           [](const auto& entry) { return entry.second.label == "backbuffer"; });
  if (back == impl_->surfaces.end()) return nullptr;
  Image& frame = impl_->composed;
  if (frame.width != back->second.width || frame.height != back->second.height) {
    frame = Image(back->second.width, back->second.height);
  }
  Impl::Copy(back->second.surface, frame, false);
  return &frame;
}

void DirectDrawMirror::OnRelease(const std::string& label) {
  for (auto it = impl_->surfaces.begin(); it != impl_->surfaces.end();) {
    if (it->second.label == label) {
      it->second.surface->Release();
      it = impl_->surfaces.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
