// The sign (drawing in progress).
#include "pictures.h"
namespace art {
Picture DrawSign() {
  Canvas canvas(160, 260);
  cairo_t* cr = canvas.Cr();
  cairo_rectangle(cr, 10, 10, 160 - 20, 260 - 20);
  SetColour(cr, Hex(0x806040));
  cairo_fill(cr);
  return canvas.ToKeyedPicture("sign.bmp");
}
}  // namespace art
