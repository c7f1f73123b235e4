#include "setup/DoneDialog.h"

#include "localisation/ExtResource.h"
#include "localisation/HelpFile.h"
#include "platform/Helpers.h"
#include "platform/Text.h"
#include "resources/Dialogs.h"
#include "setup/HomePage.h"

namespace {

void OpenDocument(const char* name) {
  char path[1024];
  if (CurrentFolderFile(path, sizeof(path), name))
    SysShellExecute("open", path, nullptr, "", SysSwShowNormal);
}

}  // namespace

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
      if (CurrentFolderFile(program, sizeof(program), "Ondavo.exe") &&
          FormatText(command, sizeof(command), "\"%s\"", program))
        RunProgram(command, nullptr, 0);
      break;
    }
    case IDC_DONE_HELP:
      OpenHelpFile(dialog, SysHelpFinder, 0);
      break;
    case IDC_DONE_LICENSE:
      OpenDocument("license.txt");
      break;
    case IDC_DONE_PRICES:
      OpenDocument("order.txt");
      break;
    case IDC_DONE_HOMEPAGE:
      if (const char* address = HomePageAddress())
        SysShellExecute("open", address, nullptr, "", SysSwShowNormal);
      break;
    default:
      break;
  }
}
