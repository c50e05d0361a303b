// The clipping rule of a sprite against the screen, step by step.
#include "scene/clipping.h"

#include <cstdlib>

namespace {

std::int32_t ToLong(Variant value) { return static_cast<std::int32_t>(value); }

}  // namespace

SpriteRects ClipSprite(Variant left, Variant top, Variant sourceWide, Variant sourceHigh,
                       Variant drawnWide, Variant drawnHigh) {
  Variant dstLeft = left;
  Variant srcLeft = 0;
  if (dstLeft < 0) {
    srcLeft = std::llabs(left);
    dstLeft = 0;
  }
  if (srcLeft > sourceWide) srcLeft = sourceWide;
  Variant dstRight = left + drawnWide;
  Variant srcRight = sourceWide;
  if (dstRight > kScreenWide) {
    srcRight = sourceWide - (dstRight - kScreenWide);
    dstRight = kScreenWide;
  }

  Variant dstTop = top;
  Variant srcTop = 0;
  if (dstTop < 0) {
    srcTop = std::llabs(top);
    dstTop = 0;
  }
  if (srcTop > sourceHigh) srcTop = sourceHigh;
  Variant dstBottom = top + drawnHigh;
  Variant srcBottom = sourceHigh;
  if (dstBottom > kScreenHigh) {
    srcBottom = sourceHigh - (dstBottom - kScreenHigh);
    dstBottom = kScreenHigh;
  }

  return SpriteRects{
      {ToLong(dstLeft), ToLong(dstTop), ToLong(dstRight), ToLong(dstBottom)},
      {ToLong(srcLeft), ToLong(srcTop), ToLong(srcRight), ToLong(srcBottom)},
  };
}

Variant ScaledSide(Single ballSize, Variant side) {
  // A Single times a whole number is a Single: the product is rounded to single precision first.
  const Single product = ballSize * static_cast<Single>(side);
  return RoundHalfEven(product);
}
