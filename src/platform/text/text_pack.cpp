// The packed text file: a magic, a version, then each line's font, text, offset and coverage mask.
#include "text/text_pack.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/error.h"

namespace platform {
namespace {

// Turns packed lines into one flat run of bytes and back, and answers whether a stored line
// belongs to a given font and text. Encoding appends each field in a fixed order; decoding walks
// the same order through a bounds-checked cursor that throws at the first thing it cannot accept.
// Font sizes are compared as whole quarter points, so lookups do not depend on exact float
// equality. The pack's path is one value shared by the whole process.
constexpr std::uint32_t kMagic = 0x5054564Bu;  // "KVTP" read as little-endian bytes
constexpr std::uint32_t kVersion = 1;
constexpr int kMinQuarterPoints = 1;       // 0.25 pt
constexpr int kMaxQuarterPoints = 4000;    // 1000 pt
// Larger than any line of a 640 x 480 screen could need; bounds what a damaged file can ask for.
constexpr std::uint32_t kMaxSide = 8192;
// Checked when reading only: a longer string is written in full, but the decoder then refuses the
// pack.
constexpr std::uint32_t kMaxString = 1u << 16;
constexpr std::uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
  PutU32(out, static_cast<std::uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// A forward-only cursor. It keeps references, so the bytes and the source name must outlive it.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, const std::string& source) : bytes_(bytes), source_(source) {}
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    // The cast comes before the shift because a byte would otherwise promote to signed int, and a
    // top byte of 0x80 or more would not fit after shifting by 24.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint8_t U8() {
    Need(1);
    return bytes_[at_++];
  }
  std::string String() {
    const std::uint32_t size = U32();
    if (size > kMaxString) Fail("a string of " + std::to_string(size) + " bytes");
    Need(size);
    std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return s;
  }
  std::vector<std::uint8_t> Bytes(std::size_t size) {
    Need(size);
    std::vector<std::uint8_t> v(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return v;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  // The offset is where the cursor stands: after an oversized string length it already points past
  // those four bytes.
  [[noreturn]] void Fail(const std::string& why) const {
    throw PlatformError("text pack " + source_ + ": " + why + " at byte " + std::to_string(at_));
  }

 private:
  void Need(std::size_t size) const {
    // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + size could for a
    // huge size.
    if (bytes_.size() - at_ < size) Fail("truncated");
  }
  const std::vector<std::uint8_t>& bytes_;
  const std::string& source_;
  std::size_t at_ = 0;
};

// A local static is built on first use, so the path can be set even while other globals are still
// being initialised.
std::string& PackPath() {
  static std::string path;
  return path;
}

}  // namespace

// Rounds to the nearest quarter point: 10.1 pt gives 40.4 and so 40, while 0.125 pt gives 0.5,
// which passes the check and rounds up to 1.
int TextQuarterPoints(float size) {
  const float quarters = size * 4.0f;
  // Checked before rounding, so that NaN, infinities and huge values never reach lround.
  if (!(quarters >= kMinQuarterPoints - 0.5f && quarters < kMaxQuarterPoints + 0.5f)) {
    throw PlatformError("DrawText: font size " + std::to_string(size) + " pt is out of range (0.25 to 1000 pt)");
  }
  return static_cast<int>(std::lround(quarters));
}

// Sizes that round to the same quarter point match, such as 10 and 10.1 pt. An out-of-range size
// throws, but only once the face names agree, since && stops at the first difference.
bool SameLine(const PackedLine& line, const TextFont& font, const std::string& text) {
  return line.face == font.Name && line.quarterPoints == TextQuarterPoints(font.Size) && line.bold == font.Bold &&
         line.italic == font.Italic && line.underline == font.Underline && line.text == text;
}

std::vector<std::uint8_t> EncodeTextPack(const std::vector<PackedLine>& lines) {
  std::vector<std::uint8_t> out;
  PutU32(out, kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(lines.size()));
  for (const PackedLine& line : lines) {
    PutString(out, line.face);
    PutU32(out, static_cast<std::uint32_t>(line.quarterPoints));
    // Bold with underline is stored as 1 | 4 = 5.
    out.push_back(static_cast<std::uint8_t>((line.bold ? kBold : 0) | (line.italic ? kItalic : 0) |
                                            (line.underline ? kUnderline : 0)));
    PutString(out, line.text);
    // Offsets may be negative: -3 is written as FD FF FF FF, and I32 turns it back into -3.
    PutU32(out, static_cast<std::uint32_t>(line.dx));
    PutU32(out, static_cast<std::uint32_t>(line.dy));
    PutU32(out, static_cast<std::uint32_t>(line.coverage.width));
    PutU32(out, static_cast<std::uint32_t>(line.coverage.height));
    // No length is stored for the mask, so alpha must hold exactly width * height bytes or every
    // later field shifts. The row spans are left out, as MakeCoverage supplies them on reading.
    out.insert(out.end(), line.coverage.alpha.begin(), line.coverage.alpha.end());
  }
  return out;
}

std::vector<PackedLine> DecodeTextPack(const std::vector<std::uint8_t>& bytes, const std::string& source) {
  Reader in(bytes, source);
  if (in.U32() != kMagic) in.Fail("not a text pack");
  const std::uint32_t version = in.U32();
  if (version != kVersion) in.Fail("version " + std::to_string(version) + " (this build reads " + std::to_string(kVersion) + ")");
  const std::uint32_t count = in.U32();
  std::vector<PackedLine> lines;
  // The count is not used to reserve memory: one that is too large runs into the truncation check
  // instead of a huge allocation.
  for (std::uint32_t i = 0; i < count; ++i) {
    PackedLine line;
    line.face = in.String();
    line.quarterPoints = in.I32();
    const std::uint8_t style = in.U8();
    line.bold = (style & kBold) != 0;
    line.italic = (style & kItalic) != 0;
    line.underline = (style & kUnderline) != 0;
    line.text = in.String();
    line.dx = in.I32();
    line.dy = in.I32();
    const std::uint32_t width = in.U32();
    const std::uint32_t height = in.U32();
    // Both sides are bounded before they are multiplied, so a mask is at most 8192 * 8192 =
    // 67108864 bytes, and Bytes checks that they are present before it allocates.
    if (width > kMaxSide || height > kMaxSide) in.Fail("a mask of " + std::to_string(width) + " x " + std::to_string(height));
    line.coverage = MakeCoverage(static_cast<int>(width), static_cast<int>(height),
                                 in.Bytes(static_cast<std::size_t>(width) * height));
    lines.push_back(std::move(line));
  }
  if (!in.AtEnd()) in.Fail("bytes after the last line");
  return lines;
}

std::vector<PackedLine> ReadTextPack(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw PlatformError("text pack " + path + ": cannot open it: " + std::strerror(errno));
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives no bytes, and decoding reports it as truncated at byte 0.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw PlatformError("text pack " + path + ": read error");
  return DecodeTextPack(bytes, path);
}

void SetTextPackPath(const std::string& path) { PackPath() = path; }

const std::string& TextPackPath() { return PackPath(); }

}  // namespace platform
