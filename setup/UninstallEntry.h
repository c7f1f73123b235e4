// The entry of the product in the system's list of installed software.
#pragma once

extern const char* const UninstallKey;  // under HKEY_LOCAL_MACHINE

// Written on every confirmed set-up, from the executable's path and the
// current folder, which the set-up takes to be the installation folder.
void WriteUninstallEntry();
