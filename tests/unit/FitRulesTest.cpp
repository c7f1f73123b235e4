// The fit check's rules: which controls' texts can be cut, and how much room
// each gives its text.
#include <gtest/gtest.h>

#include "FitRules.h"

namespace {

// RoomOf subtracts these from the client size according to the control kind.
const ControlMetrics Metrics = {2, 13, 4, 7};  // edge, box, gap, group indent

TEST(FitRules, RoomByClassAndStyle) {
  // Class names match in any case. For a 100 x 20 client, a push button loses the edge of 2 on
  // each side (96 x 16), and a check or radio button loses the box of 13 plus the gap of 4 in
  // width (83). A group box loses the indent of 7 on each side (86) and has no height to fill.
  // Controls without a text that can be cut get no room.
  struct Case {
    const char* className;
    uint32_t style;
    TextControl control;
    const char* name;
    TextRoom room;  // of a control with a client area of 100 x 20
  } cases[] = {
      {"Static", 0x50000000, StaticText, "static text", {100, 20, true}},   // SS_LEFT
      {"STATIC", 0x50020001, StaticText, "static text", {100, 20, true}},   // SS_CENTER
      {"Static", 0x5000000C, StaticLine, "static text", {100, 20, false}},  // SS_LEFTNOWORDWRAP
      {"Static", 0x50000010, NoTextControl, "control", {0, 0, false}},      // SS_ETCHEDHORZ
      {"Static", 0x50000003, NoTextControl, "control", {0, 0, false}},      // SS_ICON
      {"Button", 0x50010000, PushButton, "push button", {96, 16, false}},
      {"button", 0x50010001, PushButton, "push button", {96, 16, false}},  // default
      {"Button", 0x50012000, PushButton, "push button", {96, 16, true}},   // BS_MULTILINE
      {"Button", 0x50010003, CheckBox, "check box", {83, 20, false}},
      {"Button", 0x50010009, CheckBox, "radio button", {83, 20, false}},
      {"Button", 0x50000007, GroupBox, "group box", {86, 0, false}},
      {"Button", 0x5001000B, NoTextControl, "control", {0, 0, false}},  // owner-drawn
      {"RICHEDIT", 0x50210844, NoTextControl, "control", {0, 0, false}},
      {"Edit", 0x50010080, NoTextControl, "control", {0, 0, false}},
  };
  for (const Case& c : cases) {
    TextControl control = TextControlOf(c.className, c.style);
    EXPECT_EQ(c.control, control) << c.className << " " << std::hex << c.style;
    EXPECT_STREQ(c.name, TextControlName(c.className, c.style));
    TextRoom room = RoomOf(control, c.style, 100, 20, Metrics);
    EXPECT_EQ(c.room.Width, room.Width) << c.className << " " << std::hex << c.style;
    EXPECT_EQ(c.room.Height, room.Height) << c.className << " " << std::hex << c.style;
    EXPECT_EQ(c.room.Wraps, room.Wraps) << c.className << " " << std::hex << c.style;
  }
  // A 10-wide client is narrower than 13 + 4, so the width stops at zero instead of going
  // negative.
  EXPECT_EQ(0, RoomOf(CheckBox, 0x50010003, 10, 20, Metrics).Width) << "never below nothing";
}

// ShortfallOf gives how far the text exceeds the room in each direction and 0 where it fits: 85
// against 80 is 5, and 39 against 26 is 13. A room of height 0 ignores the text's height.
TEST(FitRules, ShortfallInEachDirection) {
  TextRoom room{80, 26, true};
  EXPECT_EQ(0, ShortfallOf(room, 80, 26).Width);
  EXPECT_EQ(0, ShortfallOf(room, 80, 26).Height);
  EXPECT_EQ(5, ShortfallOf(room, 85, 13).Width);
  EXPECT_EQ(13, ShortfallOf(room, 60, 39).Height);
  EXPECT_EQ(0, ShortfallOf(TextRoom{80, 0, false}, 70, 500).Height)
      << "a caption's height does not matter";
}

// OverhangOf gives how far the control reaches past each side of the client. A right or bottom
// edge equal to the client's counts as inside, and a control at 500..520 overhangs the right by
// 520 - 400 = 120.
TEST(FitRules, OverhangOnEachSide) {
  const PixelRect client = {0, 0, 400, 300};
  struct Case {
    PixelRect control;
    Overhang expected;
  } cases[] = {
      {{10, 10, 100, 30}, {0, 0, 0, 0}},
      {{0, 0, 400, 300}, {0, 0, 0, 0}},  // edge to edge is inside
      {{-3, 10, 100, 30}, {3, 0, 0, 0}},
      {{10, -1, 100, 30}, {0, 1, 0, 0}},
      {{350, 10, 405, 30}, {0, 0, 5, 0}},
      {{10, 290, 100, 302}, {0, 0, 0, 2}},
      {{-8, -2, 410, 320}, {8, 2, 10, 20}},
      {{500, 400, 520, 420}, {0, 0, 120, 120}},  // wholly outside
  };
  for (const Case& c : cases) {
    Overhang o = OverhangOf(c.control, client);
    EXPECT_EQ(c.expected.Left, o.Left) << c.control.Left << "," << c.control.Top;
    EXPECT_EQ(c.expected.Top, o.Top) << c.control.Left << "," << c.control.Top;
    EXPECT_EQ(c.expected.Right, o.Right) << c.control.Left << "," << c.control.Top;
    EXPECT_EQ(c.expected.Bottom, o.Bottom) << c.control.Left << "," << c.control.Top;
    // Any() is true exactly when at least one side overhangs.
    EXPECT_EQ(c.expected.Left || c.expected.Top || c.expected.Right || c.expected.Bottom, o.Any());
  }
}

}  // namespace

