#include "setup/SetupDialog_win.h"

#include <richedit.h>

#include "localisation/DialogBox_win.h"
#include "localisation/DialogLocalise.h"
#include "localisation/ExtResource.h"
#include "resources/Dialogs.h"
#include "setup/DoneDialog.h"
#include "setup/SetupDialog.h"
#include "setup/SetupRun.h"

HICON AppIcon = nullptr;
HFONT BoldFont = nullptr;

namespace {
SysWindow Sys(HWND window) { return (SysWindow)window; }
}  // namespace

void LoadDialogHandles() {
  AppIcon = LoadIconA((HINSTANCE)ResourceInstance, "ODAICON");
  BoldFont = CreateFontA(-12, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                         "MS Sans Serif");
}

void FreeDialogHandles() {
  if (BoldFont) DeleteObject(BoldFont);
  BoldFont = nullptr;
}

void ShowContextItems(HWND setupDialog) {
  ShowDialog("CONTEXTITEMS", setupDialog, ContextItemsDialogProc);
}

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogPreprocess(Sys(window), message, wParam, lParam, "SETUPDLG", 268, false);
  switch (message) {
    case WM_INITDIALOG:
      SetupDialogInit(Sys(window));
      SetForegroundWindow(window);
      SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)AppIcon);
      SendDlgItemMessageA(window, IDC_DESCRIPTION, EM_SETBKGNDCOLOR, 0,
                          (LPARAM)GetSysColor(COLOR_BTNFACE));
      // Sent, not posted: the whole OK path runs before the dialog is shown.
      if (SilentSetup) SendMessageA(window, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IdContextItems)
        ShowContextItems(window);
      else
        SetupDialogCommand(Sys(window), LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogPreprocess(Sys(window), message, wParam, lParam, "CONTEXTITEMS", 310, false);
  switch (message) {
    case WM_HELP:
      return TRUE;
    case WM_INITDIALOG:
      ContextItemsInit(Sys(window));
      return TRUE;
    case WM_COMMAND:
      return ContextItemsCommand(Sys(window), LOWORD(wParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK DoneDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogPreprocess(Sys(window), message, wParam, lParam, "DONEDLG", 0, false);
  switch (message) {
    case WM_INITDIALOG:
      SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)AppIcon);
      SendDlgItemMessageA(window, IDC_DONE_THANKS, WM_SETFONT, (WPARAM)BoldFont, 0);
      DoneDialogInit(Sys(window));
      if (SilentSetup) SendMessageA(window, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      DoneDialogCommand(Sys(window), LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
