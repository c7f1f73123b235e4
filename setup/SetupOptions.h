// The user's integration choices, the table of archive types and their
// stored form under the product key.
#pragma once

#include <stdint.h>

enum { ArchiveTypeCount = 12 };

// One byte per choice, 0 or 1. Zero-filled, every choice is off.
struct SetupOptions {
  uint8_t Associate[ArchiveTypeCount];
  uint8_t Desktop;
  uint8_t StartMenu;
  uint8_t ProgramGroup;
  uint8_t ShellIntegration;
  uint8_t CascadedMenus;
  uint8_t MenuIcons;
};

// An empty archive of a type, for the shell's "New" menu: a file of that
// name beside the executable, or these bytes in the registry.
struct NewFileTemplate {
  const char* FileName;
  const uint8_t* Bytes;  // whole only once ApplyAssociations has run
  uint32_t Size;
};
extern const NewFileTemplate OdaTemplate;
extern const NewFileTemplate ZipTemplate;

// One row for each archive type the set-up offers; every part of the system
// that treats a type walks this table. A type's box text lives in the dialog
// template alone, where a language library may replace it.
struct ArchiveType {
  int CheckBoxId;  // its box in "SETUPDLG" (resources/Dialogs.h)
  const char* Extensions;  // dot-led extensions one after another
  const char* PrimaryExtension;  // the first of them; names the settings key
  const char* ClassName;
  // False: the choice is never stored, and every load ticks the type again
  // unless another program has claimed it since.
  bool ChoiceStored;
  const NewFileTemplate* Template;  // null: none
  // The numbered volume names taken over with the type (".o00" on), or null.
  const char* VolumePrefix;
};
extern const ArchiveType ArchiveTypes[ArchiveTypeCount];

// Walks the extensions of a row: ".bz2.tbz2" gives ".bz2", then ".tbz2".
// Returns false when there is none left; ext holds 32 bytes.
bool NextExtension(const char** cursor, char* ext, int size);

bool IsOwnAssociation(const char* extension);
// True when the class name is one of the application's own, in any ASCII case.
bool IsOwnClassName(const char* className);
void LoadSetupOptions(SetupOptions* options);
void SaveSetupOptions(const SetupOptions* options);
