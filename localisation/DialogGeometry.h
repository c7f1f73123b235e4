// The arithmetic of dialog localisation: the scale entry of a dialog, and
// where its window and controls go when it is scaled. Pure functions of
// rectangles and numbers; the window walking lives in DialogLocalise_win.cpp.
#pragma once

#include <stdint.h>

struct DialogRect {
  int32_t Left, Top, Right, Bottom;
};

struct DialogScale {
  int Horizontal;  // percent
  int Vertical;    // percent
  bool Scaled;     // false exactly when both are 100
};

// "120*110" gives 120 and 110; a text without an asterisk gives 100 and 100,
// and so does a percentage of 0 or less.
DialogScale ParseDialogScale(const char* text);
// The dialog's scale entry from the language file.
DialogScale GetDialogScale(const char* dialogName);

struct DialogFrame {
  int32_t Width;   // fw
  int32_t Height;  // fh
};
DialogFrame FrameOf(const DialogRect& window, const DialogRect& client);
// New outer size of a scaled dialog.
void ScaledDialogSize(const DialogRect& client, const DialogFrame& frame, const DialogScale& scale,
                      int32_t* width, int32_t* height);

struct ChildPlace {
  int32_t X, Y, Width, Height;
};
// frame.Height already less the dialog frame's height. dropped: the list
// rectangle of a drop-down combo box, or null.
ChildPlace ScaledChildPlace(const DialogRect& child, const DialogRect& window,
                            const DialogFrame& frame, const DialogScale& scale,
                            const DialogRect* dropped);
