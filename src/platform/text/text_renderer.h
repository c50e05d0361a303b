// Text on software surfaces: face matching through fontconfig, glyphs by SDL2_ttf, a line cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/text_font.h"

namespace platform {

struct TextCoverage;

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Blends `text` onto `dst` with its top-left corner at x, y in `rgb` (0x00RRGGBB), over a
  // transparent background, clipped to `dst`. Each line is rasterised once per font and text (its
  // coverage serves every colour), then served from the cache. Empty text draws nothing. Raises
  // PlatformError when no face can be opened, the size is not 0.25 to 1000 pt, or SDL_ttf fails.
  void Draw(Image& dst, int x, int y, const std::string& text, const TextFont& font, std::uint32_t rgb);

  // Makes `text` in `font` ready for Draw, raising as Draw would, and returns the box Draw blends it
  // into, relative to the x, y it is drawn at (0 x 0 for text that draws nothing). Lets a caller
  // that draws later report failures at once and know which pixels the line can touch.
  struct LineBox {
    int dx = 0;
    int dy = 0;
    int width = 0;
    int height = 0;
  };
  LineBox Prepare(const std::string& text, const TextFont& font);

  // Called every few milliseconds while Draw waits for fontconfig's configuration and font list to
  // load (a font path can block for ever: a FIFO, a hung network share). The owner answers close
  // requests from it; it may end the run and never return.
  void WhileWaitingForFonts(std::function<void()> poll);

  // How many lines have been rasterised so far (cache misses); lets tests and benchmarks see that a
  // steady frame rasterises nothing.
  std::uint64_t RasterisedLines() const;
  // Empties the line cache (face matches are kept).
  void ClearLineCache();
  // How many lines the cache holds now; never more than kMaxCachedLines.
  std::size_t CachedLines() const;
  static constexpr std::size_t kMaxCachedLines = 256;

  // The font file that a face name resolves to, with our aliases applied ("Impact", "Veranda",
  // "Arial"); bold picks the bold face where one exists. Raises when fontconfig finds nothing.
  std::string ResolveFace(const std::string& name, bool bold);

 private:
  // The line's coverage from the cache, rasterised first when it is not there; valid until the next
  // line is rasterised.
  const TextCoverage& Line(const std::string& text, const TextFont& font);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
