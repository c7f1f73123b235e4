// Pointing archive extensions at the application's classes, with a one-time
// backup of what they pointed at before, and giving them back.
#pragma once

#include <stdint.h>

#include "setup/SetupOptions.h"

// True when no backup is needed any more: every extension that is not taken
// over was given back or belongs to another program.
bool ApplyAssociations(const SetupOptions* options);
void RegisterTypes();

// The new-file templates; their first bytes are set by ApplyAssociations.
extern uint8_t EmptyOdaArchive[20];
extern uint8_t EmptyZipArchive[22];
