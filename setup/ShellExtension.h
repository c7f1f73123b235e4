// The application path of the main program and the shell extension's
// registration.
#pragma once

#include "setup/SetupOptions.h"

void RegisterAppPath();
void RegisterShellExtension(const SetupOptions* options);

extern const char* const AppPathKey;
extern const char* const ShellExtensionClsid;
