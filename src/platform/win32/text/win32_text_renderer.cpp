// The Windows build's TextRenderer: lines drawn by GDI's font object, or looked up in the pack of
// lines the Linux build rendered. Both blend their coverage the same way as the Linux renderer.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/error.h"
#include "platform/executable_dir.h"
#include "text/text_coverage.h"
#include "text/text_pack.h"
#include "text/text_renderer.h"
#include "win32/text/win32_text.h"
#include "win32/wide_path.h"

namespace platform {
namespace {

TextSource& Source() {
  static TextSource source = TextSource::kPacked;
  return source;
}

GdiFaceReport& FaceReporter() {
  static GdiFaceReport report = nullptr;
  return report;
}

// Fonts are drawn at 96 DPI: a size in quarter points is quarterPoints * 96 / 288 pixels to the em.
int PixelEm(int quarterPoints) { return std::max(1, (quarterPoints + 1) / 3); }

// About a 24th of the em, and at least one pixel: the overstrike of synthetic bold, as on Linux.
int OverstrikeColumns(int quarterPoints) { return std::max(1, (PixelEm(quarterPoints) + 12) / 24); }

std::string Quoted(const std::string& text) {
  constexpr std::size_t kLongest = 60;
  return "\"" + (text.size() <= kLongest ? text : text.substr(0, kLongest) + "...") + "\"";
}

std::string NameKey(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (!std::isspace(c)) out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

struct Candidate {
  std::string family;
  bool heavy;  // the family stands in for a face that is heavy by design: its regular is its bold
};

// The faces to try for a name, best first: the name itself (Windows has Impact and Arial), then the
// free faces the Linux build resolves the name to, then faces every Windows has.
std::vector<Candidate> Candidates(const std::string& name) {
  static const std::map<std::string, std::vector<Candidate>> aliases = {
      {"impact",
       {{"Liberation Sans Narrow", true}, {"Bebas Neue", true}, {"Nimbus Sans Narrow", true},
        {"DejaVu Sans Condensed", true}, {"Arial Narrow", true}}},
      {"veranda", {{"Verdana", false}}},
      {"verdana", {{"Veranda", false}}},
      {"arial", {{"Liberation Sans", false}, {"Arimo", false}}},
      {"timesnewroman", {{"Liberation Serif", false}, {"DejaVu Serif", false}}},
      {"couriernew", {{"Liberation Mono", false}, {"DejaVu Sans Mono", false}}},
  };
  std::vector<Candidate> out;
  if (!name.empty()) out.push_back({name, false});
  if (auto alias = aliases.find(NameKey(name)); alias != aliases.end()) {
    out.insert(out.end(), alias->second.begin(), alias->second.end());
  }
  for (const char* fallback : {"DejaVu Sans", "Arial", "Tahoma"}) out.push_back({fallback, false});
  return out;
}

// What GDI has of a family: whether it is there at all, and whether it has a bold face of its own.
struct FamilyFaces {
  bool present = false;
  bool bold = false;
};

int CALLBACK NoteFace(const LOGFONTW* font, const TEXTMETRICW* /*metric*/, DWORD type, LPARAM data) {
  auto* faces = reinterpret_cast<FamilyFaces*>(data);
  // Only outline faces scale to every size; bitmap faces would be picked by a different rule.
  if ((type & TRUETYPE_FONTTYPE) == 0 && (type & DEVICE_FONTTYPE) == 0) return 1;
  faces->present = true;
  if (font->lfWeight >= FW_SEMIBOLD) faces->bold = true;
  return 1;
}

FamilyFaces FacesOf(HDC dc, const std::string& family) {
  FamilyFaces faces;
  const std::wstring wide = WideFromUtf8(family);
  if (wide.empty() || wide.size() >= LF_FACESIZE) return faces;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::copy(wide.begin(), wide.end(), query.lfFaceName);
  EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&faces), 0);
  return faces;
}

}  // namespace

const char* TextSourceName(TextSource source) { return source == TextSource::kGdi ? "gdi" : "packed"; }

std::optional<TextSource> ParseTextSource(const std::string& name) {
  if (name == "gdi") return TextSource::kGdi;
  if (name == "packed") return TextSource::kPacked;
  return std::nullopt;
}

void SetTextSource(TextSource source) { Source() = source; }
TextSource CurrentTextSource() { return Source(); }
void ReportGdiFaces(GdiFaceReport report) { FaceReporter() = report; }

struct TextRenderer::Impl {
  TextSource source = Source();

  // The packed lines, read at the first text.
  bool packLoaded = false;
  std::vector<PackedLine> packed;

  // GDI: a memory device context, the faces resolved so far and the lines drawn so far.
  HDC dc = nullptr;
  struct Face {
    std::string family;
    bool weightBold = false;  // ask GDI for its bold weight
    bool overstrike = false;  // embolden by overstriking
  };
  std::map<std::tuple<std::string, bool>, Face> faces;  // (name key, bold)
  struct Line {
    int dx = 0;
    int dy = 0;
    TextCoverage coverage;
  };
  std::map<std::tuple<std::string, int, bool, bool, bool, std::string>, Line> lines;
  std::uint64_t rasterised = 0;

  Impl() = default;
  ~Impl() {
    if (dc != nullptr) DeleteDC(dc);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  const PackedLine& PackedFor(const std::string& text, const TextFont& font) {
    if (!packLoaded) {
      std::string path = TextPackPath();
      if (path.empty()) path = ExecutableDirectory() + "/korvel-text.pack";
      packed = DecodeTextPack(ReadFileBytes(path, std::size_t{64} << 20), path);
      packLoaded = true;
    }
    for (const PackedLine& line : packed) {
      if (SameLine(line, font, text)) return line;
    }
    throw PlatformError("DrawText " + Quoted(text) + " in " + font.Name + " " + std::to_string(font.Size) +
                        " pt: the line is not in the text pack");
  }

  HDC Dc() {
    if (dc == nullptr) {
      dc = CreateCompatibleDC(nullptr);
      if (dc == nullptr) throw PlatformError("DrawText: CreateCompatibleDC failed: " + DescribeWindowsError(GetLastError()));
    }
    return dc;
  }

  const Face& FaceFor(const std::string& name, bool bold) {
    const auto key = std::make_tuple(NameKey(name), bold);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    for (const Candidate& candidate : Candidates(name)) {
      const FamilyFaces found = FacesOf(Dc(), candidate.family);
      if (!found.present) continue;
      Face face;
      face.family = candidate.family;
      // As on Linux: a heavy stand-in shows its bold face for the regular weight, and a bold that the
      // family does not have (or a bold on top of the heavy one) is an overstrike.
      const bool wantsHeavier = candidate.heavy || bold;
      face.weightBold = wantsHeavier && found.bold;
      face.overstrike = candidate.heavy ? bold || !found.bold : bold && !found.bold;
      if (FaceReporter() != nullptr) FaceReporter()(name, bold, face.family, face.overstrike);
      return faces.emplace(key, face).first->second;
    }
    throw PlatformError("DrawText: no font for \"" + name + "\" and none of its stand-ins (DejaVu Sans, Arial, Tahoma)");
  }

  Line Rasterise(const std::string& text, const TextFont& font, int quarterPoints) {
    const Face& face = FaceFor(font.Name, font.Bold);
    const std::wstring wide = WideFromUtf8(text);
    const std::wstring family = WideFromUtf8(face.family);
    HFONT gdiFont = CreateFontW(-PixelEm(quarterPoints), 0, 0, 0, face.weightBold ? FW_BOLD : FW_NORMAL,
                                font.Italic ? TRUE : FALSE, font.Underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                                family.c_str());
    if (gdiFont == nullptr) throw PlatformError("DrawText: CreateFontW " + face.family + " failed");
    struct FontHolder {
      HDC dc;
      HFONT font;
      HGDIOBJ old;
      ~FontHolder() {
        SelectObject(dc, old);
        DeleteObject(font);
      }
    } holder{Dc(), gdiFont, SelectObject(Dc(), gdiFont)};

    SIZE extent{};
    TEXTMETRICW metric{};
    if (!GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent) ||
        !GetTextMetricsW(dc, &metric)) {
      throw PlatformError("DrawText " + Quoted(text) + " in " + face.family + ": GDI cannot measure it");
    }
    // Room for what leans or hangs past the advance (italics, a last glyph's overhang).
    const int pad = metric.tmOverhang + PixelEm(quarterPoints) / 2 + 2;
    const int canvasWidth = extent.cx + pad;
    const int height = std::max<int>(extent.cy, metric.tmHeight);
    Line line;
    if (extent.cx <= 0 || height <= 0) return line;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = canvasWidth;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (canvas == nullptr || bits == nullptr) throw PlatformError("DrawText: CreateDIBSection failed");
    const HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(canvasWidth) * height, 0u);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // The line's box starts at the point it is drawn at, its top at the top of the font's cell.
    TextOutW(dc, 0, 0, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();

    // White on black: any channel is the coverage (the green one is never subpixel-shifted).
    const int overstrike = face.overstrike ? OverstrikeColumns(quarterPoints) : 0;
    int used = extent.cx;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
      for (int x = extent.cx; x < canvasWidth; ++x) {
        if ((pixels[static_cast<std::size_t>(y) * canvasWidth + x] & 0xFF00u) != 0) used = std::max(used, x + 1);
      }
    }
    const int width = used + overstrike;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * canvasWidth;
      std::uint8_t* dst = alpha.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < used; ++x) {
        const auto value = static_cast<std::uint8_t>((src[x] >> 8) & 0xFF);
        for (int j = 0; j <= overstrike; ++j) dst[x + j] = std::max(dst[x + j], value);
      }
    }
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    line.coverage = MakeCoverage(width, height, std::move(alpha));
    return line;
  }

  const Line& GdiLine(const std::string& text, const TextFont& font) {
    const int quarterPoints = TextQuarterPoints(font.Size);
    auto key = std::make_tuple(NameKey(font.Name), quarterPoints, font.Bold, font.Italic, font.Underline, text);
    if (auto it = lines.find(key); it != lines.end()) return it->second;
    Line line = Rasterise(text, font, quarterPoints);
    ++rasterised;
    if (lines.size() >= kMaxCachedLines) lines.clear();
    return lines.emplace(std::move(key), std::move(line)).first->second;
  }

  // The line's coverage and its offset from the drawing point, from whichever source is in use.
  void Find(const std::string& text, const TextFont& font, int& dx, int& dy, const TextCoverage*& coverage) {
    if (source == TextSource::kPacked) {
      const PackedLine& line = PackedFor(text, font);
      dx = line.dx;
      dy = line.dy;
      coverage = &line.coverage;
      return;
    }
    const Line& line = GdiLine(text, font);
    dx = line.dx;
    dy = line.dy;
    coverage = &line.coverage;
  }
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

void TextRenderer::Draw(Image& dst, int x, int y, const std::string& text, const TextFont& font, std::uint32_t rgb) {
  if (text.empty()) return;
  int dx = 0, dy = 0;
  const TextCoverage* coverage = nullptr;
  impl_->Find(text, font, dx, dy, coverage);
  BlendCoverage(dst, x + dx, y + dy, *coverage, rgb);
}

TextRenderer::LineBox TextRenderer::Prepare(const std::string& text, const TextFont& font) {
  if (text.empty()) return {};
  int dx = 0, dy = 0;
  const TextCoverage* coverage = nullptr;
  impl_->Find(text, font, dx, dy, coverage);
  return {dx, dy, coverage->width, coverage->height};
}

// Neither source waits for anything: GDI's font list is the system's, the pack a small file.
void TextRenderer::WhileWaitingForFonts(std::function<void()> /*poll*/) {}

std::uint64_t TextRenderer::RasterisedLines() const { return impl_->rasterised; }

void TextRenderer::ClearLineCache() { impl_->lines.clear(); }

std::size_t TextRenderer::CachedLines() const {
  return impl_->source == TextSource::kPacked ? std::min(impl_->packed.size(), kMaxCachedLines) : impl_->lines.size();
}

std::string TextRenderer::ResolveFace(const std::string& name, bool bold) {
  if (impl_->source == TextSource::kPacked) {
    throw PlatformError("ResolveFace " + name + ": packed text has no fonts, only the lines of its pack");
  }
  return impl_->FaceFor(name, bold).family;
}

}  // namespace platform
