#include "setup/Shortcuts.h"

#include "localisation/ExtResource.h"
#include "platform/HeldFolders.h"
#include "platform/HeldTree.h"
#include "platform/Helpers.h"
#include "platform/Text.h"
#include "setup/LinkPlace.h"

namespace {

struct GroupLink {
  const char* Name;  // null: taken from the string table
  int NameId;
  const char* Target;
};

const GroupLink GroupLinks[] = {
    {"Ondavo", 0, "Ondavo.exe"},
    {nullptr, StrHelpLinkName, "Ondavo.hlp"},
    {nullptr, StrManualLinkName, "Oda.txt"},
};
const int GroupLinkCount = sizeof(GroupLinks) / sizeof(GroupLinks[0]);

// folder + "\" + name + suffix, in a 1024-byte buffer.
bool PlaceIn(char* out, const char* folder, const char* name, const char* suffix) {
  if (!CopyText(out, 1023, folder)) return false;  // AddSlash needs one spare byte
  AddSlash(out);
  return AppendText(out, 1024, name) && AppendText(out, 1024, suffix);
}

const char* const LinkFile = "Ondavo.lnk";

// A link in a held folder: whatever holds its file name already (a link, a
// second name of another file) goes as itself, and the link is made new, so
// that nothing is written through what was there.
void PutLinkAt(SysFile folder, const char* file, const char* target) {
  SysDeleteFileAt(folder, file);
  SysCreateShellLinkAt(folder, file, target, "Ondavo");
}

void UpdateLink(int csidl, bool wanted, const char* program) {
  if (wanted && !program[0]) return;
  if (NtMajorVersion()) {
    LinkPlace place;
    if (!place.Open(csidl)) return;
    if (wanted)
      PutLinkAt(place.Folder(), LinkFile, program);
    else
      SysDeleteFileAt(place.Folder(), LinkFile);
    return;
  }
  char folder[1024], link[1024];
  bool found = csidl == SysCsidlDesktopDirectory ? DesktopFolderPath(folder)
                                                 : SysGetSpecialFolderPath(csidl, folder);
  if (!found || !PlaceIn(link, folder, "Ondavo", ".lnk")) return;
  if (wanted)
    CreateShortcut(program, link, "Ondavo");
  else
    SysDeleteFile(link);
}

// A row's link name: its translation, or the executable's own English text
// when the translation is not a plain file name. A name with a separator, a
// colon or only dots and blanks would put the link outside the group, where
// the removal never looks. Null: the row gets no link.
const char* LinkName(const GroupLink& row, char* english, int size) {
  if (row.Name) return row.Name;
  const char* name = LoadText(row.NameId);
  if (IsPlainFileName(name)) return name;
  if (SysLoadString(ExeInstance, (unsigned)row.NameId, english, size) > 0 &&
      IsPlainFileName(english))
    return english;
  return nullptr;
}

// The NT family's group: made, filled and removed only as a plain folder in
// a held place, through its handle; its tree goes without following a link
// inside it, which the shell's file operation would delete the target of.
void UpdateGroupInPlace(int csidl, bool wanted, char* output, const char* const names[]) {
  LinkPlace programs;
  char group[1025];
  if (!programs.Open(csidl) || !PlaceIn(group, programs.FolderPath(), "Ondavo", "")) return;
  if (!wanted) {
    RemoveTreeAt(programs.Folder(), "Ondavo", group);
    return;
  }
  SysCreateDirectory(group);
  SysFile held;
  if (HoldSubfolder(programs.Folder(), "Ondavo", group, &held) != FolderHeld) return;
  if (output) CopyText(output, 1024, group);
  for (int row = 0; row < GroupLinkCount; ++row) {
    char file[1024], target[1024];
    if (names[row] && CopyText(file, sizeof(file), names[row]) &&
        AppendText(file, sizeof(file), ".lnk") &&
        ExeSiblingPath(target, sizeof(target), GroupLinks[row].Target))
      PutLinkAt(held, file, target);
  }
  SysCloseHandle(held);
}

void UpdateGroup(int csidl, bool wanted, char* output, const char* const names[]) {
  if (NtMajorVersion()) {
    UpdateGroupInPlace(csidl, wanted, output, names);
    return;
  }
  char programs[1024], group[1025];
  if (!SysGetSpecialFolderPath(csidl, programs) || !PlaceIn(group, programs, "Ondavo", "")) return;
  if (!wanted) {
    RemoveFolder(group);
    return;
  }
  if (output) CopyText(output, 1024, group);
  SysCreateDirectory(group);
  for (int row = 0; row < GroupLinkCount; ++row) {
    char link[1024], target[1024];
    if (names[row] && PlaceIn(link, group, names[row], ".lnk") &&
        ExeSiblingPath(target, sizeof(target), GroupLinks[row].Target))
      CreateShortcut(target, link, "Ondavo");
  }
}

}  // namespace

bool CreateShortcut(const char* target, const char* linkPath, const char* description) {
  return SysCreateShellLink(target, linkPath, description);
}

bool DesktopFolderPath(char* buffer) {
  return SysGetSpecialFolderPath(SysCsidlDesktopDirectory, buffer);
}

bool RemoveFolder(char* path) {
  if (SysGetFileAttributes(path) == SysInvalidFileAttributes) return false;
  char* end = path;
  while (*end) ++end;
  end[1] = 0;  // the shell's file operation takes a double-terminated list
  return SysShFileDelete(path, SysFofSilent | SysFofNoConfirmation) == 0;
}

void UpdateShortcuts(const SetupOptions* options, char* groupFolder) {
  char program[1024];
  if (!ExeSiblingPath(program, sizeof(program), "Ondavo.exe")) program[0] = 0;
  UpdateLink(SysCsidlDesktopDirectory, options->Desktop != 0, program);
  UpdateLink(SysCsidlStartMenu, options->StartMenu != 0, program);
  // The two names from the string table stay valid: nothing else asks for
  // texts until the group is done.
  const char* names[GroupLinkCount];
  char english[GroupLinkCount][256];
  for (int row = 0; row < GroupLinkCount; ++row)
    names[row] = LinkName(GroupLinks[row], english[row], sizeof(english[row]));
  UpdateGroup(SysCsidlPrograms, options->ProgramGroup != 0, groupFolder, names);
  if (NtMajorVersion()) UpdateGroup(SysCsidlCommonPrograms, options->ProgramGroup != 0, nullptr, names);
}
