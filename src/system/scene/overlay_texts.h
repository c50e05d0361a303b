// The texts drawn over the splash and the scene, their places and colours, and the font steps before them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text_font.h"
#include "scene/scene_state.h"

// A colour as the surfaces' fore colour takes it: red + 256 x green + 65536 x blue.
constexpr std::uint32_t RGB(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red + 256 * green + 65536 * blue;
}
inline constexpr std::uint32_t kRed = RGB(255, 0, 0);
inline constexpr std::uint32_t kBlack = RGB(0, 0, 0);
inline constexpr std::uint32_t kCyan = RGB(0, 255, 255);
inline constexpr std::uint32_t kWhite = RGB(255, 255, 255);

// The texts are strings made once, not character arrays: DrawText takes a std::string, and a
// frame draws these lines again and again without building them anew.

// Our own line, shown under the title on the splash and in the scene.
inline const std::string kCreditLine = "A z-order demo of layered 2D sprites, rebuilt for Linux";

// The scene.
inline const std::string kSceneTitle = "Welcome To The DirectDraw7 'Korvel' Demo Program";
inline const std::string kHelpLine =
    " Clicking Or DoubleClicking Blue Bikini Bottoms Changes The Z_Order Of The BeachBall.  "
    "Press 'SpaceBar' To Exit.";
// "Korvel = 0" to "Korvel = 3".
inline std::string BadgeText(Integer korvel) { return "Korvel = " + std::to_string(korvel); }

// The splash.
inline const std::string kSplashTitle = "Now Loading The DirectDraw7 'Korvel-Order' Tutorial";
inline const std::string kSplashLegend[8] = {
    "The Variable 'Korvel'",   "Controls The Layering",  "Of The 2D Graphics",
    "At Our Bikini Beach.",    "Korvel 0 = Front Of All", "Korvel 1 = Behind Babe",
    "Korvel 2 = Behind Sign",  "Korvel 3 = Behind Rocks",
};
inline constexpr int kSplashLegendX[8] = {10, 10, 10, 10, 500, 500, 500, 500};
inline constexpr int kSplashLegendY[8] = {200, 220, 240, 260, 200, 220, 240, 260};
inline const std::string kSplashClosing =
    "Adventures In Layered 2D Graphics, Animation, Transparencies, And Depth Perception.";

// The one font object, created the first time any text needs it (its Bold then starts False).
inline platform::TextFont& UseTextFont(std::optional<platform::TextFont>& textFont) {
  if (!textFont) textFont.emplace();
  return *textFont;
}

// Font steps: each sets only the properties it names, in this order; the others keep their values.
// Both titles.
inline void TitleFontStep(platform::TextFont& font) {
  font.Name = "Impact";
  font.Size = 20;
  font.Underline = true;
  font.Italic = false;
}
// Both credit lines and, on the splash, the legend after it.
inline void CreditFontStep(platform::TextFont& font) {
  font.Name = "Veranda";
  font.Size = 10;
  font.Underline = false;
  font.Bold = true;
}
// The splash's closing line.
inline void SplashClosingFontStep(platform::TextFont& font) {
  font.Name = "Arial";
  font.Size = 10;
}
// The scene's help line.
inline void HelpFontStep(platform::TextFont& font) {
  font.Name = "Arial";
  font.Size = 8;
}
// The layer badge.
inline void BadgeFontStep(platform::TextFont& font) {
  font.Name = "Impact";
  font.Size = 16;
  font.Underline = false;
}
