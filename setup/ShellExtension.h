// The application path of the main program and the shell extension's
// registration.
#pragma once

#include "setup/SetupOptions.h"

void RegisterAppPath();
void RegisterShellExtension(const SetupOptions* options);
// The removal's last step here: what unregistering leaves of the keys that
// the set-up made in the system's classes and the machine's lists (the
// emptied handler keys, their parents, the application-path and approval
// keys) goes once it holds nothing.
void DeleteShellExtensionKeys();

extern const char* const AppPathKey;
extern const char* const ShellExtensionClsid;
