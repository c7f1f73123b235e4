#include "uninstall/Uninstall.h"

// The removal run arrives with the removal work; until then it does nothing.
void RunUninstall() {}
void RemoveIntegration() {}
void WriteRemovalScript(const char*) {}
