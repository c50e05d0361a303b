// Sprite loading: the one way from a bitmap file to a surface, and the scene's 41 pictures.
#include <cstddef>

#include "display/display.h"
#include "display/sprite_paths.h"
#include "shell/korvel_order.h"

platform::Surface LoadBitmapToMemory(Korvel_Order& order, const std::string& path,
                                     platform::DDSURFACEDESC2& ddsd) {
  return order.DirectDraw->CreateSurfaceFromFile(path, ddsd);
}

void LoadSurfaces(Korvel_Order& order) {
  order.Trapped("LoadSurfaces", [&] {
    order.BallSurfaces.assign(15, nullptr);
    order.BabeSurfaces.assign(23, nullptr);

    platform::DDSURFACEDESC2 ddsd;
    ddsd.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
    ddsd.caps.caps = platform::DDSCAPS_OFFSCREENPLAIN;
    platform::DDCOLORKEY key;
    key.low = 0x00FF00;
    key.high = 0x00FF00;

    // The surface is stored first, so that a failing key leaves it for RestoreWindowsGUI to
    // release, and it is keyed before the next file is loaded.
    auto loadInto = [&](platform::Surface& slot, const std::string& path) {
      slot = LoadBitmapToMemory(order, path, ddsd);
      slot->SetColorKey(platform::DDCKEY_SRCBLT, key);
    };
    auto setSize = [&](Variant wide, Variant high) {
      ddsd.width = static_cast<std::uint32_t>(wide);
      ddsd.height = static_cast<std::uint32_t>(high);
    };

    order.aHigh = 100;
    order.aWide = 100;
    order.aFrame = 0;
    order.aLeft = 0;
    order.aTop = 0;
    setSize(order.aWide, order.aHigh);
    for (std::size_t frame = 0; frame < order.BallSurfaces.size(); ++frame) {
      loadInto(order.BallSurfaces[frame], FramePicturePath(order.AppDir, "ball", static_cast<int>(frame)));
    }

    order.bHigh = 340;
    order.bWide = 250;
    order.bTop = 140;
    order.bLeft = 110;
    order.bFrame = 0;
    setSize(order.bWide, order.bHigh);
    for (std::size_t frame = 0; frame < order.BabeSurfaces.size(); ++frame) {
      loadInto(order.BabeSurfaces[frame], FramePicturePath(order.AppDir, "babe", static_cast<int>(frame)));
    }

    order.cHigh = 260;
    order.cWide = 160;
    order.cTop = 200;
    order.cLeft = 0;
    setSize(order.cWide, order.cHigh);
    loadInto(order.SignSurface, PicturePath(order.AppDir, "sign.bmp"));

    order.dHigh = 314;
    order.dWide = 166;
    order.dTop = 123;
    order.dLeft = 474;
    setSize(order.dWide, order.dHigh);
    loadInto(order.RocksSurface, PicturePath(order.AppDir, "rocks.bmp"));

    order.eHigh = 480;
    order.eWide = 640;
    order.eTop = 0;
    order.eLeft = 0;
    setSize(order.eWide, order.eHigh);
    loadInto(order.BackdropSurface, PicturePath(order.AppDir, "background.bmp"));
  });
}
