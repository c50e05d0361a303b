// Where the Windows build's text comes from: GDI's fonts, or the packed lines of the native renderer.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class TextSource {
  kGdi,     // GDI's font object: the faces the system names, or the nearest ones this machine has
  kPacked,  // the lines the Linux build rendered, from korvel-text.pack: the same pixels everywhere
};

const char* TextSourceName(TextSource source);  // "gdi", "packed"
std::optional<TextSource> ParseTextSource(const std::string& name);

// The source every TextRenderer made from now on uses; packed unless set. The pack is the file that
// SetTextPackPath named, or korvel-text.pack beside the executable.
void SetTextSource(TextSource source);
TextSource CurrentTextSource();

// Called with each face name GDI text resolves, as the system named it and as this machine has it
// (for --verbose); null for none.
using GdiFaceReport = void (*)(const std::string& requested, bool bold, const std::string& face, bool overstruck);
void ReportGdiFaces(GdiFaceReport report);

}  // namespace platform
