// Links to the application: desktop, Start menu and the program group.
#pragma once

#include "setup/SetupOptions.h"

// groupFolder: 1024 bytes or null; receives the current user's program-group
// folder when the group is created.
void UpdateShortcuts(const SetupOptions* options, char* groupFolder);
bool CreateShortcut(const char* target, const char* linkPath, const char* description);
bool DesktopFolderPath(char* buffer);  // at least 260 bytes
// path: a writable buffer with a spare byte after its terminator.
bool RemoveFolder(char* path);
