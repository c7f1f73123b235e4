// The entry function: start-up, one run mode, shut-down.
#include <windows.h>

#include "app/CommandTail.h"
#include "app/LibrarySearch_win.h"
#include "app/RunMode.h"
#include "localisation/DialogBox_win.h"
#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "platform/Helpers.h"
#include "platform/win32/Ole_win.h"
#include "setup/SetupDialog_win.h"
#include "setup/SetupRun.h"

namespace {

HMODULE RichEdit = nullptr;

// What the set-up's dialogs need, in this order: OLE, since the description
// box registers for drag and drop as it is made; the rich-edit class of that
// box, by its full path (the program's own folder may hold a planted one);
// the icon and the font.
void PrepareDialogs() {
  NeedOle();
  char richEditPath[MAX_PATH + 16];
  if (SystemFolderFile(richEditPath, sizeof(richEditPath), "riched32.dll"))
    RichEdit = LoadLibraryA(richEditPath);
  LoadDialogHandles();
}

void RunSetupDialogs() {
  PrepareDialogs();
  INT_PTR result = ShowDialog("SETUPDLG", nullptr, SetupDialogProc);
  // Only a confirmed set-up goes on; a dialog that could not be created (-1)
  // applied nothing and must not report success.
  if (result != 1) return;
  ShowDialog("DONEDLG", nullptr, DoneDialogProc);
  OpenGroupFolder();
}

void ShowWarning() {
  char path[1024];
  path[0] = 0;
  GetModuleFileNameA(nullptr, path, sizeof(path));
  path[sizeof(path) - 1] = 0;
  char message[512];
  ComposeWarning(message, sizeof(message), path);
  MessageBoxA(nullptr, message, LoadText(StrUninstallCaption),
              MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  LanguageLibrary.Load((SysModule)instance, nullptr);
  Language.Load("uninstall.lng");
  // Everything else is set up where a run first needs it.

  // The whole command line, not a runtime's idea of the tail: a quoted name
  // may be followed by a switch without a blank.
  bool silent = false;
  RunMode mode = ChooseRunMode(CommandTail(GetCommandLineA()), &silent);
  if (silent) SilentSetup = 1;
  uint32_t exitCode = 0;
  switch (mode) {
    case RunRemoval:
      RunRemovalMode(false, false);
      break;
    case RunUninstallSwitch:
      exitCode = RunRemovalMode(true, silent);
      break;
    case RunSetup:
    case RunModify:
      // "/modify" is started from the list of installed software, in any folder.
      if (SetupMayRun(mode == RunModify))
        RunSetupDialogs();
      else
        exitCode = ExitNothingChanged;
      break;
    case RunWait:
      Sleep(2000);
      break;
    case RunWarning:
      ShowWarning();
      break;
    case RunNothing:
      exitCode = ExitInvalidCommandLine;
      break;
  }

  // Only what the run set up is undone.
  if (RichEdit) FreeLibrary(RichEdit);
  EndOle();
  FreeDialogHandles();
  return (int)exitCode;
}
