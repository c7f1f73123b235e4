#include "setup/Associations.h"

#include <string.h>

#include "localisation/ExtResource.h"
#include "platform/System.h"
#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "setup/MadeKeys.h"
#include "setup/Registration.h"
#include "setup/RestoreChecks.h"

// Held without their first byte, so that the executable never carries either
// signature whole.
uint8_t EmptyOdaArchive[20] = {0x00, 'd',  'a',  '!',  0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73,
                               0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
uint8_t EmptyZipArchive[22] = {0x00, 0x4B, 0x05, 0x06};

const NewFileTemplate OdaTemplate = {"odanew.dat", EmptyOdaArchive, sizeof(EmptyOdaArchive)};
const NewFileTemplate ZipTemplate = {"zipnew.dat", EmptyZipArchive, sizeof(EmptyZipArchive)};

namespace {

SysKey const Classes = SYS_HKEY_CLASSES_ROOT;

// Whether a class is the application's own, for the archive extensions and
// for ".rev", which points at a third class of the application's.
typedef bool (*OwnTest)(const char* className);
bool IsOwnClass(const char* name) { return IsOwnClassName(name); }
bool IsOwnRevClass(const char* name) {
  return IsOwnClassName(name) || EqualsNoCase(name, "Ondavo.REV");
}

const char* const Rev = ".rev";
const char* const RevShellNew = ".rev\\ShellNew";

void BackupKey(char* key, size_t size, const char* extension) {
  FormatText(key, size, "Setup\\%s", extension);
}

// The machine-wide copy of a backup, under HKEY_LOCAL_MACHINE, which users
// cannot change.
void MachineBackupKey(char* key, size_t size, const char* extension) {
  FormatText(key, size, "Software\\Ondavo\\Setup\\%s", extension);
}

void VolumeName(char* name, size_t size, const char* prefix, int number) {
  char digits[8];
  FormatDecimal(digits, sizeof(digits), number, 2);
  FormatText(name, size, "%s%s", prefix, digits);
}

// An extension as other programs see it. A read that fails gives what a
// missing value gives, so a state is trusted only when two reads agree.
struct ExtensionState {
  bool Exists;  // the key holds anything besides the application's registration
  bool HasClass;  // it has a default value
  char Class[512];
  char Content[512];
  bool HasShellNew;  // its new-file key exists
  char FileName[1024];
  bool NullFile;
};

// Whether the extension's OpenWithProgids holds, at most, the application's
// value: the registration every set-up adds, taken over or not, which says
// nothing of what the extension was before.
bool OnlyOwnOpenWith(const char* extension, const char* openWithClass) {
  if (!openWithClass) return false;
  char path[64];
  FormatText(path, sizeof(path), "%s\\OpenWithProgids", extension);
  RegKeyReader openWith(Classes, path);
  uint32_t subKeys = 0, values = 0;
  if (!openWith.Counts(&subKeys, &values) || subKeys != 0) return false;
  return values == 0 || (values == 1 && openWith.ValuePresent(openWithClass));
}

// Whether the key holds anything besides that; one whose contents cannot be
// counted does.
bool HoldsMoreThanOwnOpenWith(RegKeyReader* key, const char* extension,
                              const char* openWithClass) {
  uint32_t subKeys = 0, values = 0;
  if (!key->Present()) return false;
  if (!key->Counts(&subKeys, &values) || values != 0 || subKeys > 1) return true;
  return subKeys == 1 && !OnlyOwnOpenWith(extension, openWithClass);
}

// openWithClass: the class whose OpenWithProgids value is the
// application's, or null.
void ReadExtension(const char* extension, const char* shellNew, const char* openWithClass,
                   ExtensionState* state) {
  RegKeyReader key(Classes, extension);
  state->Exists = HoldsMoreThanOwnOpenWith(&key, extension, openWithClass);
  state->HasClass = key.ValuePresent("");
  key.GetString("", state->Class, "", sizeof(state->Class));
  key.GetString("Content Type", state->Content, "", sizeof(state->Content));
  RegKeyReader templateKey(Classes, shellNew);
  state->HasShellNew = templateKey.Present();
  templateKey.GetString("FileName", state->FileName, "", sizeof(state->FileName));
  // Its presence is what counts, whatever it holds.
  state->NullFile = templateKey.ValuePresent("NullFile");
}

bool SameState(const ExtensionState& a, const ExtensionState& b) {
  return a.Exists == b.Exists && a.HasClass == b.HasClass && a.HasShellNew == b.HasShellNew &&
         a.NullFile == b.NullFile && !strcmp(a.Class, b.Class) && !strcmp(a.Content, b.Content) &&
         !strcmp(a.FileName, b.FileName);
}

// What an extension's backup gives back: from the machine-wide copy, or
// else from a per-user backup whose class passes the stricter check. Without
// either (Found clear) only the class is taken back, the rest stays. Never a
// class of the application's own or one it may not give back, nor a template
// on another computer.
struct Backup {
  bool Found;
  bool Existed;
  bool HadClass;     // false: there was no default value, and none is given back
  bool HadShellNew;  // false: there was no new-file key, and an empty one goes
  char Type[512];
  char Content[512];
  char ShellNew[1024];
};

// Reads the values common to both kinds of backup; true when the key holds one.
bool ReadBackupValues(RegKeyReader* key, Backup* backup) {
  if (!key->ValuePresent("Exist")) return false;
  backup->Existed = key->GetDword("Exist", 1) != 0;
  key->GetString("Type", backup->Type, "", sizeof(backup->Type));
  key->GetString("Content", backup->Content, "", sizeof(backup->Content));
  key->GetString("ShellNew", backup->ShellNew, "", sizeof(backup->ShellNew));
  return true;
}

void ReadBackup(const char* extension, OwnTest own, Backup* backup) {
  char path[64];
  MachineBackupKey(path, sizeof(path), extension);
  {
    RegKeyReader machine(SYS_HKEY_LOCAL_MACHINE, path);
    backup->Found = ReadBackupValues(&machine, backup);
    // A copy without them had both.
    backup->HadClass = machine.GetDword("NoClass", 0) == 0;
    backup->HadShellNew = machine.GetDword("NoShellNew", 0) == 0;
  }
  if (!backup->Found) {
    BackupKey(path, sizeof(path), extension);
    RegKeyReader user(SYS_HKEY_CURRENT_USER, path);
    backup->Found = ReadBackupValues(&user, backup) &&
                    (!backup->Type[0] || own(backup->Type) || UserBackupClassTrusted(backup->Type));
    backup->HadClass = backup->HadShellNew = true;
  }
  if (!backup->Found) {
    backup->Existed = true;
    backup->Type[0] = backup->Content[0] = backup->ShellNew[0] = 0;
  }
  if (own(backup->Type) || !RestorableClass(backup->Type)) backup->Type[0] = 0;
  if (!RestorableTemplate(backup->ShellNew)) backup->ShellNew[0] = 0;
}

bool SameBackup(const Backup& a, const Backup& b) {
  return a.Found == b.Found && a.Existed == b.Existed && a.HadClass == b.HadClass &&
         a.HadShellNew == b.HadShellNew && !strcmp(a.Type, b.Type) &&
         !strcmp(a.Content, b.Content) && !strcmp(a.ShellNew, b.ShellNew);
}

// Reads the backup twice: a read that fails would give another one.
bool ReadBackupTwice(const char* extension, OwnTest own, Backup* backup) {
  Backup again;
  ReadBackup(extension, own, backup);
  ReadBackup(extension, own, &again);
  return SameBackup(*backup, again);
}

// The machine-wide copy is written once: a complete one is never replaced
// while it is needed. Its "Exist" comes last, once SaveState has read the
// same state again, so that a copy cut short, or made from a read that
// failed, counts as none and is written again.
bool StoreMachineBackupStart(const char* path, const ExtensionState& state,
                             const char* shellNew) {
  RegKeyWriter backup(SYS_HKEY_LOCAL_MACHINE, path);
  bool stored = backup.SetString("Type", state.Class);
  stored = backup.SetString("Content", state.Content) && stored;
  stored = backup.SetString("ShellNew", shellNew) && stored;
  stored = backup.SetDword("NoClass", state.HasClass ? 0 : 1) && stored;
  return backup.SetDword("NoShellNew", state.HasShellNew ? 0 : 1) && stored;
}

// Once an extension is given back, or found another program's, its
// machine-wide copy has served: the next take-over saves the state anew.
void DropMachineBackup(const char* extension) {
  char path[64];
  MachineBackupKey(path, sizeof(path), extension);
  DeleteRegKey(SYS_HKEY_LOCAL_MACHINE, path);
}

// Saves what the extension points at before it is taken over, under the
// product key and machine-wide. True when it may be taken over: its state
// was seen the same twice and stored whole, or it turned out to be the
// application's already. *existed: whether its key held anything before.
bool SaveState(const char* extension, const char* shellNew, OwnTest own,
               const char* openWithClass, bool* existed) {
  ExtensionState before, after;
  ReadExtension(extension, shellNew, openWithClass, &before);
  *existed = before.Exists;
  if (own(before.Class)) return true;
  char path[64];
  BackupKey(path, sizeof(path), extension);
  const char* template_ = (!before.FileName[0] && before.NullFile) ? "*" : before.FileName;
  bool stored;
  {
    RegKeyWriter backup(SYS_HKEY_CURRENT_USER, path);
    stored = backup.SetDword("Exist", before.Exists ? 1 : 0);
    stored = backup.SetString("Type", before.Class) && stored;
    stored = backup.SetString("Content", before.Content) && stored;
    stored = backup.SetString("ShellNew", template_) && stored;
  }
  char machinePath[64];
  MachineBackupKey(machinePath, sizeof(machinePath), extension);
  bool held = RegValuePresent(SYS_HKEY_LOCAL_MACHINE, machinePath, "Exist");
  if (!held) stored = StoreMachineBackupStart(machinePath, before, template_) && stored;
  ReadExtension(extension, shellNew, openWithClass, &after);
  if (!stored || !SameState(before, after)) return false;
  return held || SetRegDword(SYS_HKEY_LOCAL_MACHINE, machinePath, "Exist", before.Exists ? 1 : 0);
}

// A template file is made once and then left as the user may have changed it,
// unless it is empty: a run cut short between making and filling it leaves it
// so. It is made new, never through a link planted at its name, and one
// found empty is filled only when it is a plain file that no other name
// shares, through the handle it was checked by.
void WriteTemplate(const char* path, const uint8_t* bytes, uint32_t count) {
  // Links came with Windows 2000; earlier systems know no such flag.
  uint32_t asItself = NtMajorVersion() >= 5 ? (uint32_t)SysFileFlagOpenReparsePoint : 0u;
  SysFile file = SysCreateFile(path, SysGenericWrite, 0, SysCreateNew, asItself);
  if (file == SYS_INVALID_FILE) {
    file = SysCreateFile(path, SysGenericRead | SysGenericWrite, SysFileShareRead, SysOpenExisting,
                         asItself);
    if (file == SYS_INVALID_FILE) return;
    SysFileInformation info;
    uint8_t byte;
    uint32_t read = 1;
    bool empty = SysGetFileInformationByHandle(file, &info) && info.Links == 1 &&
                 !(info.Attributes & (SysFileAttributeDirectory | SysFileAttributeReparsePoint)) &&
                 SysReadFile(file, &byte, 1, &read) && read == 0;
    if (!empty) {
      SysCloseHandle(file);
      return;
    }
  }
  uint32_t written;
  SysWriteFile(file, bytes, count, &written);
  SysCloseHandle(file);
}

void InstallTemplate(const NewFileTemplate& template_, const char* shellNew) {
  DeleteRegKey(Classes, shellNew);
  SysVersion version = {};
  SysGetVersion(&version);
  if (version.Major > 4 || version.Minor > 10) {
    char path[1024];
    if (!ExeSiblingPath(path, sizeof(path), template_.FileName)) return;
    WriteTemplate(path, template_.Bytes, template_.Size);
    SetRegString(Classes, shellNew, "FileName", path);
  } else {
    SetRegBinary(Classes, shellNew, "Data", template_.Bytes, template_.Size);
  }
}

// Without a backup, the template entry that names the application's own file
// still goes; any other stays.
void DropOwnTemplate(const ArchiveType& type, const char* shellNew) {
  char path[1024], named[1024];
  if (type.Template && ExeSiblingPath(path, sizeof(path), type.Template->FileName) &&
      GetRegString(Classes, shellNew, "FileName", named, "", sizeof(named)) &&
      EqualsNoCase(named, path))
    DeleteRegValue(Classes, shellNew, "FileName");
}

void TakeOver(const ArchiveType& type, const char* extension, const char* shellNew,
              const SetupOptions* options) {
  bool existed = true;
  // Without its backup stored, the extension stays with its owner.
  if (!IsOwnAssociation(extension) &&
      !SaveState(extension, shellNew, IsOwnClass, type.ClassName, &existed))
    return;
  // A key made for the class is recorded first, as the registration's own
  // keys are, so that the records do not depend on which came first.
  if (!existed && !RecordMadeKeys(Classes, extension)) return;
  if (!SetRegString(Classes, extension, "", type.ClassName)) {
    // Not taken over: a key made just now for the class goes again.
    if (!existed) DeleteRegKey(Classes, extension);
    return;
  }
  DeleteRegValue(Classes, extension, "Content Type");
  if (type.VolumePrefix) {
    int volumes = NtMajorVersion() ? 30 : 100;
    for (int i = 0; i < volumes; ++i) {
      char volume[16];
      VolumeName(volume, sizeof(volume), type.VolumePrefix, i);
      RegKeyWriter key(Classes, volume);
      key.SetString("", "Ondavo");
      key.DeleteValue("Content Type");
    }
  }
  if (options->ShellIntegration == 1 && type.Template) InstallTemplate(*type.Template, shellNew);
}

// Whether the extension's class reads as the backup gives it back.
bool ClassAsSaved(const ExtensionState& now, const Backup& saved) {
  if (!saved.HadClass) return !now.HasClass;
  return now.HasClass && !strcmp(now.Class, saved.Type);
}

// Whether the extension now reads as the backup says it was: all of it, or
// all but its class (the last thing given back).
bool RestoredAsSaved(const char* extension, const char* shellNew, const char* openWithClass,
                     const Backup& saved, bool withClass) {
  ExtensionState now;
  ReadExtension(extension, shellNew, openWithClass, &now);
  if (!saved.Found) return !withClass || ClassAsSaved(now, saved);
  // One that had no key is back once its new-file key is gone and it points
  // at nothing: what is left in it is another program's.
  if (!saved.Existed) return withClass ? !now.HasClass : !now.HasShellNew;
  bool nullFile = saved.ShellNew[0] == '*';
  return (!withClass || ClassAsSaved(now, saved)) && !strcmp(now.Content, saved.Content) &&
         !strcmp(now.FileName, nullFile ? "" : saved.ShellNew) && (!nullFile || now.NullFile);
}

// A key that holds nothing, where the backup says there was none, is what a
// set-up cut short between making the key and writing its class leaves.
void DropEmptyKey(const char* extension) {
  char key[64];
  BackupKey(key, sizeof(key), extension);
  if (RegKeyPresent(Classes, extension) && !RegKeyInUse(Classes, extension) &&
      GetRegDword(key, "Exist", 1) == 0)
    DeleteRegKey(Classes, extension);
}

// An extension read as another program's: true when a second read agrees,
// and its machine-wide backup has then served.
bool LeftToAnother(const char* extension, OwnTest own) {
  char now[80];
  GetRegString(Classes, extension, "", now, "", sizeof(now));
  if (own(now)) return false;
  DropMachineBackup(extension);
  return true;
}

// Gives the extension back when it still points at the application. True
// when its backup is no longer needed: it was given back, or it belongs to
// another program.
bool Restore(const ArchiveType& type, const char* extension, const char* shellNew) {
  if (!IsOwnAssociation(extension)) {
    // Passed over only when seen as another program's twice.
    if (!LeftToAnother(extension, IsOwnClass)) return false;
    DropEmptyKey(extension);
    return true;
  }
  Backup saved;
  if (!ReadBackupTwice(extension, IsOwnClass, &saved)) return false;
  // The class goes back last, and only once the rest is back: until then the
  // extension still reads as the application's, so that the backup stays
  // and a run cut short is finished by the next one.
  if (!saved.Found) {
    DropOwnTemplate(type, shellNew);
  } else if (saved.Existed) {
    if (saved.Content[0])
      SetRegString(Classes, extension, "Content Type", saved.Content);
    else
      DeleteRegValue(Classes, extension, "Content Type");
    DeleteRegValue(Classes, shellNew, "FileName");
    if (saved.ShellNew[0]) {
      if (saved.ShellNew[0] == '*')
        SetRegString(Classes, shellNew, "NullFile", "");
      else
        SetRegString(Classes, shellNew, "FileName", saved.ShellNew);
    }
    // A new-file key the take-over made goes once it holds nothing.
    if (!saved.HadShellNew && !RegKeyInUse(Classes, shellNew) && !RegKeyInUse(Classes, shellNew))
      DeleteRegKey(Classes, shellNew);
  } else {
    DeleteRegKey(Classes, shellNew);
  }
  if (type.VolumePrefix) {
    for (int i = 0; i < 100; ++i) {
      char volume[16];
      VolumeName(volume, sizeof(volume), type.VolumePrefix, i);
      if (saved.Existed && saved.Type[0]) {
        RegKeyWriter key(Classes, volume);
        key.SetString("", saved.Type);
        if (saved.Content[0]) key.SetString("Content Type", saved.Content);
      } else {
        DeleteRegKey(Classes, volume);
      }
    }
  }
  if (!RestoredAsSaved(extension, shellNew, type.ClassName, saved, false)) return false;
  if (!saved.Existed) {
    // The key the take-over made goes once the class and the registration's
    // value (which a set-up run writes again) are out of it; what another
    // program has put there since stays, and the key with it.
    UnregisterOpenWith(extension, type.ClassName);
    DeleteRegValue(Classes, extension, "");
    if (!RegKeyInUse(Classes, extension) && !RegKeyInUse(Classes, extension))
      DeleteRegKey(Classes, extension);
  } else if (saved.HadClass) {
    SetRegString(Classes, extension, "", saved.Type);
  } else {
    DeleteRegValue(Classes, extension, "");
  }
  if (!RestoredAsSaved(extension, shellNew, type.ClassName, saved, true)) return false;
  DropMachineBackup(extension);
  return true;
}

}  // namespace

bool ApplyAssociations(const SetupOptions* options) {
  EmptyOdaArchive[0] = 'O';
  EmptyZipArchive[0] = 0x50;
  bool backupsDone = true;
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    const ArchiveType& type = ArchiveTypes[row];
    const char* cursor = type.Extensions;
    char extension[32];
    while (NextExtension(&cursor, extension, sizeof(extension))) {
      char shellNew[64];
      FormatText(shellNew, sizeof(shellNew), "%s\\ShellNew", extension);
      if (options->Associate[row] == 1)
        TakeOver(type, extension, shellNew, options);
      else if (!Restore(type, extension, shellNew))
        backupsDone = false;
    }
  }
  return backupsDone;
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
  // ".rev" is taken over on every run, once its state is saved like an
  // archive extension's.
  char rev[80];
  GetRegString(Classes, Rev, "", rev, "", sizeof(rev));
  bool existed = true;
  if (IsOwnRevClass(rev) || SaveState(Rev, RevShellNew, IsOwnRevClass, nullptr, &existed)) {
    if (!SetRegString(Classes, Rev, "", "Ondavo.REV") && !existed) DeleteRegKey(Classes, Rev);
  }
  SetRegString(Classes, "Ondavo.REV", "", LoadText(StrRecoveryVolume));
  SetRegString(Classes, "Ondavo.REV\\shell\\open\\command", "", open);
  SetRegString(Classes, "Ondavo.REV\\DefaultIcon", "", icon1);
  SysShChangeNotify(SysShcneAssocChanged, SysShcnfIdList);
}

bool RestoreRev() {
  char now[80];
  GetRegString(Classes, Rev, "", now, "", sizeof(now));
  if (!IsOwnRevClass(now)) {
    if (!LeftToAnother(Rev, IsOwnRevClass)) return false;
    DropEmptyKey(Rev);
    return true;
  }
  Backup saved;
  if (!ReadBackupTwice(Rev, IsOwnRevClass, &saved)) return false;
  // Only its class was taken: the rest, another program's, stays.
  if (!saved.Found) {
    // An earlier version's, without a backup: the class goes, and the key
    // once it holds nothing else.
    DeleteRegValue(Classes, Rev, "");
    if (!RegKeyInUse(Classes, Rev) && !RegKeyInUse(Classes, Rev)) DeleteRegKey(Classes, Rev);
  } else if (!saved.Existed) {
    DeleteRegKey(Classes, Rev);
  } else if (saved.HadClass) {
    SetRegString(Classes, Rev, "", saved.Type);
  } else {
    DeleteRegValue(Classes, Rev, "");
  }
  ExtensionState after;
  ReadExtension(Rev, RevShellNew, nullptr, &after);
  if (saved.Found && saved.Existed ? !ClassAsSaved(after, saved) : after.HasClass) return false;
  DropMachineBackup(Rev);
  return true;
}
