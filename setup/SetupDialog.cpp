/*
 * Moves the set-up choices between SetupOptions and the dialog's check boxes, driven by two
 * tables: ArchiveTypes gives one box per archive type, and OptionBoxes maps every other box to its
 * field through a member pointer. OK in the setup dialog saves the choices, applies them and
 * writes the uninstall entry before closing. The context-items dialog keeps one DWORD per menu
 * item under Setup\MenuItems.
 */
#include "setup/SetupDialog.h"

#include <string.h>

#include "platform/Registry.h"
#include "resources/Dialogs.h"
#include "setup/Associations.h"
#include "setup/Registration.h"
#include "setup/SetupRun.h"
#include "setup/ShellExtension.h"
#include "setup/Shortcuts.h"
#include "setup/UninstallEntry.h"

// Each control's tick is stored under its value name; a value that is absent reads as 1, shown.
const MenuItem MenuItems[MenuItemCount] = {
    {101, "ExtrTo"}, {102, "ExtrHere"}, {103, "Extr"},     {104, "ExtrSep"},  {105, "OpenSFX"},
    {106, "AddTo"},  {107, "AddArc"},   {108, "EmailArc"}, {109, "EmailOpt"},
};

// The member pointers let one loop read and write every field.
const OptionBox OptionBoxes[OptionBoxCount] = {
    {IDC_DESKTOP, &SetupOptions::Desktop},
    {IDC_START_MENU, &SetupOptions::StartMenu},
    {IDC_PROGRAM_GROUP, &SetupOptions::ProgramGroup},
    {IDC_SHELL_INTEGRATION, &SetupOptions::ShellIntegration},
    {IDC_CASCADED_MENUS, &SetupOptions::CascadedMenus},
    {IDC_MENU_ICONS, &SetupOptions::MenuIcons},
};

namespace {

const char* const MenuItemsKey = "Setup\\MenuItems";

// False as soon as one expected control is missing.
bool HasEveryBox(SysWindow dialog) {
  for (const ArchiveType& type : ArchiveTypes)
    if (!SysGetDlgItem(dialog, type.CheckBoxId)) return false;
  for (const OptionBox& box : OptionBoxes)
    if (!SysGetDlgItem(dialog, box.ControlId)) return false;
  return true;
}

// The box's tick, or the choice as it was when the dialog has no such box.
void ReadBox(SysWindow dialog, int id, uint8_t* field) {
  if (SysGetDlgItem(dialog, id)) *field = SysIsDlgButtonChecked(dialog, id) ? 1 : 0;
}

}  // namespace

void DialogToOptions(SysWindow dialog, SetupOptions* options) {
  // Read as unticked, a missing box would give its type back on every OK.
  if (!HasEveryBox(dialog)) LoadSetupOptions(options);
  for (int row = 0; row < ArchiveTypeCount; ++row)
    ReadBox(dialog, ArchiveTypes[row].CheckBoxId, &options->Associate[row]);
  for (const OptionBox& box : OptionBoxes) ReadBox(dialog, box.ControlId, &(options->*box.Field));
}

void OptionsToDialog(SysWindow dialog, const SetupOptions* options) {
  for (int row = 0; row < ArchiveTypeCount; ++row)
    SysCheckDlgButton(dialog, ArchiveTypes[row].CheckBoxId, options->Associate[row]);
  for (const OptionBox& box : OptionBoxes) SysCheckDlgButton(dialog, box.ControlId, options->*box.Field);
  // The cascaded menus and menu icons boxes only make sense with shell integration, so they follow
  // its tick.
  EnableDlgItem(dialog, IDC_CASCADED_MENUS, options->ShellIntegration);
  EnableDlgItem(dialog, IDC_MENU_ICONS, options->ShellIntegration);
}

void SelectAllTypes(SysWindow dialog) {
  for (int row = 0; row < ArchiveTypeCount; ++row)
    SysCheckDlgButton(dialog, ArchiveTypes[row].CheckBoxId, 1);
}

void EnableDlgItem(SysWindow dialog, int id, uint8_t enable) {
  // Any nonzero flag enables the control.
  SysEnableDlgItem(dialog, id, enable != 0);
}

void ApplySetup(const SetupOptions* options, char* groupFolder) {
  // Runs the steps in this fixed order, each with the same options; groupFolder only reaches
  // UpdateShortcuts.
  RegisterAppPath();
  RegisterShellExtension(options);
  ApplyAssociations(options);
  // Every type, chosen or not; RegisterTypes then tells the shell.
  RegisterApplication();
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
  // Fields that DialogToOptions does not fill stay 0.
  memset(&options, 0, sizeof(options));
  switch (id) {
    // 1 is OK and 2 is Cancel; the choices are saved before they are applied, and the uninstall
    // entry is written after them.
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
    case IDC_SHELL_INTEGRATION:
      // The round trip through options enables or disables the two dependent boxes.
      DialogToOptions(dialog, &options);
      OptionsToDialog(dialog, &options);
      break;
    case IDC_SELECT_ALL:
      // Only the type boxes are ticked; the option boxes keep their state.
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
  // Any other id is left for the window procedure to report unhandled.
  return false;
}
