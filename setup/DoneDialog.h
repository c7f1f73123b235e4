// What the completion dialog shows and does with its buttons.
#pragma once

#include "platform/System.h"

// WM_INITDIALOG of "DONEDLG": the installation folder into its text.
void DoneDialogInit(SysWindow dialog);
// WM_COMMAND of "DONEDLG".
void DoneDialogCommand(SysWindow dialog, int id);
