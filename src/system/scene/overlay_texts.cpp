// The one loop that draws the overlay texts.
#include "scene/overlay_texts.h"

void DrawOverlayText(platform::DirectDrawSurface7& surface, platform::TextFont& font, const OverlayText& overlay,
                     const std::string& text) {
  // Without a step SetFont is skipped too, so the splash legend depends on the credit line being
  // drawn before it.
  if (overlay.fontStep != nullptr) {
    overlay.fontStep(font);
    surface.SetFont(font);
  }
  surface.SetForeColor(overlay.colour);
  surface.DrawText(overlay.x, overlay.y, text, false);
}

void DrawOverlayTexts(platform::DirectDrawSurface7& surface, platform::TextFont& font,
                      std::span<const OverlayText> texts) {
  // Every table entry needs a non-null text here; the badge's is null, so RenderFrame passes its
  // words to DrawOverlayText directly.
  for (const OverlayText& overlay : texts) DrawOverlayText(surface, font, overlay, *overlay.text);
}
