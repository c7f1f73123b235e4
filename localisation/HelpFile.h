// The help file ondavo.hlp, beside the executable.
#pragma once

#include <stdint.h>

#include "platform/System.h"

// WinHelp on the help file by its full path, so that no other folder's file
// of that name is opened. Nothing is opened when the path does not fit.
void OpenHelpFile(SysWindow window, uint32_t command, uintptr_t data);
