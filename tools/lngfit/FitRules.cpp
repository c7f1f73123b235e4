/*
 * Decides what kind of text control a window class and style make, how much room that control
 * leaves for its text, and by how many pixels a measured text or a control's rectangle falls short
 * or reaches over. RoomOf takes the kind that TextControlOf gives, and ShortfallOf takes the room
 * that RoomOf gives. All of them work on plain numbers and make no window calls.
 */
#include "FitRules.h"

#include <ctype.h>

namespace {

// Window styles, as the platform defines them.
const uint32_t ButtonTypeMask = 0x0F;
// RoomOf tests this bit on every style, but only push buttons and check boxes use it; for static
// texts the kind alone decides wrapping.
const uint32_t ButtonMultiLine = 0x2000;
// The low four bits of a button style choose its type. Values not listed here, such as 8 and 10 to
// 15, fall to the default case in TextControlOf and give NoTextControl.
enum ButtonType : uint32_t {
  ButtonPush = 0,
  ButtonDefPush = 1,
  ButtonCheck = 2,
  ButtonAutoCheck = 3,
  ButtonRadio = 4,
  Button3State = 5,
  ButtonAuto3State = 6,
  ButtonGroup = 7,
  ButtonAutoRadio = 9,
};
// Only the masked value is compared, so a style such as 0x0B combined with higher bits still reads
// as StaticSimple.
const uint32_t StaticTypeMask = 0x1F;
enum StaticType : uint32_t {
  StaticLeft = 0,
  StaticCenter = 1,
  StaticRight = 2,
  StaticSimple = 0x0B,
  StaticNoWrap = 0x0C,
};

// Class names compare regardless of ASCII case.
bool IsClass(const char* className, const char* name) {
  // Walks both names together and stops at the first end. The final check then requires both to
  // end at once, so "Buttons" does not match "Button".
  for (; *className && *name; ++className, ++name)
    if (tolower((unsigned char)*className) != tolower((unsigned char)*name)) return false;
  return *className == *name;
}

// Clamps a negative difference to 0: a control narrower than its decorations gets zero room, and a
// text smaller than its room has no shortfall.
int AtLeastZero(int n) { return n > 0 ? n : 0; }

}  // namespace

// Example: style 0x2003 masks to 3, an auto check box; its 0x2000 multi-line bit is left for
// RoomOf to read.
TextControl TextControlOf(const char* className, uint32_t style) {
  if (IsClass(className, "Button")) {
    switch (style & ButtonTypeMask) {
      case ButtonPush:
      case ButtonDefPush:
        return PushButton;
      case ButtonCheck:
      case ButtonAutoCheck:
      case ButtonRadio:
      case Button3State:
      case ButtonAuto3State:
      case ButtonAutoRadio:
        return CheckBox;
      case ButtonGroup:
        return GroupBox;
      default:
        return NoTextControl;  // owner-drawn and the like
    }
  }
  if (IsClass(className, "Static")) {
    switch (style & StaticTypeMask) {
      case StaticLeft:
      case StaticCenter:
      case StaticRight:
        return StaticText;
      case StaticSimple:
      case StaticNoWrap:
        return StaticLine;
      default:
        return NoTextControl;  // icons, bitmaps, frames and rules
    }
  }
  // Any other class, such as an edit box, gives NoTextControl whatever its style.
  return NoTextControl;
}

// TextControlOf puts radio buttons and check boxes under one kind, so this goes back to the button
// type to tell them apart.
const char* TextControlName(const char* className, uint32_t style) {
  switch (TextControlOf(className, style)) {
    case StaticText:
    case StaticLine:
      return "static text";
    case PushButton:
      return "push button";
    case CheckBox: {
      uint32_t type = style & ButtonTypeMask;
      return type == ButtonRadio || type == ButtonAutoRadio ? "radio button" : "check box";
    }
    case GroupBox:
      return "group box";
    default:
      return "control";
  }
}

TextRoom RoomOf(TextControl control, uint32_t style, int clientWidth, int clientHeight,
                const ControlMetrics& m) {
  bool multiLine = (style & ButtonMultiLine) != 0;
  switch (control) {
    case StaticText:
      return TextRoom{clientWidth, clientHeight, true};
    case StaticLine:
      return TextRoom{clientWidth, clientHeight, false};
    // Example: a 100x30 push button with Edge 2 leaves 96x26 for its text.
    case PushButton:
      return TextRoom{AtLeastZero(clientWidth - 2 * m.Edge), AtLeastZero(clientHeight - 2 * m.Edge),
                      multiLine};
    case CheckBox:
      // Only the width loses the box and the gap, since the text sits beside the box. With Box 13
      // and BoxGap 4, a 120-pixel check box leaves 103.
      return TextRoom{AtLeastZero(clientWidth - m.Box - m.BoxGap), clientHeight, multiLine};
    case GroupBox:
      // Height 0 tells ShortfallOf not to weigh the caption's height.
      return TextRoom{AtLeastZero(clientWidth - 2 * m.GroupIndent), 0, false};
    default:
      return TextRoom{0, 0, false};
  }
}

// Example: room 100x20 and a needed 130x18 give 30 too wide and 0 too high. With a room height of
// 0, the height is never short.
Shortfall ShortfallOf(const TextRoom& room, int neededWidth, int neededHeight) {
  return Shortfall{AtLeastZero(neededWidth - room.Width),
                   room.Height ? AtLeastZero(neededHeight - room.Height) : 0};
}

// Each side counts only where the control passes that edge of the client area. Control (-3, 10,
// 205, 50) in client (0, 0, 200, 100) overhangs 3 on the left and 5 on the right.
Overhang OverhangOf(const PixelRect& control, const PixelRect& client) {
  return Overhang{AtLeastZero(client.Left - control.Left), AtLeastZero(client.Top - control.Top),
                  AtLeastZero(control.Right - client.Right),
                  AtLeastZero(control.Bottom - client.Bottom)};
}
