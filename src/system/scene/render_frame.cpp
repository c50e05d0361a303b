// Frame composition: the five sprites in the order Korvel chooses, the texts, the badge, the flip and input.
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/clipping.h"
#include "scene/layer_badge.h"
#include "scene/overlay_texts.h"
#include "scene/scene.h"
#include "scene/scene_layout.h"
#include "window/korvel_order.h"

namespace {

constexpr std::uint32_t kSpriteBlt = platform::DDBLT_KEYSRC | platform::DDBLT_WAIT;

// The surface of an animated layer's frame; a frame outside the array raises, as a bad subscript would.
platform::DirectDrawSurface7* FrameSurface(const std::vector<platform::Surface>& frames, Integer frame,
                                           const char* layer) {
  if (frame < 0 || static_cast<std::size_t>(frame) >= frames.size()) {
    throw std::out_of_range(std::string(layer) + " frame " + std::to_string(frame) +
                            " has no surface (frames 0 to " +
                            std::to_string(static_cast<long>(frames.size()) - 1) + ")");
  }
  return frames[static_cast<std::size_t>(frame)].get();
}

}  // namespace

void RenderFrame(Korvel_Order& order) {
  order.Trapped("RenderFrame", [&] {
    const SceneState& s = order;
    const SpriteRects ball = ClipSprite(s.aLeft, s.aTop, s.aWide, s.aHigh, ScaledSide(s.BallSize, s.aWide),
                                        ScaledSide(s.BallSize, s.aHigh));
    const SpriteRects babe = ClipSprite(s.bLeft, s.bTop, s.bWide, s.bHigh, s.bWide, s.bHigh);
    const SpriteRects sign = ClipSprite(s.cLeft, s.cTop, s.cWide, s.cHigh, s.cWide, s.cHigh);
    const SpriteRects rocks = ClipSprite(s.dLeft, s.dTop, s.dWide, s.dHigh, s.dWide, s.dHigh);

    platform::DirectDrawSurface7& back = *order.BackBuffer;
    auto drawBall = [&] {
      back.Blt(ball.dst, FrameSurface(order.BallSurfaces, order.aFrame, "ball"), ball.src, kSpriteBlt);
    };
    // The statuses of the blits are not examined: a refused blit does not stop the frame.
    back.Blt(kScreenRect, order.BackdropSurface.get(), kScreenRect, kSpriteBlt);
    if (order.Korvel == 3) drawBall();
    back.Blt(rocks.dst, order.RocksSurface.get(), rocks.src, kSpriteBlt);
    if (order.Korvel == 2) drawBall();
    back.Blt(sign.dst, order.SignSurface.get(), sign.src, kSpriteBlt);
    if (order.Korvel == 1) drawBall();
    back.Blt(babe.dst, FrameSurface(order.BabeSurfaces, order.bFrame, "babe"), babe.src, kSpriteBlt);
    if (order.Korvel == 0) drawBall();

    platform::TextFont& font = UseTextFont(order.TextFont);
    DrawOverlayTexts(back, font, kSceneTexts);
    if (StepLayerBadge(order.LayerBadge, order.BadgeCount)) {
      DrawOverlayText(back, font, kBadgeOverlay, BadgeText(order.Korvel));
    }

    order.PrimarySurface->Flip(nullptr, platform::DDFLIP_WAIT);
    back.BltColorFill(kScreenRect, kBlack);
    order.platform.window.DoEvents();
  });
}
