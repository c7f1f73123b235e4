/*
 * Defines the archive type table, splits its extension lists, and loads and saves SetupOptions in
 * the registry. Each type's tick is kept as value "Set" under "Setup\<primary extension>"; the
 * links and shell choices are kept under HKEY_CURRENT_USER's Setup and Setup\Links. For a type
 * whose choice is not stored, LoadSetupOptions derives the tick from the current association each
 * time.
 */
#include "setup/SetupOptions.h"

#include "platform/Registry.h"
#include "platform/Text.h"
#include "resources/Dialogs.h"

// The extension lists run every extension together, each starting with its dot, e.g. ".lzh.lha";
// the third field names the settings key.
const ArchiveType ArchiveTypes[ArchiveTypeCount] = {
    {IDC_TYPE_ODA, ".oda", ".oda", "Ondavo", true, &OdaTemplate, ".o"},
    {IDC_TYPE_ZIP, ".zip", ".zip", "Ondavo.ZIP", true, &ZipTemplate, nullptr},
    {IDC_TYPE_CAB, ".cab", ".cab", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_ARJ, ".arj", ".arj", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_LZH, ".lzh.lha", ".lzh", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_ACE, ".ace", ".ace", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_TAR, ".tar", ".tar", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_GZIP, ".gz.tgz", ".gz", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_UUE, ".uue.xxe.uu", ".uue", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_BZ2, ".bz2.tbz2.bz.tbz", ".bz2", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_JAR, ".jar", ".jar", "Ondavo", true, nullptr, nullptr},
    {IDC_TYPE_ISO, ".iso", ".iso", "Ondavo", false, nullptr, nullptr},
};

// For ".gz.tgz" the first call gives ".gz" and leaves the cursor at ".tgz", the second gives
// ".tgz", and the third returns false at the end.
bool NextExtension(const char** cursor, char* ext, int size) {
  const char* p = *cursor;
  if (!*p) return false;
  int n = 0;
  do {
    // Bytes beyond size - 1 are dropped, but the cursor still passes the whole extension.
    if (n < size - 1) ext[n++] = *p;
    ++p;
  } while (*p && *p != '.');
  ext[n] = 0;
  *cursor = p;
  return true;
}

namespace {

// Any nonzero DWORD becomes 1.
uint8_t Flag(uint32_t value) { return value ? 1 : 0; }

void SettingsKey(char* key, int size, const char* extension) {
  // For ".zip" the key is "Setup\.zip".
  FormatText(key, (size_t)size, "Setup\\%s", extension);
}

}  // namespace

bool IsOwnClassName(const char* className) {
  return EqualsNoCase(className, "Ondavo") || EqualsNoCase(className, "Ondavo.ZIP");
}

bool IsOwnAssociation(const char* extension) {
  char className[80];
  // A missing extension key leaves className empty, which is not the application's own.
  GetRegString(SYS_HKEY_CLASSES_ROOT, extension, "", className, "", sizeof(className));
  return IsOwnClassName(className);
}

void LoadSetupOptions(SetupOptions* options) {
  char key[64];
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    const ArchiveType& type = ArchiveTypes[row];
    SettingsKey(key, sizeof(key), type.PrimaryExtension);
    // An absent value reads as 1, so a type starts ticked.
    options->Associate[row] = Flag(GetRegDword(key, "Set", 1));
    // A type whose choice is not stored starts unticked once another
    // program has claimed it.
    if (!type.ChoiceStored && !IsOwnAssociation(type.PrimaryExtension)) {
      char className[80];
      GetRegString(SYS_HKEY_CLASSES_ROOT, type.PrimaryExtension, "", className, "",
                   sizeof(className));
      // An empty class means no other program has claimed the extension, so the tick stays.
      if (className[0]) options->Associate[row] = 0;
    }
  }
  RegKeyReader links(SYS_HKEY_CURRENT_USER, "Setup\\Links");
  options->Desktop = Flag(links.GetDword("Desktop", 0));
  options->StartMenu = Flag(links.GetDword("StartMenu", 0));
  // With nothing stored, only the program group gets a link.
  options->ProgramGroup = Flag(links.GetDword("Programs", 1));
  RegKeyReader setup(SYS_HKEY_CURRENT_USER, "Setup");
  // With nothing stored, shell integration and menu icons are on and cascaded menus are off.
  options->ShellIntegration = Flag(setup.GetDword("ShellExt", 1));
  options->CascadedMenus = Flag(setup.GetDword("CascadedMenu", 0));
  options->MenuIcons = Flag(setup.GetDword("MenuIcons", 1));
}

void SaveSetupOptions(const SetupOptions* options) {
  char key[64];
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    // A type without a stored choice is skipped, so the next load derives its tick again.
    if (!ArchiveTypes[row].ChoiceStored) continue;
    SettingsKey(key, sizeof(key), ArchiveTypes[row].PrimaryExtension);
    SetRegDword(key, "Set", options->Associate[row]);
  }
  RegKeyWriter links(SYS_HKEY_CURRENT_USER, "Setup\\Links");
  links.SetDword("Desktop", options->Desktop);
  links.SetDword("StartMenu", options->StartMenu);
  links.SetDword("Programs", options->ProgramGroup);
  RegKeyWriter setup(SYS_HKEY_CURRENT_USER, "Setup");
  setup.SetDword("ShellExt", options->ShellIntegration);
  setup.SetDword("CascadedMenu", options->CascadedMenus);
  setup.SetDword("MenuIcons", options->MenuIcons);
}
