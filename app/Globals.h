// Process-wide state shared by the run modes and the dialogs.
#pragma once

#include <stdint.h>

extern uint8_t SilentSetup;         // "/s" was the last switch
extern char GroupFolderPath[1024];  // program group created by the set-up, or empty
