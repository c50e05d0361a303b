// The OpenGL renderer (Mesa's llvmpipe through GLX on Xvfb, as SDL_RENDER_DRIVER=opengl names it):
// its pixels against the software path's, its bars and placement, a real click, Alt+Enter, the exit.
#include <gtest/gtest.h>

#include <thread>

#include "desktop_fixture.h"

namespace desktop {
namespace {

using GlRenderer = DesktopTest;

const std::map<std::string, std::string> kOpenGl{{"SDL_RENDER_DRIVER", "opengl"}};

// The splash is a still picture for 33 s: two runs show the same screen a few seconds in.
Shot SplashOf(const std::string& displayName, ChildProcess& korvel) {
  std::this_thread::sleep_for(4s);
  EXPECT_TRUE(korvel.Running()) << korvel.Stderr();
  return Grab(displayName);
}

TEST_F(GlRenderer, AtAWholeScaleTheScreenEqualsTheSoftwarePathPixelForPixel) {
  StartX(1280, 960);
  if (IsSkipped() || HasFatalFailure()) return;
  XvfbServer softwareServer(1280, 960);
  ASSERT_TRUE(softwareServer.Ok()) << softwareServer.Failure();
  auto gl = Launch({"--verbose"}, kOpenGl);
  auto software = Launch({}, {{"DISPLAY", softwareServer.Name()}});
  ASSERT_NE(WaitForKorvel(*gl), 0UL);
  XClient softwareClient(softwareServer.Name());
  ASSERT_TRUE(softwareClient.WaitForWindow("Korvel", 20s).has_value()) << software->Stderr();
  const Shot glShot = SplashOf(server_->Name(), *gl);
  const Shot softwareShot = SplashOf(softwareServer.Name(), *software);
  EXPECT_NE(gl->Stderr().find("renderer opengl"), std::string::npos) << "not the OpenGL path: " << gl->Stderr();
  ASSERT_EQ(glShot.pixels.size(), softwareShot.pixels.size());
  long differing = 0;
  for (std::size_t i = 0; i < glShot.pixels.size(); ++i) differing += glShot.pixels[i] != softwareShot.pixels[i];
  EXPECT_EQ(differing, 0) << "pixels differing between the OpenGL and the software path at 2x";
  EXPECT_GT(NonBlack(glShot, {0, 0, 1280, 960}), 1280L * 960 / 4) << "the splash is not shown";
  SaveShot("gl-2x");
}

TEST_F(GlRenderer, AtANonWholeScaleTheBarsAreBlackAndThePictureIsWhereTheViewportSays) {
  StartX(1920, 1080);
  if (IsSkipped() || HasFatalFailure()) return;
  auto gl = Launch({}, kOpenGl);
  ASSERT_NE(WaitForKorvel(*gl), 0UL);
  // The scene's backdrop reaches every edge of the picture (the splash has black margins).
  const platform::ViewRect dest = platform::FitViewport(1920, 1080, 640, 480).dest;
  WaitForScene(*gl, dest);
  if (HasFatalFailure()) return;
  const Shot shot = Grab(server_->Name());
  SaveShot("gl-sharp-1920x1080");
  ASSERT_EQ(dest, (platform::ViewRect{240, 0, 1440, 1080}));
  EXPECT_EQ(NonBlack(shot, {0, 0, dest.x, 1080}), 0) << "the left bar";
  EXPECT_EQ(NonBlack(shot, {dest.x + dest.w, 0, 1920 - dest.x - dest.w, 1080}), 0) << "the right bar";
  // The picture fills dest to its edges: its first and last columns and rows are the backdrop.
  EXPECT_GT(NonBlack(shot, {dest.x, 0, 1, 1080}), 1080 / 2) << "the picture's first column";
  EXPECT_GT(NonBlack(shot, {dest.x + dest.w - 1, 0, 1, 1080}), 1080 / 2) << "the picture's last column";
  EXPECT_GT(NonBlack(shot, {dest.x, 0, dest.w, 1}), dest.w / 2) << "the picture's first row";
  EXPECT_GT(NonBlack(shot, {dest.x, 1079, dest.w, 1}), dest.w / 2) << "the picture's last row";
}

TEST_F(GlRenderer, ARealClickShowsTheBadgeAltEnterGoesToAWindowAndBackAndSpaceEndsTheRun) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  auto gl = Launch({"--verbose"}, kOpenGl);
  const unsigned long window = WaitForKorvel(*gl);
  ASSERT_NE(window, 0UL);
  const platform::ViewRect dest = platform::FitViewport(1280, 1024, 640, 480).dest;
  WaitForScene(*gl, dest);
  if (HasFatalFailure()) return;
  const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
  const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
  EXPECT_TRUE(ClickTaken(dest, x, y)) << "a click on the hotspot showed no badge";

  const XClient::Geometry root = x_->RootGeometry();
  ASSERT_TRUE(Key("alt+Return"));
  std::this_thread::sleep_for(1s);
  const XClient::Geometry windowed = x_->WindowGeometry(WaitForKorvel(*gl));
  EXPECT_TRUE(windowed.width < root.width || windowed.height < root.height)
      << "Alt+Enter left it covering the screen: " << windowed.width << "x" << windowed.height;
  ASSERT_TRUE(Key("alt+Return"));
  std::this_thread::sleep_for(1s);
  const XClient::Geometry back = x_->WindowGeometry(WaitForKorvel(*gl));
  EXPECT_EQ(back.width, root.width);
  EXPECT_EQ(back.height, root.height);
  ExpectSpaceEndsTheRun(*gl, WaitForKorvel(*gl));
  EXPECT_NE(gl->Stderr().find("renderer opengl"), std::string::npos) << gl->Stderr();
}

}  // namespace
}  // namespace desktop
