// The BMP file builder of the tests.
#include "support/bmp_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace bmptest {
namespace {

// Keeps the low 16 bits of `v`, low byte first, and drops the rest: 0x12345678 gives 78 56. A
// negative side cast to unsigned keeps its two's complement form, so -1 gives FF FF.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

// Builds the header, masks and palette as separate pieces first, because the pixel offset and the
// file size at the front depend on how long those pieces turn out to be.
std::vector<std::uint8_t> BuildBmp(const BmpFields& fields) {
  std::vector<std::uint8_t> info;
  // The short header is 4 + 4 * 2 = 12 bytes. It has no room for `compression` and `colorsUsed`,
  // so their values are dropped here.
  if (fields.headerSize == 12) {
    Put32(info, 12);
    Put16(info, static_cast<std::uint32_t>(fields.width));
    Put16(info, static_cast<std::uint32_t>(fields.height));
    Put16(info, fields.planes);
    Put16(info, fields.bitsPerPixel);
  } else {
    // The fields written without a condition take 4 + 4 + 4 + 2 + 2 = 16 bytes, so a smaller size
    // could not hold them.
    if (fields.headerSize < 16) throw std::invalid_argument("header size below 16");
    Put32(info, fields.headerSize);
    Put32(info, static_cast<std::uint32_t>(fields.width));
    Put32(info, static_cast<std::uint32_t>(fields.height));
    Put16(info, fields.planes);
    Put16(info, fields.bitsPerPixel);
    // A field goes in only when the declared size reaches past it. A header of 20 to 39 bytes has
    // the compression but loses `colorsUsed`.
    if (fields.headerSize >= 20) Put32(info, fields.compression);
    if (fields.headerSize >= 40) {
      Put32(info, 0);  // image size: the decoder ignores it
      Put32(info, 2835);
      Put32(info, 2835);
      Put32(info, fields.colorsUsed);
      Put32(info, 0);
    }
    // This only ever grows the header: 16, 20 or 40 bytes are written by now, never more than
    // `headerSize`. A 124-byte header gets 84 zero bytes here.
    info.resize(fields.headerSize, 0);
  }
  std::vector<std::uint8_t> masks;
  for (std::uint32_t m : fields.masks) Put32(masks, m);
  // In a header above 40 bytes the masks overwrite the zero filling from byte 40 on, so three
  // masks need a header of at least 52 bytes. They are then cleared, or they would be counted in
  // `natural` and written a second time after the header.
  if (!masks.empty() && fields.headerSize > 40) {
    if (fields.headerSize < 40 + masks.size()) throw std::invalid_argument("masks do not fit the header");
    std::copy(masks.begin(), masks.end(), info.begin() + 40);
    masks.clear();
  }
  std::vector<std::uint8_t> palette;
  for (std::uint32_t c : fields.palette) {
    palette.push_back(static_cast<std::uint8_t>(c));
    palette.push_back(static_cast<std::uint8_t>(c >> 8));
    palette.push_back(static_cast<std::uint8_t>(c >> 16));
    if (fields.headerSize != 12) palette.push_back(0);
  }
  // The 14 bytes are the file header written below. A 40-byte header with two palette entries and
  // no masks gives 14 + 40 + 8 = 62.
  const std::uint32_t natural = static_cast<std::uint32_t>(14 + info.size() + masks.size() + palette.size());
  const std::uint32_t offset = fields.pixelOffset.value_or(natural);

  std::vector<std::uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  // The larger value is where the pixels really start. With `natural` 54 and 12 pixel bytes, an
  // offset of 60 gives size 72 and a gap of 6 zero bytes, while an offset of 10 gives 66.
  Put32(file, static_cast<std::uint32_t>(std::max<std::size_t>(natural, offset) + fields.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), masks.begin(), masks.end());
  file.insert(file.end(), palette.begin(), palette.end());
  if (offset > file.size()) file.resize(offset, 0);
  // With an offset inside the headers the pixels still follow the palette.
  file.insert(file.end(), fields.pixels.begin(), fields.pixels.end());
  return file;
}

std::vector<std::uint8_t> PadRows(const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    out.insert(out.end(), row.begin(), row.end());
    // Rounding the total length pads the row, because `out` is already a multiple of 4 before each
    // row is added. A 6-byte row ends at 8, and an empty row adds nothing.
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

std::vector<std::uint8_t> Bgr(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : pixels) {
    out.push_back(static_cast<std::uint8_t>(p));
    out.push_back(static_cast<std::uint8_t>(p >> 8));
    out.push_back(static_cast<std::uint8_t>(p >> 16));
  }
  return out;
}

std::vector<std::uint8_t> Le16(const std::vector<std::uint16_t>& pixels) {
  std::vector<std::uint8_t> out;
  for (std::uint16_t p : pixels) Put16(out, p);
  return out;
}

std::vector<std::uint8_t> Le32(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : pixels) Put32(out, p);
  return out;
}

void Poke32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
  // `at` raises std::out_of_range when the field runs past the end of the file; the bytes that
  // still fit have been changed by then.
  for (int i = 0; i < 4; ++i) file.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> Bmp24(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  std::vector<std::vector<std::uint8_t>> rows;
  // The last row is stored first, so for a 2 x 2 picture `colour` is asked for (0,1), (1,1),
  // (0,0), (1,0). A height of zero or less gives no rows.
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint32_t> row;
    for (int x = 0; x < width; ++x) row.push_back(colour(x, y));
    rows.push_back(Bgr(row));
  }
  BmpFields fields;
  fields.width = width;
  fields.height = height;
  fields.pixels = PadRows(rows);
  return BuildBmp(fields);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One test covers both steps, since a stream that failed to open also fails the write.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& colour) {
  WriteBytes(path, Bmp24(width, height, colour));
}

}  // namespace bmptest
