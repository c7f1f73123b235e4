// Pointing archive extensions at the application's classes, with a one-time
// backup of what they pointed at before, and giving them back.
#pragma once

#include <stdint.h>

#include "setup/SetupOptions.h"

void ApplyAssociations(const SetupOptions* options);
void RegisterTypes();

// The new-file templates; their first bytes are set by ApplyAssociations.
extern uint8_t EmptyOdaArchive[20];
extern uint8_t EmptyZipArchive[22];
