#include "setup/Associations.h"

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "setup/RestoreChecks.h"

// Held without their first byte, so that the executable never carries either
// signature whole.
uint8_t EmptyOdaArchive[20] = {0x00, 'd',  'a',  '!',  0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73,
                               0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
uint8_t EmptyZipArchive[22] = {0x00, 0x4B, 0x05, 0x06};

namespace {

SysKey const Classes = SYS_HKEY_CLASSES_ROOT;

bool IsOwnClass(const char* name) { return IsOwnClassName(name); }

void BackupKey(char* key, size_t size, const char* extension) {
  FormatText(key, size, "Setup\\%s", extension);
}

void VolumeName(char* name, size_t size, int number) {
  char digits[8];
  FormatDecimal(digits, sizeof(digits), number, 2);
  FormatText(name, size, ".o%s", digits);
}

// Saves what the extension points at, unless it is already the application's.
void SaveState(const char* extension, const char* shellNew) {
  if (IsOwnAssociation(extension)) return;
  char className[512], content[512], fileName[1024];
  GetRegString(Classes, extension, "", className, "", sizeof(className));
  GetRegString(Classes, extension, "Content Type", content, "", sizeof(content));
  GetRegString(Classes, shellNew, "FileName", fileName, "", sizeof(fileName));
  // Its presence is what counts, whatever it holds.
  bool hasNullFile = RegValuePresent(Classes, shellNew, "NullFile");
  char backup[64];
  BackupKey(backup, sizeof(backup), extension);
  SetRegDword(backup, "Exist", RegKeyPresent(Classes, extension) ? 1 : 0);
  SetRegString(backup, "Type", className);
  SetRegString(backup, "Content", content);
  SetRegString(backup, "ShellNew", (!fileName[0] && hasNullFile) ? "*" : fileName);
}

void InstallTemplate(int row, const char* shellNew) {
  const uint8_t* bytes = row == OdaRow ? EmptyOdaArchive : EmptyZipArchive;
  uint32_t count = row == OdaRow ? sizeof(EmptyOdaArchive) : sizeof(EmptyZipArchive);
  DeleteRegKey(Classes, shellNew);
  SysVersion version = {};
  SysGetVersion(&version);
  if (version.Major > 4 || version.Minor > 10) {
    char path[1024];
    if (!ExeSiblingPath(path, sizeof(path), row == OdaRow ? "odanew.dat" : "zipnew.dat")) return;
    if (SysGetFileAttributes(path) == SysInvalidFileAttributes) {
      if (SysStream file = SysStreamOpen(path, "wb")) {
        SysStreamWrite(bytes, count, file);
        SysStreamClose(file);
      }
    }
    SetRegString(Classes, shellNew, "FileName", path);
  } else {
    SetRegBinary(Classes, shellNew, "Data", bytes, count);
  }
}

void TakeOver(int row, const char* extension, const char* shellNew, const SetupOptions* options) {
  SaveState(extension, shellNew);
  SetRegString(Classes, extension, "", ArchiveTypes[row].ClassName);
  DeleteRegValue(Classes, extension, "Content Type");
  if (row == OdaRow) {
    int volumes = NtMajorVersion() ? 30 : 100;
    for (int i = 0; i < volumes; ++i) {
      char volume[16];
      VolumeName(volume, sizeof(volume), i);
      SetRegString(Classes, volume, "", "Ondavo");
      DeleteRegValue(Classes, volume, "Content Type");
    }
  }
  if (options->ShellIntegration == 1 && (row == OdaRow || row == ZipRow))
    InstallTemplate(row, shellNew);
}

void Restore(int row, const char* extension, const char* shellNew) {
  if (!IsOwnAssociation(extension)) return;
  char backup[64];
  BackupKey(backup, sizeof(backup), extension);
  bool existed = GetRegDword(backup, "Exist", 1) != 0;
  char className[512], content[512];
  GetRegString(backup, "Type", className, "", sizeof(className));
  GetRegString(backup, "Content", content, "", sizeof(content));
  if (IsOwnClass(className) || !RestorableClass(className)) className[0] = 0;
  if (existed) {
    SetRegString(Classes, extension, "", className);
    if (content[0])
      SetRegString(Classes, extension, "Content Type", content);
    else
      DeleteRegValue(Classes, extension, "Content Type");
    char saved[1024];
    GetRegString(backup, "ShellNew", saved, "", sizeof(saved));
    DeleteRegValue(Classes, shellNew, "FileName");
    if (saved[0] && RestorableTemplate(saved)) {
      if (saved[0] == '*')
        SetRegString(Classes, shellNew, "NullFile", "");
      else
        SetRegString(Classes, shellNew, "FileName", saved);
    }
  } else {
    DeleteRegKey(Classes, shellNew);
    DeleteRegKey(Classes, extension);
  }
  if (row == OdaRow) {
    for (int i = 0; i < 100; ++i) {
      char volume[16];
      VolumeName(volume, sizeof(volume), i);
      if (existed && className[0]) {
        SetRegString(Classes, volume, "", className);
        if (content[0]) SetRegString(Classes, volume, "Content Type", content);
      } else {
        DeleteRegKey(Classes, volume);
      }
    }
  }
}

}  // namespace

void ApplyAssociations(const SetupOptions* options) {
  EmptyOdaArchive[0] = 'O';
  EmptyZipArchive[0] = 0x50;
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    const char* cursor = ArchiveTypes[row].Extensions;
    char extension[32];
    while (NextExtension(&cursor, extension, sizeof(extension))) {
      char shellNew[64];
      FormatText(shellNew, sizeof(shellNew), "%s\\ShellNew", extension);
      if (options->Associate[row] == 1)
        TakeOver(row, extension, shellNew, options);
      else
        Restore(row, extension, shellNew);
    }
  }
}

void RegisterTypes() {
  char program[1024];
  if (!ExeSiblingPath(program, sizeof(program), "Ondavo.exe")) return;
  char open[1100], icon0[1100], icon1[1100];
  FormatText(open, sizeof(open), "\"%s\" \"%%1\"", program);
  FormatText(icon0, sizeof(icon0), "%s,0", program);
  FormatText(icon1, sizeof(icon1), "%s,1", program);
  SetRegString(Classes, "Ondavo", "", LoadText(StrOdaArchive));
  SetRegString(Classes, "Ondavo\\shell\\open\\command", "", open);
  SetRegString(Classes, "Ondavo\\DefaultIcon", "", icon0);
  SetRegString(Classes, "Ondavo.ZIP", "", LoadText(StrZipArchive));
  SetRegString(Classes, "Ondavo.ZIP\\shell\\open\\command", "", open);
  SetRegString(Classes, "Ondavo.ZIP\\DefaultIcon", "", icon0);
  SetRegString(Classes, ".rev", "", "Ondavo.REV");
  SetRegString(Classes, "Ondavo.REV", "", LoadText(StrRecoveryVolume));
  SetRegString(Classes, "Ondavo.REV\\shell\\open\\command", "", open);
  SetRegString(Classes, "Ondavo.REV\\DefaultIcon", "", icon1);
  SysShChangeNotify(SysShcneAssocChanged, SysShcnfIdList);
}
