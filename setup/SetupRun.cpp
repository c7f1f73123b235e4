#include "setup/SetupRun.h"

#include "platform/System.h"
#include "platform/UserShell.h"

uint8_t SilentSetup = 0;
char GroupFolderPath[1024] = "";

void OpenGroupFolder() {
  if (!GroupFolderPath[0]) return;
  // Where the group could not be made, the shell would open whatever it
  // finds by that name with an extension added: "Ondavo.exe" beside it.
  uint32_t attributes = SysGetFileAttributes(GroupFolderPath);
  if (attributes == SysInvalidFileAttributes || !(attributes & SysFileAttributeDirectory) ||
      (attributes & SysFileAttributeReparsePoint))
    return;
  OpenForUser(GroupFolderPath);
}
