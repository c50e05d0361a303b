// Sprite loading: the one way from a bitmap file to a surface, and the scene's 41 pictures.
#include <cstddef>

#include "display/display.h"
#include "display/sprite_paths.h"
#include "scene/scene_layout.h"
#include "window/korvel_order.h"

platform::Surface LoadBitmapToMemory(Korvel_Order& order, const std::string& path,
                                     platform::DDSURFACEDESC2& ddsd) {
  return order.DirectDraw->CreateSurfaceFromFile(path, ddsd);
}

void LoadKeyedPicture(Korvel_Order& order, platform::Surface& slot, const std::string& path, Variant wide,
                      Variant high) {
  platform::DDSURFACEDESC2 ddsd;
  // The flags name the fields of ddsd that carry a request; a width or height without its flag
  // would not count as one.
  ddsd.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
  ddsd.caps.caps = platform::DDSCAPS_OFFSCREENPLAIN;
  ddsd.width = static_cast<std::uint32_t>(wide);
  ddsd.height = static_cast<std::uint32_t>(high);
  // The surface is stored first, so that a failing key leaves it for RestoreWindowsGUI to release.
  slot = LoadBitmapToMemory(order, path, ddsd);
  // Low and high end are equal, so exactly one colour drops out. The key is on the source side
  // because RenderFrame and ShowSplash blit with DDBLT_KEYSRC.
  slot->SetColorKey(platform::DDCKEY_SRCBLT, platform::DDCOLORKEY{kKeyColour, kKeyColour});
}

void LoadSurfaces(Korvel_Order& order) {
  order.Trapped("LoadSurfaces", [&] {
    // Both arrays get their full length before any load: the loops below and FrameSurface's range
    // check go by size(), and loadInto's slot references need elements that stay put.
    order.BallSurfaces.assign(kBallFrames, nullptr);
    order.BabeSurfaces.assign(kBabeFrames, nullptr);

    // Each picture is keyed before the next is loaded.
    auto loadInto = [&](platform::Surface& slot, const std::string& path, const SpriteLayout& sprite) {
      LoadKeyedPicture(order, slot, path, sprite.wide, sprite.high);
    };

    // ShowSplash counts its frames in aFrame and leaves it at kSplashFrames, far past the last
    // ball frame 14; without this reset FrameSurface would throw on the first render.
    order.aFrame = 0;
    PlaceLayer(order.aTop, order.aLeft, order.aWide, order.aHigh, kBallSprite);
    // Every frame is loaded at the sprite's full size; RenderFrame applies BallSize only when
    // drawing.
    for (std::size_t frame = 0; frame < order.BallSurfaces.size(); ++frame) {
      loadInto(order.BallSurfaces[frame], FramePicturePath(order.AppDir, "ball", static_cast<int>(frame)), kBallSprite);
    }

    order.bFrame = 0;
    PlaceLayer(order.bTop, order.bLeft, order.bWide, order.bHigh, kBabeSprite);
    for (std::size_t frame = 0; frame < order.BabeSurfaces.size(); ++frame) {
      loadInto(order.BabeSurfaces[frame], FramePicturePath(order.AppDir, "babe", static_cast<int>(frame)), kBabeSprite);
    }

    PlaceLayer(order.cTop, order.cLeft, order.cWide, order.cHigh, kSignSprite);
    loadInto(order.SignSurface, PicturePath(order.AppDir, "sign.bmp"), kSignSprite);

    PlaceLayer(order.dTop, order.dLeft, order.dWide, order.dHigh, kRocksSprite);
    loadInto(order.RocksSurface, PicturePath(order.AppDir, "rocks.bmp"), kRocksSprite);

    PlaceLayer(order.eTop, order.eLeft, order.eWide, order.eHigh, kBackgroundSprite);
    // This replaces the splash picture in the same slot, so it must follow ShowSplash.
    loadInto(order.BackdropSurface, PicturePath(order.AppDir, "background.bmp"), kBackgroundSprite);
  });
}
