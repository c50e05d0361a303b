// Packed text: rendered lines kept as coverage masks in one file, for builds that have no rasteriser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_font.h"
#include "text/text_coverage.h"

namespace platform {

// One line as the native renderer drew it: the font's properties, the text, and its coverage with
// the offset of the coverage's top-left corner from the point the text was drawn at.
struct PackedLine {
  std::string face;        // the font's Name as the system set it
  int quarterPoints = 0;   // the size in quarter points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string text;
  int dx = 0;
  int dy = 0;
  TextCoverage coverage;
};

// The size in quarter points that a font's Size stands for, as both renderers key their lines;
// raises PlatformError outside 0.25 to 1000 pt (NaN and infinities included).
int TextQuarterPoints(float size);

// Whether a packed line is the one drawn with `font` and `text`.
bool SameLine(const PackedLine& line, const TextFont& font, const std::string& text);

// The file's bytes for these lines. Pure.
std::vector<std::uint8_t> EncodeTextPack(const std::vector<PackedLine>& lines);
// The lines of a file's bytes; raises PlatformError naming `source` when they are not a whole,
// well-formed pack (bad magic or version, a length past the end, a mask larger than its bounds).
std::vector<PackedLine> DecodeTextPack(const std::vector<std::uint8_t>& bytes, const std::string& source);

// Reads a pack file; raises PlatformError with the path and the reason.
std::vector<PackedLine> ReadTextPack(const std::string& path);

// The file the packed-mask renderer reads its lines from; set before the first text is drawn.
void SetTextPackPath(const std::string& path);
const std::string& TextPackPath();

}  // namespace platform
