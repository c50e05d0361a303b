// Sprite loading on the headless back-end: the 41 pictures, their order, their keys, missing and odd files.
#include <gtest/gtest.h>

#include <fstream>

#include "support/fixture_pictures.h"
#include "display/display.h"

namespace {

using korvel_test::Rig;
using korvel_test::TempDir;

// Every test gets its own directory with a full set of pictures, so it can delete or overwrite one
// without touching the others.
class LoadSurfacesTest : public ::testing::Test {
 protected:
  void SetUp() override { korvel_test::WriteFixturePictures(dir.path()); }
  // Joined as plain text with a slash, because the result is compared with surface labels and
  // searched for in the error line.
  std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }

  TempDir dir;
};

TEST_F(LoadSurfacesTest, FillsEverySlotFromItsFileKeyedGreenAtItsLayersSize) {
  Rig rig({.appDir = dir.Path()});
  rig.PrepareScene();
  Korvel_Order& o = rig.order;

  // The sizes are asserted, not just expected, because the loops below index 0..14 and 0..22
  // directly.
  ASSERT_EQ(o.BallSurfaces.size(), 15u);
  ASSERT_EQ(o.BabeSurfaces.size(), 23u);
  struct Slot {
    // Refers to the surface held by the order, so the vectors must not be resized while slots is
    // in use.
    const platform::Surface& surface;
    std::string name;
    int wide, high;
  };
  // 15 ball frames, 23 babe frames and 3 single pictures make the 41.
  std::vector<Slot> slots;
  for (int i = 0; i <= 14; ++i) slots.push_back({o.BallSurfaces[i], "ball" + std::to_string(i) + ".bmp", 100, 100});
  for (int i = 0; i <= 22; ++i) slots.push_back({o.BabeSurfaces[i], "babe" + std::to_string(i) + ".bmp", 250, 340});
  slots.push_back({o.SignSurface, "sign.bmp", 160, 260});
  slots.push_back({o.RocksSurface, "rocks.bmp", 166, 314});
  slots.push_back({o.BackdropSurface, "background.bmp", 640, 480});
  for (const Slot& slot : slots) {
    ASSERT_TRUE(slot.surface) << slot.name;
    EXPECT_EQ(slot.surface->Label(), Path(slot.name));
    EXPECT_EQ(slot.surface->Width(), slot.wide) << slot.name;
    EXPECT_EQ(slot.surface->Height(), slot.high) << slot.name;
    EXPECT_TRUE(slot.surface->HasSourceKey()) << slot.name;
    // The mask drops the top byte, so only the colour is compared: full green, no red, no blue.
    EXPECT_EQ(slot.surface->SourceKey() & 0xFFFFFFu, 0x00FF00u) << slot.name;
  }

  // The layers where the scene starts.
  EXPECT_EQ((std::vector<Variant>{o.aTop, o.aLeft, o.aWide, o.aHigh, o.aFrame}),
            (std::vector<Variant>{0, 0, 100, 100, 0}));
  // Each layer has the size of its pictures above. Here 140 + 340 = 480 puts the lower edge on the
  // backdrop's, and for the d layer 474 + 166 = 640 does the same at the right.
  EXPECT_EQ((std::vector<Variant>{o.bTop, o.bLeft, o.bWide, o.bHigh, o.bFrame}),
            (std::vector<Variant>{140, 110, 250, 340, 0}));
  EXPECT_EQ((std::vector<Variant>{o.cTop, o.cLeft, o.cWide, o.cHigh}), (std::vector<Variant>{200, 0, 160, 260}));
  EXPECT_EQ((std::vector<Variant>{o.dTop, o.dLeft, o.dWide, o.dHigh}), (std::vector<Variant>{123, 474, 166, 314}));
  EXPECT_EQ((std::vector<Variant>{o.eTop, o.eLeft, o.eWide, o.eHigh}), (std::vector<Variant>{0, 0, 640, 480}));
  EXPECT_TRUE(rig.errors.str().empty());
}

// With file k of the 41 missing, exactly the files before it were loaded: the run ends with
// status 1, one line naming the file, and RestoreWindowsGUI releases those, in slot order.
class MissingSceneFileTest : public LoadSurfacesTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissingSceneFileTest, EndsTheRunAfterLoadingExactlyTheFilesBeforeIt) {
  // The names must be in loading order, since the parameter is an index into them and everything
  // before it counts as loaded.
  const std::vector<std::string> names = korvel_test::SceneFileNames();
  const int missing = GetParam();
  std::filesystem::remove(dir.path() / names[missing]);

  Rig rig({.appDir = dir.Path()});
  rig.TakeDisplay();
  const int status = platform::RunToExit([&] { LoadSurfaces(rig.order); });

  EXPECT_EQ(status, 1);
  std::vector<std::string> expected;
  // With 0 missing no picture is released, with 40 missing forty are. The two display surfaces
  // come last in every case.
  for (int i = 0; i < missing; ++i) expected.push_back(Path(names[i]));
  expected.push_back("primary");
  expected.push_back("backbuffer");
  EXPECT_EQ(rig.recorder.releases, expected);
  const std::string line = rig.errors.str();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(line.rfind("korvel: ", 0), 0u) << line;
  EXPECT_NE(line.find(Path(names[missing])), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  // The display was given back.
  const auto& calls = rig.headless.display.Calls();
  // Guards the index below, as size() - 2 would wrap round on a shorter list.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].rfind("RestoreMode", 0), 0u);
  EXPECT_EQ(calls.back().rfind("SetExclusive(0)", 0), 0u) << calls.back();
}

// The range excludes its end, giving 0..40.
INSTANTIATE_TEST_SUITE_P(EachOfTheFortyOne, MissingSceneFileTest, ::testing::Range(0, 41),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = korvel_test::SceneFileNames()[info.param];
                           // Cuts off ".bmp", because a test name may not contain a dot: ball0.bmp
                           // becomes ball0.
                           return name.substr(0, name.size() - 4);
                         });

TEST_F(LoadSurfacesTest, AFileThatIsNoBitmapEndsTheRunNamingIt) {
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // loading starts.
  std::ofstream(dir.path() / "babe4.bmp", std::ios::binary | std::ios::trunc) << "not a bitmap at all";
  Rig rig({.appDir = dir.Path()});
  rig.TakeDisplay();
  EXPECT_EQ(platform::RunToExit([&] { LoadSurfaces(rig.order); }), 1);
  EXPECT_NE(rig.errors.str().find(Path("babe4.bmp")), std::string::npos) << rig.errors.str();
  // All 15 ball frames, babe0 to babe3, then the primary and the back buffer: 21 releases, none
  // for the bad file.
  EXPECT_EQ(rig.recorder.releases.size(), 15u + 4u + 2u);
}

TEST_F(LoadSurfacesTest, APictureOfAnotherSizeIsStretchedToItsLayer) {
  // A 50 x 25 ball frame: left half red, right half blue.
  korvel_test::WriteBmp(dir.path() / "ball3.bmp", 50, 25, [](int x, int) { return x < 25 ? 0xFF0000u : 0x0000FFu; });
  Rig rig({.appDir = dir.Path()});
  rig.PrepareScene();
  const platform::Surface& ball = rig.order.BallSurfaces[3];
  ASSERT_EQ(ball->Width(), 100);
  ASSERT_EQ(ball->Height(), 100);
  EXPECT_EQ(ball->Pixels().At(10, 50) & 0xFFFFFFu, 0xFF0000u);
  // Width doubles, so column 49 comes from source column 24, the last red one, and column 50 from
  // 25, the first blue one.
  EXPECT_EQ(ball->Pixels().At(49, 99) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(ball->Pixels().At(50, 0) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(ball->Pixels().At(99, 99) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_TRUE(rig.errors.str().empty());
}

TEST_F(LoadSurfacesTest, PicturesComeFromTheGivenDirectoryNotTheWorkingOne) {
  TempDir elsewhere;
  // The working directory holds a complete set, rocks.bmp included, so a loader that looked there
  // would succeed and the status would not be 1.
  korvel_test::WriteFixturePictures(elsewhere.path());
  std::filesystem::remove(dir.path() / "rocks.bmp");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path());
  Rig rig({.appDir = dir.Path()});
  rig.TakeDisplay();
  const int status = platform::RunToExit([&] { LoadSurfaces(rig.order); });
  // The working directory belongs to the whole process, so it is put back before the checks and
  // before elsewhere goes out of scope.
  std::filesystem::current_path(before);
  EXPECT_EQ(status, 1);
  EXPECT_NE(rig.errors.str().find(Path("rocks.bmp")), std::string::npos);
}

}  // namespace
