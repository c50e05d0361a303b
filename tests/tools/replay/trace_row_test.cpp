// The trace's CSV: header and row agree column for column, flags print as 0 and 1, sizes read back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "replay/trace_writer.h"

namespace {

// Formats trace rows with AppendTraceRow and checks the text against a literal line, against the
// header and by reading a value back. Counting commas is enough to compare header and row, because
// a rectangle's four numbers are separated by spaces and so take one column. The tests fill a
// TraceRow by hand, so no replay has to run.
std::size_t Columns(const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; }

TEST(TraceRow, FormatsEveryColumn) {
  replay::TraceRow row;
  row.frame = 2001;
  // The largest 32-bit tick must print unsigned rather than as -1.
  row.tick = 4294967295u;
  row.phase = replay::FramePhase::Hold;
  row.Korvel = 1;
  row.aLeft = -3;
  row.aTop = 420;
  row.aFrame = 14;
  row.bFrame = 22;
  row.BallSize = 0.7f;
  row.BallStep = 12;
  row.RightLimit = 570;
  row.BottomLimit = 400;
  row.VarySpeedA = 0;
  row.VarySpeedB = 60;
  // From here flags use -1 for true, which the row prints as 1; the value 5 in ClickState2 below
  // must come through unchanged.
  row.zUp = -1;
  row.zLeft = 0;
  row.SpinState0 = -1;
  row.SpinState1 = 0;
  row.ChangeDirection = -1;
  row.Fidget = 0;
  row.Cycle = -1;
  row.RewindFlag0 = 0;
  row.ClickState0 = -1;
  row.ClickState2 = 5;  // not a Boolean: shown as it is
  row.LayerBadge0 = -1;
  row.LayerBadge1 = 0;
  row.BadgeCount0 = 3;
  row.BadgeCount1 = 15;
  row.badgeDrawn = true;
  row.ballDst = platform::RECT{0, 100, 32, 135};
  row.ballSrc = platform::RECT{3, 0, 100, 100};
  std::string out;
  replay::AppendTraceRow(out, row);
  EXPECT_EQ(out,
            "2001,4294967295,hold,1,-3,420,14,22,0.7,12,570,400,0,60,1,0,1,0,1,0,1,0,1,5,1,0,3,15,1,"
            "0 100 32 135,3 0 100 100\n");

  std::string header = replay::TraceHeader();
  EXPECT_EQ(Columns(header), Columns(out));
  EXPECT_EQ(header.rfind("frame,tick,phase,Korvel,", 0), 0u);
}

TEST(TraceRow, SplashRowsLeaveTheBallEmptyAndSizesReadBack) {
  replay::TraceRow row;
  row.phase = replay::FramePhase::Splash;
  row.BallSize = 0.35f;
  std::string out;
  replay::AppendTraceRow(out, row);
  EXPECT_NE(out.find(",splash,"), std::string::npos);
  EXPECT_TRUE(out.ends_with(",0,,\n")) << out;  // badge_drawn 0, then two empty rectangles

  // One third has no short decimal form, so it shows whether enough digits are printed.
  for (float size : {0.9f, 0.75f, 0.7f, 0.55f, 0.35f, 0.72f, 0.68f, 0.61f, 0.49f, 0.37f, 1.0f / 3.0f}) {
    replay::TraceRow r;
    r.BallSize = size;
    std::string line;
    replay::AppendTraceRow(line, r);
    // BallSize is the ninth column.
    std::size_t pos = 0;
    // Each pass moves just beyond the next comma, so eight passes end at the start of the ninth
    // field.
    for (int i = 0; i < 8; ++i) pos = line.find(',', pos) + 1;
    std::string field = line.substr(pos, line.find(',', pos) - pos);
    // The comparison is exact on purpose: a trace must give back the very same float, not a near
    // one.
    EXPECT_EQ(std::stof(field), size) << field;
  }
}

}  // namespace
