#include "setup/DoneDialog.h"

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "resources/Dialogs.h"

const char* const UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver";

namespace {

// name in the current folder (the installation folder), in 1024 bytes.
bool InCurrentFolder(char* path, const char* name) {
  uint32_t n = SysGetCurrentDirectory(1023, path);  // AddSlash needs one spare byte
  if (n == 0 || n >= 1023) return false;
  AddSlash(path);
  return AppendText(path, 1024, name);
}

void OpenDocument(const char* name) {
  char path[1024];
  if (InCurrentFolder(path, name)) SysShellExecute("open", path, nullptr, "", SysSwShowNormal);
}

}  // namespace

void WriteUninstallEntry() {
  SetRegString(SYS_HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", LoadText(StrDisplayName));
  char path[1024], command[1030];
  uint32_t n = SysGetModuleFileName(nullptr, path, sizeof(path));
  // The list of installed software runs this as a command line, so the path
  // stands between quotes: a folder with blanks must not start another program.
  if (n > 0 && n < sizeof(path) - 1 && FormatText(command, sizeof(command), "\"%s\"", path))
    SetRegString(SYS_HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString", command);
}

void DoneDialogInit(SysWindow dialog) {
  char folder[1024];
  uint32_t n = SysGetCurrentDirectory(sizeof(folder), folder);
  if (n == 0 || n >= sizeof(folder)) folder[0] = 0;
  SysSetDlgItemText(dialog, IDC_DONE_FOLDER, folder);
}

void DoneDialogCommand(SysWindow dialog, int id) {
  switch (id) {
    case 1:
    case 2:
      SysEndDialog(dialog, 1);
      break;
    case IDC_DONE_RUN: {
      char program[1024], command[1030];
      // Quoted, so that a folder with blanks cannot start another program first.
      if (InCurrentFolder(program, "Ondavo.exe") &&
          FormatText(command, sizeof(command), "\"%s\"", program))
        RunProgram(command, nullptr, 0);
      break;
    }
    case IDC_DONE_HELP:
      SysWinHelp(dialog, "ondavo.hlp", SysHelpFinder, 0);
      break;
    case IDC_DONE_LICENSE:
      OpenDocument("license.txt");
      break;
    case IDC_DONE_PRICES:
      OpenDocument("order.txt");
      break;
    case IDC_DONE_HOMEPAGE:
      SysShellExecute("open", LoadText(StrHomePage), nullptr, "", SysSwShowNormal);
      break;
    default:
      break;
  }
}
