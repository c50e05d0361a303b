// The display's procedures: bitmap files become colour-keyed surfaces of the window object, and the
// splash screen shows the first of them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ddraw.h"

class Korvel_Order;

// The one way from a bitmap file to a surface: the picture at `path`, stretched to the size
// `ddsd` asks for, on `order`'s device.
platform::Surface LoadBitmapToMemory(Korvel_Order& order, const std::string& path,
                                     platform::DDSURFACEDESC2& ddsd);

// Every picture's transparent colour: pure green (0x00RRGGBB), keyed on both ends of the range.
inline constexpr std::uint32_t kKeyColour = 0x00FF00;

// Loads the picture at `path` into `slot` as an off-screen surface of wide x high, keyed on
// kKeyColour. The surface is in `slot` before it is keyed, so a failing key leaves it there.
void LoadKeyedPicture(Korvel_Order& order, platform::Surface& slot, const std::string& path, std::int64_t wide,
                      std::int64_t high);

// Loads the scene's 41 pictures (15 ball frames, 23 babe frames, the sign, the rocks and the
// background in place of the splash picture), each keyed on pure green, and gives the layer
// records their places and sizes. Trapped: a picture that cannot be loaded ends the run.
void LoadSurfaces(Korvel_Order& order);

// Shows the splash picture and its texts for 2000 frames, processing no input. Trapped.
void ShowSplash(Korvel_Order& order);
