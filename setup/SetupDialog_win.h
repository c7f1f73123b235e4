// The dialog procedures of the set-up run, and the handles they share, which
// the entry function loads before the first dialog.
#pragma once

#include <windows.h>

extern HICON AppIcon;       // large icon of the dialogs
extern HICON AppSmallIcon;  // the same in their captions
extern HFONT BoldFont;  // closing line of the completion dialog

// The icons from ResourceInstance and the bold font, sized for the display's
// DPI; anything that shows the dialogs loads them first, as the program does.
void LoadDialogHandles();
void FreeDialogHandles();  // only what LoadDialogHandles made

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DoneDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ShowContextItems(HWND setupDialog);
