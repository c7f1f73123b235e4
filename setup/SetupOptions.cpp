#include "setup/SetupOptions.h"

#include "platform/Registry.h"
#include "platform/Text.h"

const ArchiveType ArchiveTypes[ArchiveTypeCount] = {
    {"&ODA", 5101, ".oda", ".oda", "Ondavo"},
    {"&ZIP", 5102, ".zip", ".zip", "Ondavo.ZIP"},
    {"CAB", 5103, ".cab", ".cab", "Ondavo"},
    {"ARJ", 5104, ".arj", ".arj", "Ondavo"},
    {"LZH", 5105, ".lzh.lha", ".lzh", "Ondavo"},
    {"ACE", 5106, ".ace", ".ace", "Ondavo"},
    {"TAR", 5107, ".tar", ".tar", "Ondavo"},
    {"GZip", 5108, ".gz.tgz", ".gz", "Ondavo"},
    {"UUE", 5109, ".uue.xxe.uu", ".uue", "Ondavo"},
    {"BZ2", 5110, ".bz2.tbz2.bz.tbz", ".bz2", "Ondavo"},
    {"JAR", 5111, ".jar", ".jar", "Ondavo"},
    {"ISO", 5112, ".iso", ".iso", "Ondavo"},
};

bool NextExtension(const char** cursor, char* ext, int size) {
  const char* p = *cursor;
  if (!*p) return false;
  int n = 0;
  do {
    if (n < size - 1) ext[n++] = *p;
    ++p;
  } while (*p && *p != '.');
  ext[n] = 0;
  *cursor = p;
  return true;
}

namespace {

uint8_t Flag(uint32_t value) { return value ? 1 : 0; }

void SettingsKey(char* key, int size, const char* extension) {
  FormatText(key, (size_t)size, "Setup\\%s", extension);
}

}  // namespace

bool IsOwnClassName(const char* className) {
  return EqualsNoCase(className, "Ondavo") || EqualsNoCase(className, "Ondavo.ZIP");
}

bool IsOwnAssociation(const char* extension) {
  char className[80];
  GetRegString(SYS_HKEY_CLASSES_ROOT, extension, "", className, "", sizeof(className));
  return IsOwnClassName(className);
}

void LoadSetupOptions(SetupOptions* options) {
  char key[64];
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    SettingsKey(key, sizeof(key), ArchiveTypes[row].PrimaryExtension);
    options->Associate[row] = Flag(GetRegDword(key, "Set", 1));
  }
  // An ISO extension claimed by another program starts unticked.
  if (!IsOwnAssociation(".iso")) {
    char className[80];
    GetRegString(SYS_HKEY_CLASSES_ROOT, ".iso", "", className, "", sizeof(className));
    if (className[0]) options->Associate[IsoRow] = 0;
  }
  RegKeyReader links(SYS_HKEY_CURRENT_USER, "Setup\\Links");
  options->Desktop = Flag(links.GetDword("Desktop", 0));
  options->StartMenu = Flag(links.GetDword("StartMenu", 0));
  options->ProgramGroup = Flag(links.GetDword("Programs", 1));
  RegKeyReader setup(SYS_HKEY_CURRENT_USER, "Setup");
  options->ShellIntegration = Flag(setup.GetDword("ShellExt", 1));
  options->CascadedMenus = Flag(setup.GetDword("CascadedMenu", 0));
  options->MenuIcons = Flag(setup.GetDword("MenuIcons", 1));
}

void SaveSetupOptions(const SetupOptions* options) {
  char key[64];
  // The ISO choice is not stored: its next load decides by ownership again.
  for (int row = 0; row < IsoRow; ++row) {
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
