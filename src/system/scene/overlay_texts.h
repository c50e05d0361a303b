// The texts drawn over the splash and the scene, their places and colours, and the font steps before
// them, as one table per screen that one loop draws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/ddraw.h"
#include "platform/text_font.h"
#include "window/scene_state.h"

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

// One text of a screen: the font step that runs before it (none: the font stays as the texts before
// left it), its colour, its place and its words. The font steps run in the table's order, so each
// text keeps the properties the steps before it set and its own step does not name.
struct OverlayText {
  void (*fontStep)(platform::TextFont&);
  std::uint32_t colour;
  int x;
  int y;
  const std::string* text;  // null for the badge, whose words depend on the layer
};

// The scene's texts, every frame: the title, the credit line and the help line.
inline constexpr OverlayText kSceneTexts[] = {
    {TitleFontStep, kRed, 10, 5, &kSceneTitle},
    {CreditFontStep, kBlack, 100, 40, &kCreditLine},
    {HelpFontStep, kCyan, 5, 465, &kHelpLine},
};
// The layer badge, after the scene's texts on the frames it shows; its words are BadgeText(Korvel).
inline constexpr OverlayText kBadgeOverlay{BadgeFontStep, kWhite, 500, 435, nullptr};

// The splash's texts: the title, the credit line, the legend in two columns in the credit line's
// font, and the closing line.
inline constexpr OverlayText kSplashTexts[] = {
    {TitleFontStep, kRed, 10, 5, &kSplashTitle},
    {CreditFontStep, kCyan, 70, 40, &kCreditLine},
    {nullptr, kRed, 10, 200, &kSplashLegend[0]},
    {nullptr, kRed, 10, 220, &kSplashLegend[1]},
    {nullptr, kRed, 10, 240, &kSplashLegend[2]},
    {nullptr, kRed, 10, 260, &kSplashLegend[3]},
    {nullptr, kRed, 500, 200, &kSplashLegend[4]},
    {nullptr, kRed, 500, 220, &kSplashLegend[5]},
    {nullptr, kRed, 500, 240, &kSplashLegend[6]},
    {nullptr, kRed, 500, 260, &kSplashLegend[7]},
    {SplashClosingFontStep, kCyan, 55, 450, &kSplashClosing},
};

// Draws `text` as `overlay` places it on `surface`: its font step on `font` (then the surface takes
// the font), its colour, then the words.
void DrawOverlayText(platform::DirectDrawSurface7& surface, platform::TextFont& font, const OverlayText& overlay,
                     const std::string& text);

// Draws a table's texts in order, each with its own words.
void DrawOverlayTexts(platform::DirectDrawSurface7& surface, platform::TextFont& font,
                      std::span<const OverlayText> texts);
