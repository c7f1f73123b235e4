#include "platform/HeldTree.h"

#include <string.h>

#include "platform/HeldFolders.h"
#include "platform/Text.h"

namespace {

const int MaxDepth = 64;
const size_t PathSize = 1024;

bool RemoveItemAt(SysFile folder, const char* name, uint32_t attributes, char* path, int depth);

// Deletes what the held folder holds. path: its full path, in a buffer of
// PathSize bytes that is as it was again on return.
void EmptyHeldFolder(SysFile folder, char* path, int depth) {
  size_t length = strlen(path);
  if (!AppendText(path, PathSize, "\\*")) {
    path[length] = 0;
    return;
  }
  SysFindData entry;
  SysFind find = SysFindFirstFile(path, &entry);
  path[length] = 0;
  if (find == SYS_INVALID_FIND) return;
  do {
    if (!strcmp(entry.Name, ".") || !strcmp(entry.Name, "..")) continue;
    path[length] = '\\';
    path[length + 1] = 0;
    // A name too long for the path stays, and so does the folder.
    if (AppendText(path, PathSize, entry.Name))
      RemoveItemAt(folder, entry.Name, entry.Attributes, path, depth);
    path[length] = 0;
  } while (SysFindNextFile(find, &entry));
  SysFindClose(find);
}

// One entry of a held folder, as the listing shows it; path is its full path.
bool RemoveItemAt(SysFile folder, const char* name, uint32_t attributes, char* path, int depth) {
  if (!(attributes & SysFileAttributeDirectory)) {
    // As the shell does: a read-only file goes too.
    if (attributes & SysFileAttributeReadOnly) ClearAttributesAt(folder, name);
    return SysDeleteFileAt(folder, name);
  }
  SysFile held;
  switch (HoldSubfolder(folder, name, path, &held)) {
    case FolderHeld:
      if (depth < MaxDepth) EmptyHeldFolder(held, path, depth + 1);
      // It lets go of its own hold before it is removed.
      SysCloseHandle(held);
      if (attributes & SysFileAttributeReadOnly) ClearAttributesAt(folder, name);
      return SysRemoveDirectoryAt(folder, name);
    case FolderIsLink:
      return depth > 0 && SysRemoveDirectoryAt(folder, name);
    default:
      return false;
  }
}

}  // namespace

bool RemoveTreeAt(SysFile parent, const char* name, const char* path) {
  char buffer[PathSize];
  if (!CopyText(buffer, sizeof(buffer), path)) return false;
  uint32_t attributes = SysGetFileAttributes(buffer);
  if (attributes == SysInvalidFileAttributes || !(attributes & SysFileAttributeDirectory))
    return false;
  return RemoveItemAt(parent, name, attributes, buffer, 0);
}
