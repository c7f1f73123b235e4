// The removal run and the self-removal script.
#pragma once

// Returns only when the removal stops early; otherwise the process ends in
// WriteRemovalScript with exit code 0.
void RunUninstall();
void RemoveIntegration();
// exePath: the executable's full path. Returns only when the script file
// cannot be created.
void WriteRemovalScript(const char* exePath);
