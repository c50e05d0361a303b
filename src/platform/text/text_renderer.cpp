// Text on software surfaces: face matching through fontconfig, glyphs by SDL2_ttf, a line cache.
#include "text/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <system_error>
#include <string>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "text/font_match.h"
#include "text/line_cache.h"
#include "text/text_coverage.h"

namespace platform {
namespace {

// Coverage kept for cached lines at most; the overlay's lines take some tens of kilobytes.
constexpr std::size_t kMaxCachedBytes = 16u << 20;
// Fonts are opened in quarter points at a quarter of 96 DPI: the same pixel size as points at
// 96 DPI (20 pt is a 27 px em), while SDL_ttf takes only whole numbers for the size.
constexpr unsigned kQuarterDpi = 24;
constexpr int kMinQuarterPoints = 1;       // 0.25 pt
constexpr int kMaxQuarterPoints = 4000;    // 1000 pt
// Opened fonts kept at most: the system uses five; a caller that keeps changing sizes must not
// hold font files open without bound. Cached lines do not need their font any more.
constexpr std::size_t kMaxOpenFonts = 64;
// How long fontconfig may take to load before the run gives up on it: tens of milliseconds is usual,
// a second or two on a cold disk; a configuration file that is a FIFO nobody writes to never ends.
constexpr std::chrono::seconds kFontConfigDeadline{10};

// What fontconfig reads, for the line that says it never finished.
std::string FontConfigFiles() {
  if (const char* file = std::getenv("FONTCONFIG_FILE"); file != nullptr && *file != '\0') {
    return std::string("its configuration file ") + file + " (FONTCONFIG_FILE)";
  }
  if (const char* path = std::getenv("FONTCONFIG_PATH"); path != nullptr && *path != '\0') {
    return std::string("its configuration in ") + path + " (FONTCONFIG_PATH)";
  }
  return "its configuration, /etc/fonts/fonts.conf and the files it includes";
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The text as error messages quote it: short enough for one line.
std::string Quoted(const std::string& text) {
  constexpr std::size_t kLongest = 60;
  return "\"" + (text.size() <= kLongest ? text : text.substr(0, kLongest) + "...") + "\"";
}

std::string TtfError() {
  const char* message = TTF_GetError();
  return message != nullptr && *message != '\0' ? message : "unknown SDL_ttf error";
}

// Our own style bit beside SDL_ttf's: synthetic bold by overstriking, the line drawn again a pixel
// or more to the right of itself, as synthetic bold has always looked on bitmap displays.
constexpr int kOverstrike = 0x100;

// About a 24th of the em, and at least one pixel: FreeType's own emboldening strength.
int OverstrikeColumns(int quarterPoints) {
  const int pixelEm = quarterPoints * static_cast<int>(kQuarterDpi) / 72;
  return std::max(1, (pixelEm + 12) / 24);
}

// `alpha` (width x height) overstruck `columns` times: each pixel takes the greatest coverage of
// itself and the `columns` pixels to its left. The line grows by `columns`.
std::vector<std::uint8_t> Overstruck(const std::vector<std::uint8_t>& alpha, int width, int height, int columns) {
  const std::size_t wider = static_cast<std::size_t>(width + columns);
  std::vector<std::uint8_t> out(wider * static_cast<std::size_t>(height), 0);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = alpha.data() + static_cast<std::size_t>(row) * width;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(row) * wider;
    for (int col = 0; col < width; ++col) {
      for (int j = 0; j <= columns; ++j) dst[col + j] = std::max(dst[col + j], src[col]);
    }
  }
  return out;
}

int QuarterPoints(float size) {
  const float quarters = size * 4.0f;
  // Checked before rounding, so that NaN, infinities and huge values never reach lround.
  if (!(quarters >= kMinQuarterPoints - 0.5f && quarters < kMaxQuarterPoints + 0.5f)) {
    throw PlatformError("DrawText: font size " + std::to_string(size) + " pt is out of range (0.25 to 1000 pt)");
  }
  return static_cast<int>(std::lround(quarters));
}

}  // namespace

struct TextRenderer::Impl {
  struct FaceRequest {
    std::string nameKey;
    bool bold;
    bool italic;
    auto operator<=>(const FaceRequest&) const = default;
  };

  // A request's face, and whether its alias asks for the heavy weight whatever Bold says.
  struct Resolved {
    int face;
    bool heavy;
  };

  std::map<FaceRequest, Resolved> faceOf;
  std::vector<MatchedFace> faces;     // one per distinct (file, face index)
  std::map<std::tuple<int, int, int>, TTF_Font*> fonts;  // (face, quarter points, style)
  LineCache lines{kMaxCachedLines, kMaxCachedBytes};
  std::uint64_t rasterised = 0;
  LineKey probe;  // reused so that a cache hit allocates nothing once the text fits
  // Fontconfig's configuration and font list take tens of milliseconds to load: they load beside
  // whatever the program does between making the renderer and drawing its first text. A failure
  // is left for the first face match to raise.
  std::future<void> fontConfigLoad;
  std::chrono::steady_clock::time_point fontConfigStart;
  std::function<void()> whileWaiting;

  Impl() {
    if (TTF_Init() != 0) throw PlatformError("SDL_ttf: TTF_Init failed: " + TtfError());
    // Under a memory limit fontconfig loads alone, when the first face is matched: beside other
    // allocations it could meet a failing malloc, which it does not survive.
    if (UnderMemoryLimit()) return;
    try {
      fontConfigStart = std::chrono::steady_clock::now();
      fontConfigLoad = std::async(std::launch::async, [] {
        try {
          LoadFontConfig();
        } catch (const PlatformError&) {
        }
      });
    } catch (const std::system_error&) {
      // No thread to spare: the first face match loads it instead.
    }
  }
  ~Impl() {
    if (fontConfigLoad.valid()) fontConfigLoad.wait();
    CloseFonts();
    TTF_Quit();
  }

  void CloseFonts() {
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Resolved Face(const std::string& name, bool bold, bool italic) {
    FaceRequest request{FaceNameKey(name), bold, italic};
    auto it = faceOf.find(request);
    if (it != faceOf.end()) return it->second;
    if (fontConfigLoad.valid()) {
      while (fontConfigLoad.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (whileWaiting) whileWaiting();
        if (std::chrono::steady_clock::now() - fontConfigStart >= kFontConfigDeadline) {
          // The loading thread stays blocked where it is; its future is let go, never destroyed,
          // since destroying it would wait for the thread. The run ends on this error.
          new std::future<void>(std::move(fontConfigLoad));
          throw PlatformError("fontconfig has not finished loading " + FontConfigFiles() + " after " +
                              std::to_string(kFontConfigDeadline.count()) + " s");
        }
      }
      fontConfigLoad.get();
    }
    // A face counts only when SDL_ttf can open its file; otherwise the next candidate is tried.
    MatchedFace face = MatchFace(name, bold, italic, [](const MatchedFace& f) {
      TTF_Font* probeFont = TTF_OpenFontIndex(f.file.c_str(), 12, f.index);
      if (probeFont == nullptr) return false;
      TTF_CloseFont(probeFont);
      return true;
    });
    int id = -1;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (faces[i].file == face.file && faces[i].index == face.index) id = static_cast<int>(i);
    }
    const bool heavy = face.heavy;
    if (id < 0) {
      id = static_cast<int>(faces.size());
      faces.push_back(std::move(face));
    }
    const Resolved resolved{id, heavy};
    faceOf.emplace(std::move(request), resolved);
    return resolved;
  }

  // Style bits for SDL_ttf: synthetic bold or italic only where the face itself lacks them. A heavy
  // alias's face is already its family's heaviest: its regular weight is that face as it is, and a
  // bold request on it is emboldened, as a bold request on a face with no heavier weight always is.
  int Style(Resolved resolved, const TextFont& font) const {
    const MatchedFace& f = faces[static_cast<std::size_t>(resolved.face)];
    int style = TTF_STYLE_NORMAL;
    const bool embolden = resolved.heavy ? font.Bold || !f.bold : font.Bold && !f.bold;
    // SDL_ttf emboldens only faces that are not bold already; a bold face is overstruck instead.
    if (embolden) style |= f.bold ? kOverstrike : TTF_STYLE_BOLD;
    if (font.Italic && !f.italic) style |= TTF_STYLE_ITALIC;
    if (font.Underline) style |= TTF_STYLE_UNDERLINE;
    return style;
  }

  TTF_Font* Font(int face, int quarterPoints, int style) {
    const auto key = std::make_tuple(face, quarterPoints, style);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    if (fonts.size() >= kMaxOpenFonts) CloseFonts();
    const MatchedFace& f = faces[static_cast<std::size_t>(face)];
    errno = 0;
    TTF_Font* font = TTF_OpenFontIndexDPI(f.file.c_str(), quarterPoints, f.index, kQuarterDpi, kQuarterDpi);
    if (font == nullptr) {
      const int error = errno;
      throw PlatformError("font file " + f.file + ": SDL_ttf cannot open it: " +
                          (IsResourceShortage(error) ? ResourceShortage(error) : TtfError()));
    }
    TTF_SetFontStyle(font, style & ~kOverstrike);
    fonts.emplace(key, font);
    return font;
  }

  TextCoverage Rasterise(TTF_Font* font, const std::string& text, const std::string& file, int overstrike) {
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text.c_str(), white));
    if (!rendered) {
      // Text without width (only zero-width characters) is no fault: it draws nothing.
      int width = 0, height = 0;
      if (TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 && width == 0) return MakeCoverage(0, 0, {});
      throw PlatformError("DrawText " + Quoted(text) + " in " + file + ": SDL_ttf cannot render it: " + TtfError());
    }
    if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
      rendered.reset(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      if (!rendered) throw PlatformError(std::string("DrawText: cannot convert a rendered line: ") + SDL_GetError());
    }
    const int width = rendered->w;
    const int height = rendered->h;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // SDL_ttf's own surfaces never need locking; a converted one would say so.
    if (SDL_MUSTLOCK(rendered.get()) && SDL_LockSurface(rendered.get()) != 0) {
      throw PlatformError(std::string("DrawText: cannot read a rendered line: ") + SDL_GetError());
    }
    for (int row = 0; row < height; ++row) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rendered->pixels) +
                                                              static_cast<std::size_t>(row) * rendered->pitch);
      std::uint8_t* out = alpha.data() + static_cast<std::size_t>(row) * width;
      for (int col = 0; col < width; ++col) out[col] = static_cast<std::uint8_t>(src[col] >> 24);
    }
    if (SDL_MUSTLOCK(rendered.get())) SDL_UnlockSurface(rendered.get());
    if (overstrike > 0) return MakeCoverage(width + overstrike, height, Overstruck(alpha, width, height, overstrike));
    return MakeCoverage(width, height, std::move(alpha));
  }
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::Draw(Image& dst, int x, int y, const std::string& text, const TextFont& font, std::uint32_t rgb) {
  if (text.empty()) return;
  BlendCoverage(dst, x, y, Line(text, font), rgb);
}

TextRenderer::LineBox TextRenderer::Prepare(const std::string& text, const TextFont& font) {
  if (text.empty()) return {};
  const TextCoverage& line = Line(text, font);
  return {0, 0, line.width, line.height};
}

const TextCoverage& TextRenderer::Line(const std::string& text, const TextFont& font) {
  const int quarterPoints = QuarterPoints(font.Size);
  const Impl::Resolved resolved = impl_->Face(font.Name, font.Bold, font.Italic);
  const int face = resolved.face;
  const int style = impl_->Style(resolved, font);

  LineKey& key = impl_->probe;
  key.face = face;
  key.quarterPoints = quarterPoints;
  key.style = style;
  key.text.assign(text);
  const TextCoverage* line = impl_->lines.Find(key);
  if (line == nullptr) {
    TTF_Font* ttf = impl_->Font(face, quarterPoints, style);
    const int overstrike = (style & kOverstrike) != 0 ? OverstrikeColumns(quarterPoints) : 0;
    TextCoverage coverage =
        impl_->Rasterise(ttf, text, impl_->faces[static_cast<std::size_t>(face)].file, overstrike);
    ++impl_->rasterised;
    line = &impl_->lines.Insert(key, std::move(coverage));
  }
  return *line;
}

void TextRenderer::WhileWaitingForFonts(std::function<void()> poll) { impl_->whileWaiting = std::move(poll); }

std::uint64_t TextRenderer::RasterisedLines() const { return impl_->rasterised; }

void TextRenderer::ClearLineCache() { impl_->lines.Clear(); }

std::size_t TextRenderer::CachedLines() const { return impl_->lines.Lines(); }

std::string TextRenderer::ResolveFace(const std::string& name, bool bold) {
  return impl_->faces[static_cast<std::size_t>(impl_->Face(name, bold, false).face)].file;
}

}  // namespace platform
