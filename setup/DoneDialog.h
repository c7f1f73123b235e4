// The uninstall entry, and what the completion dialog does with its buttons.
#pragma once

#include "platform/System.h"

extern const char* const UninstallKey;

void WriteUninstallEntry();

// WM_INITDIALOG of "DONEDLG": the installation folder into its text.
void DoneDialogInit(SysWindow dialog);
// WM_COMMAND of "DONEDLG".
void DoneDialogCommand(SysWindow dialog, int id);
