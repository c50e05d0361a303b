// The splash (drawing in progress).
#include "pictures.h"
namespace art {
Picture DrawSplash() {
  Canvas canvas(300, 340);
  cairo_t* cr = canvas.Cr();
  cairo_rectangle(cr, 10, 10, 300 - 20, 340 - 20);
  SetColour(cr, Hex(0x806040));
  cairo_fill(cr);
  return canvas.ToKeyedPicture("splash.bmp");
}
}  // namespace art
