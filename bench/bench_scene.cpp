// The benchmark scene: the pictures loaded through a headless DirectDraw7, and one steady frame on it.
#include "bench_scene.h"

#include <utility>

#include "display/display.h"
#include "display/sprite_paths.h"
#include "text/text_renderer.h"
#include "scene/overlay_texts.h"

namespace bench {

namespace {

// The ball's top-left corner: over the babe's legs, so that it is partly hidden behind her.
constexpr Variant kBallLeft = 250;
constexpr Variant kBallTop = 250;
// Layer 1, behind the babe: the layer the scene starts in.
constexpr Integer kBadgeLayer = 1;

platform::Surface LoadKeyed(platform::DirectDraw7& directDraw, const std::string& path, const SpriteLayout& sprite) {
  platform::DDSURFACEDESC2 desc;
  desc.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
  desc.caps.caps = platform::DDSCAPS_OFFSCREENPLAIN;
  desc.width = static_cast<std::uint32_t>(sprite.wide);
  desc.height = static_cast<std::uint32_t>(sprite.high);
  platform::Surface surface = directDraw.CreateSurfaceFromFile(path, desc);
  surface->SetColorKey(platform::DDCKEY_SRCBLT, platform::DDCOLORKEY{kKeyColour, kKeyColour});
  return surface;
}

}  // namespace

SpriteRects SceneLayout::BallAt(int side) const {
  return ClipSprite(kBallLeft, kBallTop, kBallSprite.wide, kBallSprite.high, side, side);
}

SceneLayout MakeSceneLayout() {
  SceneLayout layout;
  auto place = [](const SpriteLayout& sprite) {
    return ClipSprite(sprite.left, sprite.top, sprite.wide, sprite.high, sprite.wide, sprite.high);
  };
  layout.babe = place(kBabeSprite);
  layout.sign = place(kSignSprite);
  layout.rocks = place(kRocksSprite);

  // The font object as the splash leaves it, then the scene's font steps in their order.
  platform::TextFont font;
  font.Name = "Arial";
  font.Size = 10;
  font.Bold = true;
  auto add = [&](const OverlayText& overlay, const std::string& text) {
    if (overlay.fontStep != nullptr) overlay.fontStep(font);
    layout.lines.push_back({overlay.x, overlay.y, text, font, overlay.colour});
  };
  for (const OverlayText& overlay : kSceneTexts) add(overlay, *overlay.text);
  add(kBadgeOverlay, BadgeText(kBadgeLayer));
  return layout;
}

BenchScene::BenchScene(const std::string& pictureDir) : root(std::make_unique<platform::DirectX7>(headless.services())) {
  directDraw = root->DirectDrawCreate("");
  directDraw->SetCooperativeLevel(headless.window, platform::DDSCL_FULLSCREEN | platform::DDSCL_ALLOWREBOOT |
                                                       platform::DDSCL_EXCLUSIVE);
  directDraw->SetDisplayMode(static_cast<int>(kScreenWide), static_cast<int>(kScreenHigh), kScreenBits, 0, 0);
  platform::DDSURFACEDESC2 primaryDesc;
  primaryDesc.flags = platform::DDSD_CAPS | platform::DDSD_BACKBUFFERCOUNT;
  primaryDesc.caps.caps = platform::DDSCAPS_PRIMARYSURFACE | platform::DDSCAPS_FLIP | platform::DDSCAPS_COMPLEX;
  primaryDesc.backBufferCount = 1;
  primary = directDraw->CreateSurface(primaryDesc);
  back = primary->GetAttachedSurface(platform::DDSCAPS2{platform::DDSCAPS_BACKBUFFER});
  // A back buffer whose pixels have been handed out draws each operation when it is made (only a
  // whole-surface fill waits for the blit after it), so that the benchmarks time the drawing, not
  // just its recording.
  back->Pixels();

  backdrop = LoadKeyed(*directDraw, PicturePath(pictureDir, "background.bmp"), kBackgroundSprite);
  rocks = LoadKeyed(*directDraw, PicturePath(pictureDir, "rocks.bmp"), kRocksSprite);
  sign = LoadKeyed(*directDraw, PicturePath(pictureDir, "sign.bmp"), kSignSprite);
  babe = LoadKeyed(*directDraw, FramePicturePath(pictureDir, "babe", 0), kBabeSprite);
  ball = LoadKeyed(*directDraw, FramePicturePath(pictureDir, "ball", 3), kBallSprite);
  layout = MakeSceneLayout();
}

void ComposeOurScene(BenchScene& scene, int ballSide, bool withText) {
  platform::DirectDrawSurface7& back = *scene.back;
  const SceneLayout& layout = scene.layout;
  const SpriteRects ballRects = layout.BallAt(ballSide);
  back.Blt(kWholeScreen, scene.backdrop.get(), kWholeScreen, kSpriteBlt);
  back.Blt(layout.rocks.dst, scene.rocks.get(), layout.rocks.src, kSpriteBlt);
  back.Blt(layout.sign.dst, scene.sign.get(), layout.sign.src, kSpriteBlt);
  back.Blt(ballRects.dst, scene.ball.get(), ballRects.src, kSpriteBlt);
  back.Blt(layout.babe.dst, scene.babe.get(), layout.babe.src, kSpriteBlt);
  if (!withText) return;
  for (const OverlayLine& line : layout.lines) {
    back.SetFont(line.font);
    back.SetForeColor(line.colour);
    back.DrawText(line.x, line.y, line.text, false);
  }
}

void ClearOurBackBuffer(BenchScene& scene) { scene.back->BltColorFill(kWholeScreen, 0); }

std::vector<platform::Image> OverlayCoverage(const SceneLayout& layout) {
  platform::TextRenderer renderer;
  std::vector<platform::Image> out;
  for (const OverlayLine& line : layout.lines) {
    platform::Image canvas(640, 480, 0);
    renderer.Draw(canvas, line.x, line.y, line.text, line.font, 0xFFFFFF);
    out.push_back(std::move(canvas));
  }
  return out;
}

}  // namespace bench
