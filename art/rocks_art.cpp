// The rocks (drawing in progress).
#include "pictures.h"
namespace art {
Picture DrawRocks() {
  Canvas canvas(166, 314);
  cairo_t* cr = canvas.Cr();
  cairo_rectangle(cr, 10, 10, 166 - 20, 314 - 20);
  SetColour(cr, Hex(0x806040));
  cairo_fill(cr);
  return canvas.ToKeyedPicture("rocks.bmp");
}
}  // namespace art
