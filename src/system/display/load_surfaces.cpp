// Sprite loading: the one way from a bitmap file to a surface, and the scene's 41 pictures.
#include <cstddef>

#include "display/sprite_paths.h"
#include "shell/error_trap.h"
#include "shell/korvel_order.h"

platform::Surface Korvel_Order::LoadBitmapToMemory(const std::string& path,
                                                   platform::DDSURFACEDESC2& ddsd) {
  return DirectDraw->CreateSurfaceFromFile(path, ddsd);
}

void Korvel_Order::LoadSurfaces() {
  Trapped("LoadSurfaces", [&] {
    BallSurfaces.assign(15, nullptr);
    BabeSurfaces.assign(23, nullptr);

    platform::DDSURFACEDESC2 ddsd;
    ddsd.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
    ddsd.caps.caps = platform::DDSCAPS_OFFSCREENPLAIN;
    platform::DDCOLORKEY key;
    key.low = 0x00FF00;
    key.high = 0x00FF00;

    // The surface is stored first, so that a failing key leaves it for RestoreWindowsGUI to
    // release, and it is keyed before the next file is loaded.
    auto loadInto = [&](platform::Surface& slot, const std::string& path) {
      slot = LoadBitmapToMemory(path, ddsd);
      slot->SetColorKey(platform::DDCKEY_SRCBLT, key);
    };
    auto setSize = [&](Variant wide, Variant high) {
      ddsd.width = static_cast<std::uint32_t>(wide);
      ddsd.height = static_cast<std::uint32_t>(high);
    };

    aHigh = 100;
    aWide = 100;
    aFrame = 0;
    aLeft = 0;
    aTop = 0;
    setSize(aWide, aHigh);
    for (std::size_t frame = 0; frame < BallSurfaces.size(); ++frame) {
      loadInto(BallSurfaces[frame], FramePicturePath(AppDir, "ball", static_cast<int>(frame)));
    }

    bHigh = 340;
    bWide = 250;
    bTop = 140;
    bLeft = 110;
    bFrame = 0;
    setSize(bWide, bHigh);
    for (std::size_t frame = 0; frame < BabeSurfaces.size(); ++frame) {
      loadInto(BabeSurfaces[frame], FramePicturePath(AppDir, "babe", static_cast<int>(frame)));
    }

    cHigh = 260;
    cWide = 160;
    cTop = 200;
    cLeft = 0;
    setSize(cWide, cHigh);
    loadInto(SignSurface, PicturePath(AppDir, "sign.bmp"));

    dHigh = 314;
    dWide = 166;
    dTop = 123;
    dLeft = 474;
    setSize(dWide, dHigh);
    loadInto(RocksSurface, PicturePath(AppDir, "rocks.bmp"));

    eHigh = 480;
    eWide = 640;
    eTop = 0;
    eLeft = 0;
    setSize(eWide, eHigh);
    loadInto(BackdropSurface, PicturePath(AppDir, "background.bmp"));
  });
}
