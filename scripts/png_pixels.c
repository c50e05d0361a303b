/* Prints the width, the height and the 8-bit RGB pixels of PNG pictures (any bit depth, palette,
   grey or alpha expanded to RGB; alpha dropped), so that pictures written with other compression
   settings can be compared by what they show. Usage: png_pixels FILE... ; status 1 on a bad file. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

static int dump(const char *path) {
  FILE *file = fopen(path, "rb");
  if (!file) return 1;
  png_image image = {0};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file)) { fclose(file); return 1; }
  image.format = PNG_FORMAT_RGB;
  size_t size = PNG_IMAGE_SIZE(image);
  png_bytep pixels = malloc(size);
  int ok = pixels && png_image_finish_read(&image, NULL, pixels, 0, NULL);
  fclose(file);
  if (ok) {
    printf("%s %u %u\n", path, image.width, image.height);
    fwrite(pixels, 1, size, stdout);
  }
  free(pixels);
  png_image_free(&image);
  return ok ? 0 : 1;
}

int main(int argc, char **argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (dump(argv[i]) != 0) {
      fprintf(stderr, "png_pixels: cannot read %s\n", argv[i]);
      status = 1;
    }
  }
  return status;
}
