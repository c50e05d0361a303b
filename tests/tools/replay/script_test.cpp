// Script parsing of korvel-replay and the platform events each gesture produces.
#include <gtest/gtest.h>

#include <string>

#include "replay/replay_script.h"
#include "window/korvel_order.h"

namespace {

using replay::Gesture;
using replay::ScriptLine;

TEST(ReplayScript, ParsesEventsCommentsAndBlankLines) {
  const char* text =
      "# a whole-line comment\n"
      "\n"
      "2001 click\n"
      "  2002\tdblclick   # trailing comment\n"
      "2003 dblclick-part\r\n"
      "0 key 32\n"
      "9 key 0#no space before the comment\n"
      "10 close\n"
      "   \t\n"
      "11 key 32767";  // no final newline
  auto r = replay::ParseScript(text);
  ASSERT_TRUE(r.ok) << r.errorLine << ": " << r.error;
  std::vector<ScriptLine> expected = {
      {2001, Gesture::Click, 0, 3},    {2002, Gesture::DoubleClick, 0, 4}, {2003, Gesture::DoubleClickPart, 0, 5},
      {0, Gesture::Key, 32, 6},        {9, Gesture::Key, 0, 7},            {10, Gesture::Close, 0, 8},
      {11, Gesture::Key, 32767, 10},
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_TRUE(replay::ParseScript("").ok);
  EXPECT_TRUE(replay::ParseScript("# only a comment").lines.empty());
}

// `line` is the 1-based line the parser must blame, and `says` is a fragment its message must
// contain, so the rest of the wording may change.
struct BadLine {
  const char* text;
  int line;
  const char* says;
};

TEST(ReplayScript, RefusesTheFirstBadLineWithItsNumber) {
  const BadLine cases[] = {
      {"5 tap\n", 1, "unknown event \"tap\""},
      {"1 click\n\n3 CLICK\n", 3, "unknown event \"CLICK\""},
      {"# x\n7\n", 2, "an event is missing"},
      {"7 click now\n", 1, "click takes no argument"},
      {"7 close 1\n", 1, "close takes no argument"},
      {"7 dblclick x\n", 1, "dblclick takes no argument"},
      {"7 key\n", 1, "key needs a character code"},
      {"7 key 32 33\n", 1, "key takes one argument"},
      {"7 key 32768\n", 1, "not a character code"},
      {"7 key -1\n", 1, "not a character code"},
      {"7 key x20\n", 1, "not a character code"},
      {"1 click\n-1 click\n", 2, "is negative"},
      {"1.5 click\n", 1, "not a frame number"},
      {"abc click\n", 1, "not a frame number"},
      {"99999999999999999999 click\n", 1, "not a frame number"},
      {"click\n", 1, "not a frame number"},
      {"1 click\n2 click\r\n3 bad # note\n4 worse\n", 3, "unknown event \"bad\""},
  };
  for (const auto& c : cases) {
    auto r = replay::ParseScript(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.errorLine, c.line) << c.text;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << " said: " << r.error;
    EXPECT_TRUE(r.lines.empty()) << c.text;
  }
}

TEST(ReplayScript, GesturesLandOnTheHotspot) {
  using Kind = platform::InputEvent::Kind;
  // Right and bottom are exclusive here: a point with x equal to r.right counts as outside.
  constexpr auto r = Korvel_Order::kHotspotRect;
  auto inside = [&](const platform::InputEvent& e) {
    return e.x >= r.left && e.x < r.right && e.y >= r.top && e.y < r.bottom;
  };
  auto click = replay::GestureEvents(Gesture::Click, 0);
  // ASSERT rather than EXPECT, because the indexing below would read past the end of a shorter
  // vector.
  ASSERT_EQ(click.size(), 2u);
  EXPECT_EQ(click[0].kind, Kind::ButtonDown);
  EXPECT_EQ(click[0].clicks, 1);
  EXPECT_EQ(click[1].kind, Kind::ButtonUp);

  auto dbl = replay::GestureEvents(Gesture::DoubleClick, 0);
  ASSERT_EQ(dbl.size(), 4u);
  EXPECT_EQ(dbl[0].kind, Kind::ButtonDown);
  EXPECT_EQ(dbl[0].clicks, 1);
  EXPECT_EQ(dbl[1].kind, Kind::ButtonUp);
  EXPECT_EQ(dbl[2].kind, Kind::ButtonDown);
  // The second press carries the count 2; the first press of the same gesture still reports 1.
  EXPECT_EQ(dbl[2].clicks, 2);
  EXPECT_EQ(dbl[3].kind, Kind::ButtonUp);

  auto part = replay::GestureEvents(Gesture::DoubleClickPart, 0);
  ASSERT_EQ(part.size(), 2u);
  // Unlike the full double click, this gesture starts directly with the press counted 2, with no
  // single press before it.
  EXPECT_EQ(part[0].clicks, 2);

  // Pointers let one loop visit the three vectors without copying them; releases must lie on the
  // hotspot as well as presses.
  for (const auto* events : {&click, &dbl, &part}) {
    for (const auto& e : *events) EXPECT_TRUE(inside(e)) << e.x << "," << e.y;
  }

  auto key = replay::GestureEvents(Gesture::Key, 32);
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key[0].kind, Kind::Key);
  EXPECT_EQ(key[0].code, 32);
  auto close = replay::GestureEvents(Gesture::Close, 0);
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].kind, Kind::Close);
}

}  // namespace
