// The user's integration choices, the table of archive types and their
// stored form under the product key.
#pragma once

#include <stdint.h>

enum { ArchiveTypeCount = 12, OdaRow = 0, ZipRow = 1, IsoRow = 11 };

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

struct ArchiveType {
  const char* Label;
  int CheckBoxId;
  const char* Extensions;  // dot-led extensions one after another
  const char* PrimaryExtension;
  const char* ClassName;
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
