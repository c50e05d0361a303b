// The vsync settings on a real X server: each run completes and paces at 60 Hz. It measures the frame
// rate, so CTest runs it alone: a machine busy with other tests would be measured instead.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "desktop_fixture.h"

namespace desktop {
namespace {

struct PacingCase {
  const char* vsync;
  bool openGl;
};

class VsyncSettings : public DesktopTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(VsyncSettings, TheRunCompletesAndPacesAtSixtyHertz) {
  StartX(640, 480);
  if (IsSkipped() || HasFatalFailure()) return;
  std::map<std::string, std::string> set{{"KORVEL_FLIP_STATS", "1"}};
  if (GetParam().openGl) set["SDL_RENDER_DRIVER"] = "opengl";
  auto korvel = Launch({std::string("--vsync=") + GetParam().vsync, "--verbose"}, set);
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  // The space bar given during the splash ends the run right after it: 2000 frames measured.
  ASSERT_TRUE(x_->SendKey(window, "space"));
  const std::optional<int> status = korvel->WaitFor(120s);
  ASSERT_TRUE(status.has_value()) << "the run did not end";
  EXPECT_EQ(*status, 0) << korvel->Stderr();
  std::smatch match;
  const std::string err = korvel->Stderr();
  const std::regex statistics(R"(korvel: flips (\d+) in ([0-9.]+) s \(([0-9.]+) Hz\), interval p50 ([0-9.]+) ms)");
  ASSERT_TRUE(std::regex_search(err, match, statistics)) << err;
  std::cout << "measured: " << match[0] << "\n";
  EXPECT_GT(std::stol(match[1]), 2000) << "the splash alone is 2000 frames";
  EXPECT_NEAR(std::stod(match[4]), 1000.0 / 60, 1000.0 / 60 * 0.02) << match[0];
  EXPECT_NE(err.find(std::string("vsync ") + GetParam().vsync + " on "), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Settings, VsyncSettings,
                         ::testing::Values(PacingCase{"off", false}, PacingCase{"on", false}, PacingCase{"on", true}),
                         [](const ::testing::TestParamInfo<PacingCase>& info) {
                           return std::string(info.param.vsync) + (info.param.openGl ? "_opengl" : "_software");
                         });

}  // namespace
}  // namespace desktop
