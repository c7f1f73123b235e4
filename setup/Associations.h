// Pointing archive extensions at the application's classes, with a one-time
// backup of what they pointed at before, and giving them back.
#pragma once

#include <stdint.h>

#include "setup/SetupOptions.h"

// True when no backup is needed any more: every extension that is not taken
// over was given back or belongs to another program.
bool ApplyAssociations(const SetupOptions* options);
// Also takes ".rev" over, with a backup like an archive extension's.
void RegisterTypes();
// Gives ".rev" back when it still points at the application's class; another
// program's stays. True when its backup is no longer needed.
bool RestoreRev();

// The new-file templates; their first bytes are set by ApplyAssociations.
extern uint8_t EmptyOdaArchive[20];
extern uint8_t EmptyZipArchive[22];
