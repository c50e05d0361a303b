// The main window object: it holds the scene state and the platform, and runs the whole demo.
#pragma once

#include <iostream>
#include <ostream>
#include <string>

#include "platform/ddraw.h"
#include "platform/platform.h"
#include "scene/scene_state.h"

class Korvel_Order : public SceneState {
 public:
  // `appDir` is where the pictures are read from (the executable's directory for the program);
  // the one failure line of a failed run goes to `errors`.
  Korvel_Order(platform::Platform& platform, std::string appDir, std::ostream& errors = std::cerr);
  Korvel_Order(const Korvel_Order&) = delete;
  Korvel_Order& operator=(const Korvel_Order&) = delete;

  // Window events.
  void Load();                        // the whole run; never returns normally
  void KeyPress(Integer keyAscii);    // only 32 (space) acts
  void Picture1_Click();              // hotspot: one layer forward
  void Picture1_DblClick();           // hotspot: one layer back
  void CloseRequest();                // window manager, SIGINT, SIGTERM: ends as the space bar does

  // The one way out: releases every surface, gives back the display and ends the run with
  // `exitStatus` (0 for the space bar or a close request, 1 after an error trap).
  [[noreturn]] void RestoreWindowsGUI(int exitStatus = 0);

  // Shell.
  void InitializeDirectX();
  void RunMainLoop();
  // Display.
  platform::Surface LoadBitmapToMemory(const std::string& path, platform::DDSURFACEDESC2& ddsd);
  void LoadSurfaces();
  // Scene.
  void RenderFrame();
  void ShowSplash();
  // Behaviour.
  void CheckTimers();
  void HoldPose();
  void UpdateScene();

  platform::Platform& platform;
  std::string AppDir;
  UpdateSceneMemory updateMemory;  // touched by UpdateScene's own files only (and tests)

  // The hotspot's rectangle in client (= virtual-screen) pixels, right and bottom exclusive.
  static constexpr platform::RECT kHotspotRect{168, 352, 249, 409};

 private:
  // Runs `body`; any error raised inside it writes one line naming `procedure` and the reason,
  // then ends the run through RestoreWindowsGUI with status 1.
  template <typename Body>
  void Trapped(const char* procedure, Body&& body);

  void BabeStep();      // step 2 of UpdateScene
  void KickSequence();  // inside the babe step

  std::ostream& errors_;
};
