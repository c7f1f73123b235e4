// How much room a control gives its text, by its class and style, as the
// standard controls draw: a static text wraps within its client area; a push
// button draws one line inside its 3-D edge; a check box or radio button
// draws its box, a gap and then the text; a group box draws its caption on
// the frame, indented at both ends. Plain numbers, so that the rules can be
// tested without a window system.
#pragma once

#include <stdint.h>

enum TextControl {
  NoTextControl,  // icons, frames, edit and rich-edit boxes: their text scrolls or is none
  StaticText,     // SS_LEFT, SS_CENTER, SS_RIGHT: wrapped at word breaks
  StaticLine,     // SS_LEFTNOWORDWRAP, SS_SIMPLE: lines end only at line feeds
  PushButton,
  CheckBox,  // check boxes and radio buttons
  GroupBox,
};

TextControl TextControlOf(const char* className, uint32_t style);
// "static text", "push button", "check box", "radio button" or "group box".
const char* TextControlName(const char* className, uint32_t style);

// Sizes in pixels that the controls' drawing takes from their client area.
struct ControlMetrics {
  int Edge;         // a push button's 3-D edge, on each side
  int Box;          // a check box's or radio button's box
  int BoxGap;       // between the box and the text
  int GroupIndent;  // a group box caption's indent, at each end
};

struct TextRoom {
  int Width;
  int Height;  // 0: the height does not matter (a group box's caption)
  bool Wraps;  // the text is broken into lines at word breaks
};

TextRoom RoomOf(TextControl control, uint32_t style, int clientWidth, int clientHeight,
                const ControlMetrics& metrics);

// The pixels missing in each direction for a text of the needed size; 0
// where it fits.
struct Shortfall {
  int Width;
  int Height;
};
Shortfall ShortfallOf(const TextRoom& room, int neededWidth, int neededHeight);

// A rectangle in pixels; Right and Bottom are the first pixels outside it.
struct PixelRect {
  int Left, Top, Right, Bottom;
};

// The pixels by which a control reaches beyond its dialog's client area on
// each side; all 0 when it lies inside.
struct Overhang {
  int Left, Top, Right, Bottom;
  bool Any() const { return Left || Top || Right || Bottom; }
};
Overhang OverhangOf(const PixelRect& control, const PixelRect& client);
