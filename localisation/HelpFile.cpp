#include "localisation/HelpFile.h"

#include "platform/Helpers.h"
#include "platform/UserShell.h"

void OpenHelpFile(SysWindow window, uint32_t command, uintptr_t data) {
  char path[1024];
  if (!ExeSiblingPath(path, sizeof(path), "ondavo.hlp")) return;
  // An elevated help engine runs what a help file's macros name. The user's
  // shell opens the file at its contents instead: a topic cannot travel
  // with the name.
  if (SysIsElevated())
    OpenInUserShell(path);
  else
    SysWinHelp(window, path, command, data);
}
