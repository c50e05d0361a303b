// PNG writing of frame pictures through libpng.
#include "replay/png_shot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "replay/shot_format.h"

namespace replay {

// Writes one frame as an RGB PNG, row by row, and removes the file again if writing its contents
// fails. libpng reports an error by calling OnPngError, which stores the reason in a PngErrorState
// on Write's stack and jumps back to the setjmp there. Errors of the final flush and close come
// after libpng is done and are checked separately.
static_assert(PNG_FILTER_VALUE_UP == kShotRowFilter, "PNG_FILTER_UP below is the shared row filter");

namespace {

struct PngErrorState {
  char message[256] = "unknown libpng error";
};

// Must not return, as libpng cannot go on after an error. errno is read first, before a later call
// can change it.
void OnPngError(png_structp png, png_const_charp message) {
  // libpng says only "Write Error"; the failed write's errno (EFBIG, ENOSPC) says why.
  const int error = errno;
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  if (error != 0) {
    std::snprintf(state->message, sizeof state->message, "%s", std::strerror(error));
  } else {
    std::snprintf(state->message, sizeof state->message, "%s", message);
  }
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool PngShotWriter::Write(const std::string& path, const platform::Image& image, std::string& why) {
  if (!ShotHasPixels(path, image, why)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  PngErrorState errorState;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errorState, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    why = "cannot write " + path + ": out of memory";
    return false;
  }
  // Sized before setjmp, so that a longjmp cannot cut across the vector's allocation; a 640-pixel
  // row takes 1920 bytes.
  row_.resize(static_cast<std::size_t>(image.width) * 3);
  // png, info and file are not changed after setjmp, so they are still valid after a longjmp here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path.c_str());  // no partial picture is left behind
    why = std::string("cannot write ") + path + ": " + errorState.message;
    return false;
  }
  // Clears a leftover errno, which OnPngError would otherwise report as the cause.
  errno = 0;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kShotCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    ShotRow(image, y, row_.data());
    png_write_row(png, row_.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Written data may sit in the stdio buffer until now, so a full disk can first show here.
  bool ok = std::fflush(file) == 0 && !std::ferror(file);
  int err = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::remove(path.c_str());
    // Falls back to EIO when no errno was set, so the message never reads as success.
    why = "cannot write " + path + ": " + std::strerror(err ? err : EIO);
  }
  return ok;
}

}  // namespace replay
