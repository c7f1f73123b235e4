// What the setup dialog and the context-menu items dialog do with their
// controls. The window procedures (SetupDialog_win.cpp) hand their messages
// here.
#pragma once

#include <stdint.h>

#include "platform/System.h"
#include "setup/SetupOptions.h"

// The boxes of the choices besides the archive types (whose boxes are in
// ArchiveTypes), in record order.
struct OptionBox {
  int ControlId;
  uint8_t SetupOptions::*Field;
};
enum { OptionBoxCount = 6 };
extern const OptionBox OptionBoxes[OptionBoxCount];

struct MenuItem {
  int ControlId;
  const char* ValueName;
};
enum { MenuItemCount = 9 };
extern const MenuItem MenuItems[MenuItemCount];

// A box the dialog lacks (that of a language library made for an earlier
// release) leaves the stored choice as it is.
void DialogToOptions(SysWindow dialog, SetupOptions* options);
void OptionsToDialog(SysWindow dialog, const SetupOptions* options);
void SelectAllTypes(SysWindow dialog);
void EnableDlgItem(SysWindow dialog, int id, uint8_t enable);
void ApplySetup(const SetupOptions* options, char* groupFolder);

// WM_INITDIALOG of "SETUPDLG": the stored choices into the boxes.
void SetupDialogInit(SysWindow dialog);
// WM_COMMAND of "SETUPDLG", except the context-items button.
void SetupDialogCommand(SysWindow dialog, int id);

void ContextItemsInit(SysWindow dialog);
// True when the command was handled (OK or Cancel).
bool ContextItemsCommand(SysWindow dialog, int id);
