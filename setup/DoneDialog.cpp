#include "setup/DoneDialog.h"

#include "localisation/ExtResource.h"
#include "localisation/HelpFile.h"
#include "platform/Helpers.h"
#include "platform/Text.h"
#include "platform/UserShell.h"
#include "resources/Dialogs.h"
#include "setup/HomePage.h"

namespace {

void OpenDocument(const char* name) {
  char path[1024];
  if (CurrentFolderFile(path, sizeof(path), name)) OpenForUser(path);
}

void RunApplication() {
  char program[1024], command[1030];
  if (!CurrentFolderFile(program, sizeof(program), "Ondavo.exe")) return;
  // Elevated, the archiver would make its files the administrators' and take
  // no drag and drop from the user's windows: the user's shell starts it.
  if (SysIsElevated())
    OpenInUserShell(program);
  // Quoted, so that a folder with blanks cannot start another program first.
  else if (FormatText(command, sizeof(command), "\"%s\"", program))
    RunProgram(command, nullptr, 0);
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
    case IDC_DONE_RUN:
      RunApplication();
      break;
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
      // A translation could name a program or a document instead: only a
      // web address is opened.
      if (const char* address = HomePageAddress()) OpenForUser(address);
      break;
    default:
      break;
  }
}

int BoldFontHeight(int dpi) {
  const int64_t heightAt96 = -12, standardDpi = 96;
  if (dpi <= 0) dpi = (int)standardDpi;
  int64_t scaled = heightAt96 * dpi;
  return (int)((scaled - standardDpi / 2) / standardDpi);  // negative: half rounds down
}
