// Text from a packed file: the web build's TextRenderer. Every line the program draws was rendered
// by the native renderer into the pack beforehand; here it is looked up and blended the same way.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/error.h"
#include "text/text_coverage.h"
#include "text/text_pack.h"
#include "text/text_renderer.h"

namespace platform {

struct TextRenderer::Impl {
  bool loaded = false;
  std::vector<PackedLine> lines;
  std::uint64_t drawn = 0;

  void Load() {
    if (loaded) return;
    if (TextPackPath().empty()) throw PlatformError("DrawText: no text pack has been set");
    lines = ReadTextPack(TextPackPath());
    loaded = true;
  }

  const PackedLine* Find(const TextFont& font, const std::string& text) const {
    const int quarterPoints = TextQuarterPoints(font.Size);
    for (const PackedLine& line : lines) {
      if (line.quarterPoints == quarterPoints && line.text == text && line.face == font.Name &&
          line.bold == font.Bold && line.italic == font.Italic && line.underline == font.Underline) {
        return &line;
      }
    }
    return nullptr;
  }

  const PackedLine& Line(const std::string& text, const TextFont& font) {
    Load();
    const PackedLine* line = Find(font, text);
    if (line == nullptr) {
      throw PlatformError("DrawText \"" + text.substr(0, 60) + "\" in " + font.Name + " " + std::to_string(font.Size) +
                          " pt: the line is not in the text pack " + TextPackPath());
    }
    return *line;
  }
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::Draw(Image& dst, int x, int y, const std::string& text, const TextFont& font, std::uint32_t rgb) {
  if (text.empty()) return;
  const PackedLine& line = impl_->Line(text, font);
  BlendCoverage(dst, x + line.dx, y + line.dy, line.coverage, rgb);
}

TextRenderer::LineBox TextRenderer::Prepare(const std::string& text, const TextFont& font) {
  if (text.empty()) return {};
  const PackedLine& line = impl_->Line(text, font);
  return {line.dx, line.dy, line.coverage.width, line.coverage.height};
}

// The pack is in memory from the start: drawing never waits for fonts.
void TextRenderer::WhileWaitingForFonts(std::function<void()> /*poll*/) {}

// Nothing is rasterised here: every line was rasterised when the pack was made.
std::uint64_t TextRenderer::RasterisedLines() const { return 0; }

// The pack is the cache; it holds exactly the lines the program draws and stays.
void TextRenderer::ClearLineCache() {}

std::size_t TextRenderer::CachedLines() const { return std::min(impl_->lines.size(), kMaxCachedLines); }

std::string TextRenderer::ResolveFace(const std::string& name, bool /*bold*/) {
  throw PlatformError("ResolveFace " + name + ": this build has no font files, only its text pack");
}

}  // namespace platform
