// The clipping rule of a sprite against the screen, step by step.
#include "scene/clipping.h"

#include <cstdlib>

namespace {

std::int32_t ToLong(Variant value) { return static_cast<std::int32_t>(value); }

// One axis of the rule, the same across and down.
struct AxisClip {
  Variant dstStart;
  Variant srcStart;
  Variant dstEnd;
  Variant srcEnd;
};

// A sprite starting at `start` and drawn `drawn` long, from a source `source` long, on a screen
// `screen` long.
AxisClip ClipAxis(Variant start, Variant source, Variant drawn, Variant screen) {
  AxisClip clip{start, 0, start + drawn, source};
  if (clip.dstStart < 0) {
    clip.srcStart = std::llabs(start);
    clip.dstStart = 0;
  }
  if (clip.srcStart > source) clip.srcStart = source;
  if (clip.dstEnd > screen) {
    clip.srcEnd = source - (clip.dstEnd - screen);
    clip.dstEnd = screen;
  }
  return clip;
}

}  // namespace

SpriteRects ClipSprite(Variant left, Variant top, Variant sourceWide, Variant sourceHigh,
                       Variant drawnWide, Variant drawnHigh) {
  const AxisClip across = ClipAxis(left, sourceWide, drawnWide, kScreenWide);
  const AxisClip down = ClipAxis(top, sourceHigh, drawnHigh, kScreenHigh);
  return SpriteRects{
      {ToLong(across.dstStart), ToLong(down.dstStart), ToLong(across.dstEnd), ToLong(down.dstEnd)},
      {ToLong(across.srcStart), ToLong(down.srcStart), ToLong(across.srcEnd), ToLong(down.srcEnd)},
  };
}

Variant ScaledSide(Single ballSize, Variant side) {
  // A Single times a whole number is a Single: the product is rounded to single precision first.
  const Single product = ballSize * static_cast<Single>(side);
  return RoundHalfEven(product);
}
