// The DirectDraw-like objects the system draws with: a root, a device and software surfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/presented_frame.h"
#include "platform/rect.h"
#include "platform/text_font.h"

namespace platform {

struct Platform;
class TextRenderer;
class Window;

// Flag values the system passes; only these are understood.
inline constexpr std::uint32_t DDSD_CAPS = 1;
inline constexpr std::uint32_t DDSD_HEIGHT = 2;
inline constexpr std::uint32_t DDSD_WIDTH = 4;
inline constexpr std::uint32_t DDSD_BACKBUFFERCOUNT = 32;
inline constexpr std::uint32_t DDSCAPS_BACKBUFFER = 4;
inline constexpr std::uint32_t DDSCAPS_COMPLEX = 8;
inline constexpr std::uint32_t DDSCAPS_FLIP = 16;
inline constexpr std::uint32_t DDSCAPS_OFFSCREENPLAIN = 64;
inline constexpr std::uint32_t DDSCAPS_PRIMARYSURFACE = 512;
inline constexpr std::uint32_t DDSCL_FULLSCREEN = 1;
inline constexpr std::uint32_t DDSCL_ALLOWREBOOT = 2;
inline constexpr std::uint32_t DDSCL_NORMAL = 8;
inline constexpr std::uint32_t DDSCL_EXCLUSIVE = 16;
inline constexpr std::uint32_t DDCKEY_SRCBLT = 8;
inline constexpr std::uint32_t DDBLT_KEYSRC = 0x8000;
inline constexpr std::uint32_t DDBLT_WAIT = 0x1000000;
inline constexpr std::uint32_t DDFLIP_WAIT = 1;

// Statuses that Blt and BltColorFill return.
inline constexpr std::int32_t DD_OK = 0;
inline constexpr std::int32_t DDERR_INVALIDRECT = 1;
inline constexpr std::int32_t DDERR_INVALIDPARAMS = 2;

struct DDSCAPS2 {
  std::uint32_t caps = 0;
  std::uint32_t caps2 = 0;
  std::uint32_t caps3 = 0;
  std::uint32_t caps4 = 0;
};

// Only the flags, height, width, back-buffer count and first capability word are ever set.
struct DDSURFACEDESC2 {
  std::uint32_t flags = 0;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::uint32_t backBufferCount = 0;
  DDSCAPS2 caps;
};

// Colours in the surface's pixel format (0x00RRGGBB); pure green 0x00FF00 reads the same either way.
struct DDCOLORKEY {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

class DirectDrawSurface7;
class RetainedCompositor;
using Surface = std::shared_ptr<DirectDrawSurface7>;

// A software XRGB8888 surface. Operations that fail raise PlatformError, except Blt and
// BltColorFill, which return a status and write nothing when they refuse.
//
// Drawing is recorded, not done at once: a surface keeps the list of its fills, blits and text
// lines and carries it out when its pixels are asked for (Pixels, a blit from it, a display or an
// observer that reads the shown frame). A surface that already holds an earlier list writes only
// where the two lists differ. Whoever reads the pixels gets every operation so far, complete.
class DirectDrawSurface7 : public std::enable_shared_from_this<DirectDrawSurface7> {
 public:
  DirectDrawSurface7(Platform& platform, TextRenderer& text, std::string label, int width, int height);
  ~DirectDrawSurface7();
  DirectDrawSurface7(const DirectDrawSurface7&) = delete;
  DirectDrawSurface7& operator=(const DirectDrawSurface7&) = delete;

  const std::string& Label() const { return label_; }
  int Width() const;
  int Height() const;
  // The pixels as every operation so far has left them. The writable view makes this surface
  // draw at once from then on, and blits from it too, and turns the opaque-run shortcut of keyed
  // blits from it off: what is written through the view could not be followed. The read-only view
  // keeps all of that. A whole-surface fill is still held back until the next operation (or the
  // next call of Pixels), so that a whole-surface blit that follows it can do both in one pass.
  Image& Pixels();
  const Image& Pixels() const;

  // Only DDCKEY_SRCBLT is understood; other flags raise.
  void SetColorKey(std::uint32_t flags, const DDCOLORKEY& key);
  bool HasSourceKey() const { return hasKey_; }
  std::uint32_t SourceKey() const { return key_; }

  // Stretches srcRect of `source` onto dstRect of this surface (nearest neighbour); with
  // DDBLT_KEYSRC, source pixels whose RGB equals the source's key are skipped. A rectangle that is
  // empty, inverted or outside its surface is refused with DDERR_INVALIDRECT and nothing is written.
  std::int32_t Blt(const RECT& dstRect, DirectDrawSurface7* source, const RECT& srcRect,
                   std::uint32_t flags);
  // Fills the rectangle with `colour` (0x00RRGGBB); refused rectangles as for Blt.
  std::int32_t BltColorFill(const RECT& rect, std::uint32_t colour);

  // Later text uses a copy of the font's current properties.
  void SetFont(const TextFont& font);
  // Later text uses this colour, 0x00BBGGRR (red + 256 * green + 65536 * blue).
  void SetForeColor(std::uint32_t colour);
  // Draws text with its top-left corner at x, y over a transparent background; raises when no
  // face can be found for the font (at once, though the line is drawn with the rest).
  void DrawText(int x, int y, const std::string& text, bool centred);

  // The back buffer of a flipping primary surface (caps DDSCAPS_BACKBUFFER); raises otherwise.
  Surface GetAttachedSurface(const DDSCAPS2& caps);
  // Shows the back buffer (the two swap their pixels, nothing is copied between them), waits for
  // the display, hands the shown frame to the observer, then lets a pending close request end the
  // run. Only a primary surface flips; `target` must be null. With the platform's checkDamage on,
  // every shown frame is also composed in full and compared with what damage gave, and the process
  // aborts with the first differing pixel.
  void Flip(DirectDrawSurface7* target, std::uint32_t flags);

 private:
  friend class DirectDraw7;

  Platform& platform_;
  TextRenderer& text_;
  std::string label_;
  // The pixels and the operations recorded on them, carried out when the pixels are asked for.
  std::unique_ptr<RetainedCompositor> compositor_;
  bool hasKey_ = false;
  std::uint32_t key_ = 0;
  TextFont font_;
  std::uint32_t foreColour_ = 0;
  bool primary_ = false;                          // the flipping primary surface
  std::weak_ptr<DirectDrawSurface7> backBuffer_;  // set on a primary surface only
};

// The display device object. Its operations raise PlatformError on failure.
class DirectDraw7 {
 public:
  DirectDraw7(Platform& platform, TextRenderer& text);

  // DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE (ALLOWREBOOT ignored) takes the display; DDSCL_NORMAL gives it back.
  void SetCooperativeLevel(Window& window, std::uint32_t flags);
  // Only 640 x 480 x 32 (refresh 0 = the default 60 Hz) is offered.
  void SetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate, std::uint32_t flags);
  void RestoreDisplayMode();
  // A flipping primary surface with one back buffer (the only kind this creates).
  Surface CreateSurface(const DDSURFACEDESC2& desc);
  // Reads a bitmap file (at most 16 MiB), decodes it and, where its size differs from the
  // description's width x height, stretches it to that size. Raises with the path and the reason.
  Surface CreateSurfaceFromFile(const std::string& path, const DDSURFACEDESC2& desc);

 private:
  Platform& platform_;
  TextRenderer& text_;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
};

using DirectDraw = std::shared_ptr<DirectDraw7>;

// The root object.
class DirectX7 {
 public:
  explicit DirectX7(Platform& platform);
  ~DirectX7();
  // Connects to the default display (the GUID must be empty); raises "cannot open display" when none.
  DirectDraw DirectDrawCreate(const std::string& guid);

 private:
  Platform& platform_;
  std::unique_ptr<TextRenderer> text_;
};

}  // namespace platform
