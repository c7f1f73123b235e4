// The help file ondavo.hlp, beside the executable.
#pragma once

#include <stdint.h>

#include "platform/System.h"

// WinHelp on the help file by its full path, so that no other folder's file
// of that name is opened. Nothing is opened when the path does not fit. An
// elevated run hands the file to the user's shell, which opens it at its
// contents, or opens nothing (OpenInUserShell).
void OpenHelpFile(SysWindow window, uint32_t command, uintptr_t data);
