/*
 * Checks how a dialog scale text is parsed and how the geometry helpers size a dialog and place
 * its children by that scale, with each expected number traced by hand. Each scaled length is the
 * percentage of an unscaled one, truncated toward zero. The frame measured by FrameOf is passed on
 * to both the dialog sizing and the child placement.
 */
#include "localisation/DialogGeometry.h"

#include <gtest/gtest.h>

namespace {

// Text before the first asterisk gives the horizontal percentage and text after it the vertical. A
// part that is missing, unreadable or not above zero falls back to 100, and trailing text after a
// number is ignored. Scaled is set only when either result differs from 100, so "0*0" and "100*100
// " both stay unscaled.
TEST(DialogScaleText, ReadAsTwoNumbersAroundTheFirstAsterisk) {
  struct Case {
    const char* Text;
    int Horizontal, Vertical;
    bool Scaled;
  } cases[] = {
      {"120*110", 120, 110, true},   {"100*100", 100, 100, false},
      {"120", 100, 100, false},      {"", 100, 100, false},
      {" 125 * 115", 125, 115, true}, {"125*115x*7", 125, 115, true},
      {"100*100 ", 100, 100, false},
      // A percentage of 0 or less would shrink every control to nothing: 100.
      {"+90*-5", 90, 100, true},     {"*", 100, 100, false},
      {"abc*110", 100, 110, true},   {"0*0", 100, 100, false},
      {"-120*80", 100, 80, true},
  };
  for (const Case& c : cases) {
    DialogScale scale = ParseDialogScale(c.Text);
    EXPECT_EQ(c.Horizontal, scale.Horizontal) << c.Text;
    EXPECT_EQ(c.Vertical, scale.Vertical) << c.Text;
    EXPECT_EQ(c.Scaled, scale.Scaled) << c.Text;
  }
}

TEST(DialogPlacement, WorkedExample) {
  const DialogRect window = {100, 100, 500, 400};
  const DialogRect client = {0, 0, 394, 275};
  const DialogScale scale = {120, 110, true};
  // The frame is 7 by 26, one more than the 6 and 25 by which the window's 400 by 300 exceeds the
  // client's 394 by 275.
  DialogFrame frame = FrameOf(window, client);
  EXPECT_EQ(7, frame.Width);
  EXPECT_EQ(26, frame.Height);
  int32_t width = 0, height = 0;
  // The client size is scaled and truncated, then the frame is added: 394 * 1.2 = 472.8 gives 472
  // + 7 = 479, and 275 * 1.1 = 302.5 gives 302 + 26 = 328.
  ScaledDialogSize(client, frame, scale, &width, &height);
  EXPECT_EQ(479, width);
  EXPECT_EQ(328, height);

  frame.Height -= 3;  // the dialog frame's height
  // The offsets are 110 - 100 - 3 = 7 across and 130 - 100 - 23 = 7 down, scaled to 8.4 and 7.7.
  // The size counts both edges, so 101 * 1.2 = 121.2 and 21 * 1.1 = 23.1, each truncated.
  ChildPlace place = ScaledChildPlace({110, 130, 210, 150}, window, frame, scale, nullptr);
  EXPECT_EQ(8, place.X);
  EXPECT_EQ(7, place.Y);
  EXPECT_EQ(121, place.Width);
  EXPECT_EQ(23, place.Height);
}

TEST(DialogPlacement, NegativeOffsetsAreDividedTowardZero) {
  const DialogRect window = {100, 100, 500, 400};
  const DialogFrame frame = {7, 23};
  const DialogScale scale = {120, 110, true};
  // 4 pixels left of the window: 4 - 100 - 3 = -7 scaled to -8.4, so -8;
  // 30 pixels above: 70 - 100 - 23 = -53 scaled to -58.3, so -58.
  ChildPlace place = ScaledChildPlace({96, 70, 106, 80}, window, frame, scale, nullptr);
  EXPECT_EQ(-8, place.X);
  EXPECT_EQ(-58, place.Y);
  // These sizes also count both edges: 11 * 1.2 = 13.2 and 11 * 1.1 = 12.1.
  EXPECT_EQ(13, place.Width);
  EXPECT_EQ(12, place.Height);
}

TEST(DialogPlacement, DropDownComboGrowsByItsScaledList) {
  const DialogRect window = {0, 0, 400, 300};
  const DialogFrame frame = {6, 20};
  const DialogScale scale = {100, 150, true};
  const DialogRect child = {10, 40, 110, 60};
  // Counting both edges, the list spans the 100 rows from 61 through 160.
  const DialogRect list = {10, 61, 110, 160};
  EXPECT_EQ(31, ScaledChildPlace(child, window, frame, scale, nullptr).Height);
  // 21 * 1.5 = 31.5 and 100 * 1.5 = 150, each truncated on its own.
  EXPECT_EQ(181, ScaledChildPlace(child, window, frame, scale, &list).Height);
}

TEST(DialogPlacement, ShrinkingScale) {
  const DialogRect window = {0, 0, 200, 100};
  const DialogRect client = {0, 0, 194, 75};
  const DialogScale scale = {50, 75, true};
  DialogFrame frame = FrameOf(window, client);
  int32_t width = 0, height = 0;
  // 194 * 0.5 = 97 and 75 * 0.75 = 56.25, which truncates to 56, and then the same 7 by 26 frame
  // is added.
  ScaledDialogSize(client, frame, scale, &width, &height);
  EXPECT_EQ(97 + 7, width);
  EXPECT_EQ(56 + 26, height);
}

}  // namespace
