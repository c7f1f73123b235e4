#include "setup/SetupDialog.h"

#include <string.h>

#include "platform/Registry.h"
#include "setup/Associations.h"
#include "setup/SetupRun.h"
#include "setup/ShellExtension.h"
#include "setup/Shortcuts.h"
#include "setup/UninstallEntry.h"

const MenuItem MenuItems[MenuItemCount] = {
    {101, "ExtrTo"}, {102, "ExtrHere"}, {103, "Extr"},     {104, "ExtrSep"},  {105, "OpenSFX"},
    {106, "AddTo"},  {107, "AddArc"},   {108, "EmailArc"}, {109, "EmailOpt"},
};

namespace {

struct BoxField {
  int ControlId;
  uint8_t SetupOptions::*Field;
};

// The boxes besides the twelve archive types, in record order.
const BoxField OtherBoxes[] = {
    {5113, &SetupOptions::Desktop},
    {5114, &SetupOptions::StartMenu},
    {5115, &SetupOptions::ProgramGroup},
    {IdShellIntegration, &SetupOptions::ShellIntegration},
    {IdCascadedMenus, &SetupOptions::CascadedMenus},
    {IdMenuIcons, &SetupOptions::MenuIcons},
};

const char* const MenuItemsKey = "Setup\\MenuItems";

}  // namespace

void DialogToOptions(SysWindow dialog, SetupOptions* options) {
  for (int row = 0; row < ArchiveTypeCount; ++row)
    options->Associate[row] = SysIsDlgButtonChecked(dialog, ArchiveTypes[row].CheckBoxId) ? 1 : 0;
  for (const BoxField& box : OtherBoxes)
    options->*box.Field = SysIsDlgButtonChecked(dialog, box.ControlId) ? 1 : 0;
}

void OptionsToDialog(SysWindow dialog, const SetupOptions* options) {
  for (int row = 0; row < ArchiveTypeCount; ++row)
    SysCheckDlgButton(dialog, ArchiveTypes[row].CheckBoxId, options->Associate[row]);
  for (const BoxField& box : OtherBoxes) SysCheckDlgButton(dialog, box.ControlId, options->*box.Field);
  EnableDlgItem(dialog, IdCascadedMenus, options->ShellIntegration);
  EnableDlgItem(dialog, IdMenuIcons, options->ShellIntegration);
}

void SelectAllTypes(SysWindow dialog) {
  for (int row = 0; row < ArchiveTypeCount; ++row)
    SysCheckDlgButton(dialog, ArchiveTypes[row].CheckBoxId, 1);
}

void EnableDlgItem(SysWindow dialog, int id, uint8_t enable) {
  SysEnableDlgItem(dialog, id, enable != 0);
}

void ApplySetup(const SetupOptions* options, char* groupFolder) {
  RegisterAppPath();
  RegisterShellExtension(options);
  ApplyAssociations(options);
  RegisterTypes();
  UpdateShortcuts(options, groupFolder);
}

void SetupDialogInit(SysWindow dialog) {
  SetupOptions options;
  LoadSetupOptions(&options);
  OptionsToDialog(dialog, &options);
}

void SetupDialogCommand(SysWindow dialog, int id) {
  SetupOptions options;
  memset(&options, 0, sizeof(options));
  switch (id) {
    case 1:
      DialogToOptions(dialog, &options);
      SaveSetupOptions(&options);
      ApplySetup(&options, GroupFolderPath);
      WriteUninstallEntry();
      SysEndDialog(dialog, 1);
      break;
    case 2:
      SysEndDialog(dialog, 0);
      break;
    case IdShellIntegration:
      DialogToOptions(dialog, &options);
      OptionsToDialog(dialog, &options);
      break;
    case IdSelectAll:
      SelectAllTypes(dialog);
      break;
    default:
      break;
  }
}

void ContextItemsInit(SysWindow dialog) {
  for (const MenuItem& item : MenuItems)
    SysCheckDlgButton(dialog, item.ControlId, GetRegDword(MenuItemsKey, item.ValueName, 1));
}

bool ContextItemsCommand(SysWindow dialog, int id) {
  if (id == 1) {
    for (const MenuItem& item : MenuItems)
      SetRegDword(MenuItemsKey, item.ValueName, SysIsDlgButtonChecked(dialog, item.ControlId));
    SysEndDialog(dialog, 1);
    return true;
  }
  if (id == 2) {
    SysEndDialog(dialog, 0);
    return true;
  }
  return false;
}
