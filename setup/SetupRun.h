// The state of a set-up run: set by the entry function before the dialogs
// open, and by the setup dialog's OK for the entry function to use after them.
#pragma once

#include <stdint.h>

extern uint8_t SilentSetup;         // "/s" was the last switch: each dialog confirms itself
extern char GroupFolderPath[1024];  // program group created by the set-up, or empty

// After the completion dialog: the program group's folder in the file
// manager, when the set-up made or refreshed it and it is a plain folder, not
// a link or anything else of that name (OpenForUser).
void OpenGroupFolder();
