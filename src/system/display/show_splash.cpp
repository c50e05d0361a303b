// The splash screen: the splash picture and its texts, redrawn for kSplashFrames frames without
// processing input.
#include "display/display.h"
#include "display/sprite_paths.h"
#include "scene/overlay_texts.h"
#include "scene/scene_layout.h"
#include "window/korvel_order.h"

void ShowSplash(Korvel_Order& order) {
  order.Trapped("ShowSplash", [&] {
    PlaceLayer(order.eTop, order.eLeft, order.eWide, order.eHigh, kSplashSprite);
    LoadKeyedPicture(order, order.BackdropSurface, PicturePath(order.AppDir, "splash.bmp"), order.eWide, order.eHigh);

    platform::DirectDrawSurface7& back = *order.BackBuffer;
    // The picture's size on the screen is fixed; only its place comes from the e record.
    constexpr auto kSplashWide = static_cast<std::int32_t>(kSplashSprite.wide);
    constexpr auto kSplashHigh = static_cast<std::int32_t>(kSplashSprite.high);
    // aFrame counts the splash's frames; the scene takes it over as the ball's frame afterwards.
    while (order.aFrame < kSplashFrames) {
      ++order.aFrame;
      const auto left = static_cast<std::int32_t>(order.eLeft);
      const auto top = static_cast<std::int32_t>(order.eTop);
      back.Blt(platform::RECT{left, top, left + kSplashWide, top + kSplashHigh}, order.BackdropSurface.get(),
               platform::RECT{0, 0, kSplashWide, kSplashHigh}, platform::DDBLT_KEYSRC | platform::DDBLT_WAIT);

      DrawOverlayTexts(back, UseTextFont(order.TextFont), kSplashTexts);

      order.PrimarySurface->Flip(nullptr, platform::DDFLIP_WAIT);
      back.BltColorFill(kScreenRect, kBlack);
    }
  });
}
