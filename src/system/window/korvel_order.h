// The main window object: the scene state, the surfaces, the platform's services, the error trap,
// the one way out and the window's event handlers. The subsystems' procedures work on it from
// their own folders (display/, scene/, behaviour/); shell/main_loop.h drives them.
#pragma once

#include <exception>
#include <iostream>
#include <ostream>
#include <string>

#include "platform/ddraw.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "window/error_trap.h"
#include "window/scene_state.h"

class Korvel_Order : public SceneState {
 public:
  // `appDir` is where the pictures are read from (the executable's directory for the program);
  // the one failure line of a failed run goes to `errors`.
  Korvel_Order(platform::Platform& platform, std::string appDir, std::ostream& errors = std::cerr);
  Korvel_Order(const Korvel_Order&) = delete;
  Korvel_Order& operator=(const Korvel_Order&) = delete;

  // Window events.
  void KeyPress(Integer keyAscii);    // only 32 (space) acts
  void Picture1_Click();              // hotspot: one layer forward
  void Picture1_DblClick();           // hotspot: one layer back
  void CloseRequest();                // window manager, SIGINT, SIGTERM: ends as the space bar does

  // The one way out: releases every surface, gives back the display and ends the run with
  // `exitStatus` (0 for the space bar or a close request, 1 after an error trap).
  [[noreturn]] void RestoreWindowsGUI(int exitStatus = 0);

  // The error trap of the trapping procedures (InitializeDirectX, LoadSurfaces, ShowSplash,
  // RenderFrame): runs `body`; any standard exception raised inside it (PlatformError included)
  // abandons the rest of it, writes one line "korvel: <what failed and why>" and ends the run
  // through RestoreWindowsGUI with status 1. The headless ProcessExit derives from nothing, so an
  // ending run passes straight through.
  template <typename Body>
  void Trapped(const char* procedure, Body&& body);

  platform::Platform& platform;
  std::string AppDir;
  UpdateSceneMemory updateMemory;  // touched by UpdateScene's own files only (and tests)

  // The hotspot's rectangle in client (= virtual-screen) pixels, right and bottom exclusive.
  static constexpr platform::RECT kHotspotRect{168, 352, 249, 409};

 private:
  std::ostream& errors_;
};

template <typename Body>
void Korvel_Order::Trapped(const char* procedure, Body&& body) {
  std::string line;
  try {
    body();
    return;
  } catch (const platform::PlatformError& error) {
    // The platform's messages already name the operation or file and the reason.
    line = error.what();
  } catch (const std::exception& error) {
    line = std::string(procedure) + ": " + error.what();
  }
  WriteFailureLine(errors_, line);
  RestoreWindowsGUI(1);
}
