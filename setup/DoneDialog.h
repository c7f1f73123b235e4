// What the completion dialog shows and does with its buttons.
#pragma once

#include "platform/System.h"

// WM_INITDIALOG of "DONEDLG": the installation folder into its text.
void DoneDialogInit(SysWindow dialog);
// WM_COMMAND of "DONEDLG".
void DoneDialogCommand(SysWindow dialog, int id);

// Height of the bold font of the closing line: -12, a character height of 12
// pixels, at the standard 96 DPI, scaled to the display's DPI and rounded
// as MulDiv rounds (half away from zero). A DPI the system could not tell (0
// or less) counts as 96.
int BoldFontHeight(int dpi);
