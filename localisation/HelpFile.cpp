#include "localisation/HelpFile.h"

#include "platform/Helpers.h"

void OpenHelpFile(SysWindow window, uint32_t command, uintptr_t data) {
  char path[1024];
  if (ExeSiblingPath(path, sizeof(path), "ondavo.hlp")) SysWinHelp(window, path, command, data);
}
