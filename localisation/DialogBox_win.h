// The system's dialogs, each made from where OpenDialogSource says: the
// language library's checked template, or the executable's own.
#pragma once

#include <windows.h>

#include "localisation/DialogSource.h"

// DialogBoxParamA for the dialog of that name: its result, -1 when there is
// no dialog.
INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure);
// CreateDialogParamA from a source opened by the caller: null when there is
// no dialog.
HWND CreateDialogFrom(const DialogSource& source, const char* name, HWND owner, DLGPROC procedure);
