/*
 * Opens folders with list access and with sharing that leaves out delete, so a folder cannot be
 * deleted or renamed by others while its handle is held. HeldPath walks a relative path below a
 * held root, opening each folder on the way relative to the one held before it and stopping at any
 * reparse point. It keeps the handles the previous item shares with the new one.
 */
#include "platform/HeldFolders.h"

#include <string.h>

#include "platform/Helpers.h"
#include "platform/Text.h"

namespace {

// Listing is access to the folder's data, so the handle takes part in
// sharing: a handle with attribute access alone would hold nothing.
const uint32_t HoldAccess = SysFileListDirectory | SysFileReadAttributes;
const uint32_t HoldSharing = SysFileShareRead | SysFileShareWrite;
// Backup semantics lets a folder be opened at all; open-reparse-point opens a link itself, so its
// attributes show the link and not its target.
const uint32_t AsItself = SysFileFlagBackupSemantics | SysFileFlagOpenReparsePoint;

bool IsPlainFolder(const SysFileInformation& info) {
  return (info.Attributes & SysFileAttributeDirectory) &&
         !(info.Attributes & SysFileAttributeReparsePoint);
}

}  // namespace

SysFile HoldFolder(const char* path) {
  // Unlike subfolders, the root is opened through a link if it is one, and is only checked to be a
  // folder.
  SysFile folder = SysCreateFile(path, HoldAccess, HoldSharing, SysOpenExisting,
                                 SysFileFlagBackupSemantics);
  if (folder == SYS_INVALID_FILE) return folder;
  SysFileInformation info;
  if (SysGetFileInformationByHandle(folder, &info) &&
      (info.Attributes & SysFileAttributeDirectory))
    return folder;
  SysCloseHandle(folder);
  return SYS_INVALID_FILE;
}

HoldOutcome HoldSubfolder(SysFile parent, const char* name, const char* path, SysFile* held) {
  *held = SYS_INVALID_FILE;
  // The path check gives an early answer; the handle opened below decides, since the path may
  // change in between.
  if (path) {
    uint32_t attributes = SysGetFileAttributes(path);
    if (attributes == SysInvalidFileAttributes || !(attributes & SysFileAttributeDirectory))
      return FolderMissing;
    if (attributes & SysFileAttributeReparsePoint) return FolderIsLink;
  }
  // Opened relative to the held parent, so the name is resolved inside that folder.
  SysFile folder = SysCreateFileAt(parent, name, HoldAccess, HoldSharing, AsItself);
  if (folder == SYS_INVALID_FILE) return FolderBusy;
  SysFileInformation info;
  // Unreadable information counts as busy, a link as a link, and any other non-folder as missing.
  HoldOutcome outcome = !SysGetFileInformationByHandle(folder, &info) ? FolderBusy
                        : IsPlainFolder(info)                            ? FolderHeld
                        : (info.Attributes & SysFileAttributeReparsePoint) ? FolderIsLink
                                                                           : FolderMissing;
  if (outcome == FolderHeld)
    *held = folder;
  else
    SysCloseHandle(folder);
  return outcome;
}

bool ClearAttributesAt(SysFile folder, const char* name) {
  SysFile item = SysCreateFileAt(folder, name, SysFileReadAttributes | SysFileWriteAttributes,
                                 SysFileShareRead | SysFileShareWrite | SysFileShareDelete,
                                 AsItself);
  if (item == SYS_INVALID_FILE) return false;
  SysFileInformation info;
  bool cleared = SysGetFileInformationByHandle(item, &info) &&
                 !(info.Attributes & SysFileAttributeReparsePoint) &&
                 ((info.Attributes & SysFileAttributeDirectory) || info.Links == 1) &&
                 SysSetFileAttributesByHandle(item, 0);
  SysCloseHandle(item);
  return cleared;
}

HeldPath::HeldPath(SysFile root, const char* rootPath) : Root(root), Depth(0) {
  // A root path that does not fit leaves no room for any item.
  if (!CopyText(Path, sizeof(Path), rootPath)) Path[0] = 0;
  // RootLength 0 makes every Find answer NothingThere.
  RootLength = strlen(Path);
}

void HeldPath::Release(int keep) {
  while (Depth > keep) SysCloseHandle(Held[--Depth]);
}

HeldPath::Outcome HeldPath::Find(const char* relative, SysFile* folder, const char** name) {
  // The names on the way, as the system reads them, into next.
  char next[sizeof(Path)];
  // ends[i] is the offset just past the i-th name; count is checked before each write, so MaxDepth
  // + 1 slots are enough.
  size_t ends[MaxDepth + 1];
  int count = 0;
  if (!RootLength) return NothingThere;
  memcpy(next, Path, RootLength);
  size_t used = RootLength;
  for (const char* p = relative; *p;) {
    const char* start = p;
    while (*p && !IsPathSeparator((uint8_t)*p)) p = NextNameChar(p);
    size_t length = (size_t)(p - start);
    // A name is last when only separators and "." elements follow it.
    bool last = true;
    for (const char* rest = p; *rest; ++rest)
      if (!IsPathSeparator((uint8_t)*rest) && !(*rest == '.' && (!rest[1] || IsPathSeparator((uint8_t)rest[1]))))
        last = false;
    if (*p) ++p;
    // Empty and "." elements are skipped: "a\.\b" and "a\\b" both give a, then b.
    if (!length || (length == 1 && *start == '.')) continue;
    if (last) {
      while (length && (start[length - 1] == '.' || start[length - 1] == ' ')) --length;
      if (!length) return NothingThere;
    } else if (start[length - 1] == '.') {
      --length;
    }
    if (count > MaxDepth) return PassedOver;
    // One byte is kept for the terminator.
    if (used + (count ? 1 : 0) + length >= sizeof(next)) return NothingThere;
    if (count) next[used++] = '\\';
    memcpy(next + used, start, length);
    used += length;
    ends[count++] = used;
  }
  if (!count) return NothingThere;
  next[used] = 0;

  // The folders held for the last item that are on this item's way stay.
  int kept = 0;
  // A held folder stays only if its name ends at the same offset and every byte before that
  // matches; the item's own level is never held.
  while (kept < Depth && kept < count - 1 && Ends[kept] == ends[kept] &&
         memcmp(Path + RootLength, next + RootLength, ends[kept] - RootLength) == 0)
    ++kept;
  Release(kept);
  // Held and Ends past kept are stale until the loop below fills them.
  memcpy(Path, next, used + 1);

  char part[sizeof(Path)];
  for (int level = kept; level < count - 1; ++level) {
    size_t start = level ? ends[level - 1] + 1 : RootLength;
    size_t length = ends[level] - start;
    memcpy(part, Path + start, length);
    part[length] = 0;
    char separator = Path[ends[level]];
    // For a moment Path names only this folder, for the attribute check.
    Path[ends[level]] = 0;
    SysFile held;
    // The first folder opens relative to Root, each later one relative to the folder held before
    // it.
    HoldOutcome outcome = HoldSubfolder(level ? Held[level - 1] : Root, part, Path, &held);
    Path[ends[level]] = separator;
    if (outcome != FolderHeld)
      return outcome == FolderMissing ? NothingThere : outcome == FolderIsLink ? PassedOver : NotNow;
    Held[level] = held;
    Ends[level] = ends[level];
    Depth = level + 1;
  }
  *folder = Depth ? Held[Depth - 1] : Root;
  *name = Path + (count > 1 ? ends[count - 2] + 1 : RootLength);
  return Reached;
}
