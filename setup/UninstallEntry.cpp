#include "setup/UninstallEntry.h"

#include "localisation/ExtResource.h"
#include "platform/FileVersion.h"
#include "platform/FolderSize.h"
#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "setup/HomePage.h"
#include "setup/MadeKeys.h"

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver";

namespace {

struct EntryCommand {
  const char* Name;
  const char* Format;  // %s: the executable's full path
};

// The list of installed software runs these as command lines, so the path
// stands between quotes: a folder with blanks must not start another program.
const EntryCommand Commands[] = {
    {"UninstallString", "\"%s\""},
    {"QuietUninstallString", "\"%s\" /uninstall /s"},
    {"ModifyPath", "\"%s\" /modify"},
};

void WriteCommands(RegKeyWriter* entry) {
  char path[1024], command[1100];
  uint32_t n = SysGetModuleFileName(nullptr, path, sizeof(path));
  if (n == 0 || n >= sizeof(path) - 1) return;
  for (const EntryCommand& c : Commands)
    if (FormatText(command, sizeof(command), c.Format, path)) entry->SetString(c.Name, command);
}

void WriteFolderValues(RegKeyWriter* entry) {
  char folder[1024];
  uint32_t n = SysGetCurrentDirectory(sizeof(folder), folder);
  if (n == 0 || n >= sizeof(folder)) return;
  entry->SetString("InstallLocation", folder);
  entry->SetDword("EstimatedSize", FolderTreeKiB(folder));

  char program[1024], icon[1040], version[256];
  if (!CurrentFolderFile(program, sizeof(program), "Ondavo.exe")) return;
  if (FormatText(icon, sizeof(icon), "%s,0", program)) entry->SetString("DisplayIcon", icon);
  // A version left from an earlier set-up would be a wrong one.
  if (ReadProductVersion(program, version, sizeof(version)))
    entry->SetString("DisplayVersion", version);
  else
    entry->DeleteValue("DisplayVersion");
}

}  // namespace

void WriteUninstallEntry() {
  if (!RecordMadeKeys(SYS_HKEY_LOCAL_MACHINE, UninstallKey)) return;
  RegKeyWriter entry(SYS_HKEY_LOCAL_MACHINE, UninstallKey);
  entry.SetString("DisplayName", LoadText(StrDisplayName));
  WriteCommands(&entry);
  WriteFolderValues(&entry);
  // The entry is the machine's: only a web address goes there, and an
  // earlier value that is none goes.
  if (const char* address = HomePageAddress())
    entry.SetString("URLInfoAbout", address);
  else
    entry.DeleteValue("URLInfoAbout");
  entry.SetDword("NoRepair", 1);
}
