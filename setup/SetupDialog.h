// What the setup dialog and the context-menu items dialog do with their
// controls. The window procedures (SetupDialog_win.cpp) hand their messages
// here.
#pragma once

#include <stdint.h>

#include "platform/System.h"
#include "setup/SetupOptions.h"

enum {
  IdShellIntegration = 5116,
  IdCascadedMenus = 5117,
  IdMenuIcons = 5118,
  IdSelectAll = 5119,
  IdContextItems = 5121,
};

struct MenuItem {
  int ControlId;
  const char* ValueName;
};
enum { MenuItemCount = 9 };
extern const MenuItem MenuItems[MenuItemCount];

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
