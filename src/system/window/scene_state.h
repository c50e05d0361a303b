// The whole state of the demo, under the system's own names. Each variable keeps its own kind and
// width (16-bit Integer, 32-bit Long, Single, Byte, 64-bit Variant), because the arithmetic, the
// wrap-arounds and the flags' -1 depend on them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ddraw.h"
#include "platform/text_font.h"

// Kinds of value.
using Integer = std::int16_t;
using Long = std::int32_t;
using Single = float;
using Byte = std::uint8_t;
// A 16-bit flag: True is -1, False is 0. Flags kept in Integer arrays use the same two values.
using Boolean = std::int16_t;
inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;
// A value that carries a whole number, a Boolean (-1 or 0) or a 32-bit tick count. A never-assigned
// one is 0, so it reads as False: a test "== kTrue" on it fails and "== kFalse" holds.
using Variant = std::int64_t;

// Every variable of the scene. The start values are those a new window has before start-up assigns
// anything (0, False, empty or nothing).
struct SceneState {
  // Layer records: a ball, b babe, c sign, d rocks, e backdrop (background or splash).
  Variant aTop = 0, aLeft = 0, aWide = 0, aHigh = 0;
  Integer aFrame = 0;
  Variant bTop = 0, bLeft = 0, bWide = 0, bHigh = 0;
  Integer bFrame = 0;
  Variant cTop = 0, cLeft = 0, cWide = 0;
  Integer cHigh = 0;
  Variant dTop = 0, dLeft = 0, dWide = 0;
  Integer dHigh = 0;
  Variant eTop = 0, eLeft = 0, eWide = 0;
  Integer eHigh = 0;

  // Ball.
  Integer Korvel = 0;         // 0 in front of all, 1 behind the babe, 2 behind the sign, 3 behind the rocks
  Single BallSize = 0.0f;     // scale of the 100 x 100 ball frame
  std::array<Integer, 2> SpinState{};  // (0) frames run backwards; (1) the last wrap went forwards
  Variant ChangeDirection = 0;          // Boolean: a change of direction is requested

  // Direction: exactly one of each pair is True once start-up has run.
  Variant zUp = 0, zDown = 0, zRight = 0, zLeft = 0;

  // Babe.
  Variant Fidget = 0;  // Boolean: tracking mode or front-layer routine
  Boolean Cycle = kFalse;  // True until a pending reaction sequence starts

  // Timers.
  Variant VarySpeedA = 0;  // ms, timer A
  Integer VarySpeedB = 0;  // ms, timer B
  Variant AdvanceA = 0;    // Boolean
  Boolean AdvanceB = kFalse;
  Variant LastTickA = 0;   // tick count (0 .. 2^32 - 1)
  Long LastTickB = 0;      // the tick count's 32 bits

  // Click and badge.
  Integer PriorLayer = 0;
  std::array<Integer, 3> ClickState{};  // (0) a click was taken since the last reaction; (2) busy
  std::array<Integer, 2> LayerBadge{};  // (0) badge on; (1) dark phase
  std::array<Byte, 2> BadgeCount{};     // (0) frames in the phase; (1) dark phases completed

  // Run control.
  Variant LoopUntilWeDrop = 0;  // Boolean

  // Display objects.
  std::unique_ptr<platform::DirectX7> DirectXRoot;
  platform::DirectDraw DirectDraw;
  platform::DDSURFACEDESC2 PrimaryDesc;
  platform::Surface PrimarySurface;
  platform::Surface BackBuffer;
  std::vector<platform::Surface> BallSurfaces;  // index = ball frame; no elements before loading
  std::vector<platform::Surface> BabeSurfaces;  // index = babe frame
  platform::Surface SignSurface;
  platform::Surface RocksSurface;
  platform::Surface BackdropSurface;
  std::optional<platform::TextFont> TextFont;  // created at its first use
};

// The four variables that only UpdateScene keeps from one call to the next.
struct UpdateSceneMemory {
  Byte BallStep = 0;
  Variant RightLimit = 0;
  Variant BottomLimit = 0;
  std::array<Integer, 2> RewindFlag{};  // (0) the front-layer routine counts down
};

// Rounds to the nearest integer, a tie to the even one.
std::int64_t RoundHalfEven(double value);
