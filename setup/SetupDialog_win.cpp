/*
 * Holds the Win32 dialog procedures of the set-up run. Each procedure hands every message to
 * DialogPreprocess first, then passes initialisation and commands to the platform-neutral handlers
 * of SetupDialog and DoneDialog. The icons and the bold font are shared globals: LoadDialogHandles
 * makes them before any dialog appears, and FreeDialogHandles releases them. In a silent run, each
 * WM_INITDIALOG presses OK itself.
 */
#include "setup/SetupDialog_win.h"

#include <richedit.h>

#include "localisation/DialogBox_win.h"
#include "localisation/DialogLocalise.h"
#include "localisation/ExtResource.h"
#include "resources/Dialogs.h"
#include "setup/DoneDialog.h"
#include "setup/SetupDialog.h"
#include "setup/SetupRun.h"

// Null until LoadDialogHandles; FreeDialogHandles sets them back to null, so a second call frees
// nothing.
HICON AppIcon = nullptr;
HICON AppSmallIcon = nullptr;
HFONT BoldFont = nullptr;

namespace {
SysWindow Sys(HWND window) { return (SysWindow)window; }

// The image of the icon that has the system's size for it, which follows
// the display's DPI, rather than one the system stretches.
HICON LoadAppIcon(int widthMetric, int heightMetric) {
  return (HICON)LoadImageA((HINSTANCE)ResourceInstance, "ODAICON", IMAGE_ICON,
                           GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0);
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  // A dpi of 0 counts as 96 in BoldFontHeight; at 144 DPI the height is -12 * 144 / 96 = -18.
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

void ShowAppIcons(HWND dialog) {
  SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)AppIcon);
  // The caption's own size, so that it is not shrunk from the large one.
  if (AppSmallIcon) SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)AppSmallIcon);
}
}  // namespace

void LoadDialogHandles() {
  AppIcon = LoadAppIcon(SM_CXICON, SM_CYICON);
  AppSmallIcon = LoadAppIcon(SM_CXSMICON, SM_CYSMICON);
  // Weight 700 is bold, and the negative height from BoldFontHeight asks for a character height
  // rather than a cell height.
  BoldFont = CreateFontA(BoldFontHeight(ScreenDpi()), 0, 0, 0, 700, FALSE, FALSE, FALSE,
                         ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

void FreeDialogHandles() {
  if (BoldFont) DeleteObject(BoldFont);
  BoldFont = nullptr;
  if (AppIcon) DestroyIcon(AppIcon);
  AppIcon = nullptr;
  if (AppSmallIcon) DestroyIcon(AppSmallIcon);
  AppSmallIcon = nullptr;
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
      ShowAppIcons(window);
      // The description's rich edit takes the button-face colour, so it blends into the dialog.
      SendDlgItemMessageA(window, IDC_DESCRIPTION, EM_SETBKGNDCOLOR, 0,
                          (LPARAM)GetSysColor(COLOR_BTNFACE));
      // Sent, not posted: the whole OK path runs before the dialog is shown.
      if (SilentSetup) SendMessageA(window, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      // This button opens a Win32 dialog, so it is handled here and not by SetupDialogCommand.
      if (LOWORD(wParam) == IDC_CONTEXT_ITEMS)
        ShowContextItems(window);
      else
        SetupDialogCommand(Sys(window), LOWORD(wParam));
      // Every WM_COMMAND is reported as handled.
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogPreprocess(Sys(window), message, wParam, lParam, "CONTEXTITEMS", 310, false);
  switch (message) {
    case WM_HELP:
      // Help requests are reported as handled and nothing more is done with them.
      return TRUE;
    case WM_INITDIALOG:
      ContextItemsInit(Sys(window));
      return TRUE;
    case WM_COMMAND:
      // Commands other than OK and Cancel return FALSE and get the default handling.
      return ContextItemsCommand(Sys(window), LOWORD(wParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK DoneDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogPreprocess(Sys(window), message, wParam, lParam, "DONEDLG", 0, false);
  switch (message) {
    case WM_INITDIALOG:
      ShowAppIcons(window);
      // WM_SETFONT does not hand the font over, so BoldFont must outlive the dialog until
      // FreeDialogHandles.
      SendDlgItemMessageA(window, IDC_DONE_THANKS, WM_SETFONT, (WPARAM)BoldFont, 0);
      DoneDialogInit(Sys(window));
      // The completion dialog is closed the same way in a silent run.
      if (SilentSetup) SendMessageA(window, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      DoneDialogCommand(Sys(window), LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
