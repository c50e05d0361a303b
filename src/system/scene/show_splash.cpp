// The splash screen: the splash picture and its texts, redrawn for 2000 frames without processing input.
#include "display/display.h"
#include "display/sprite_paths.h"
#include "scene/overlay_texts.h"
#include "scene/scene.h"
#include "shell/korvel_order.h"

void ShowSplash(Korvel_Order& order) {
  order.Trapped("ShowSplash", [&] {
    platform::DDSURFACEDESC2 ddsd;
    ddsd.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
    ddsd.caps.caps = platform::DDSCAPS_OFFSCREENPLAIN;
    platform::DDCOLORKEY key;
    key.low = 0x00FF00;
    key.high = 0x00FF00;

    order.eHigh = 340;
    order.eWide = 300;
    order.eTop = 80;
    order.eLeft = 170;
    ddsd.width = static_cast<std::uint32_t>(order.eWide);
    ddsd.height = static_cast<std::uint32_t>(order.eHigh);
    order.BackdropSurface = LoadBitmapToMemory(order, PicturePath(order.AppDir, "splash.bmp"), ddsd);
    order.BackdropSurface->SetColorKey(platform::DDCKEY_SRCBLT, key);

    platform::DirectDrawSurface7& back = *order.BackBuffer;
    // aFrame counts the splash's frames; the scene takes it over as the ball's frame afterwards.
    while (order.aFrame < 2000) {
      ++order.aFrame;
      // The picture's size on the screen is fixed; only its place comes from the e record.
      const platform::RECT dst{static_cast<std::int32_t>(order.eLeft), static_cast<std::int32_t>(order.eTop),
                               static_cast<std::int32_t>(order.eLeft + 300),
                               static_cast<std::int32_t>(order.eTop + 340)};
      back.Blt(dst, order.BackdropSurface.get(), platform::RECT{0, 0, 300, 340},
               platform::DDBLT_KEYSRC | platform::DDBLT_WAIT);

      platform::TextFont& font = UseTextFont(order.TextFont);
      TitleFontStep(font);
      back.SetFont(font);
      back.SetForeColor(kRed);
      back.DrawText(10, 5, kSplashTitle, false);

      CreditFontStep(font);
      back.SetFont(font);
      back.SetForeColor(kCyan);
      back.DrawText(70, 40, kCreditLine, false);

      back.SetForeColor(kRed);
      for (int line = 0; line < 8; ++line) {
        back.DrawText(kSplashLegendX[line], kSplashLegendY[line], kSplashLegend[line], false);
      }

      SplashClosingFontStep(font);
      back.SetFont(font);
      back.SetForeColor(kCyan);
      back.DrawText(55, 450, kSplashClosing, false);

      order.PrimarySurface->Flip(nullptr, platform::DDFLIP_WAIT);
      back.BltColorFill(platform::RECT{0, 0, 640, 480}, kBlack);
    }
  });
}
