/*
 * Adds up file sizes under a folder by listing it recursively. One path buffer is shared by every
 * level: each call extends it with a subfolder name and cuts it back to its own length afterwards.
 */
#include "platform/FolderSize.h"

#include <string.h>

#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

enum { PathSize = 1024 };

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// path (PathSize bytes) ends in a backslash; it is extended for each
// subfolder and given back as it came.
void AddFolderTree(char* path, uint64_t* bytes) {
  size_t length = strlen(path);
  SysFindData entry;
  SysFind find =
      AppendText(path, PathSize, "*") ? SysFindFirstFile(path, &entry) : SYS_INVALID_FIND;
  // The asterisk comes off whether or not it fitted, so path is back as it came in.
  path[length] = 0;
  if (find == SYS_INVALID_FIND) return;
  do {
    // Files add their size; the "." and ".." entries are skipped so the folder and its parent are
    // not listed again.
    if (!(entry.Attributes & SysFileAttributeDirectory)) {
      *bytes += entry.Size;
    } else if (!IsDotEntry(entry.Name) && !(entry.Attributes & SysFileAttributeReparsePoint)) {
      // A subfolder whose name does not fit is skipped, and path is cut back either way.
      if (AppendText(path, PathSize, entry.Name) && AppendText(path, PathSize, "\\"))
        AddFolderTree(path, bytes);
      path[length] = 0;
    }
  } while (SysFindNextFile(find, &entry));
  SysFindClose(find);
}

}  // namespace

uint64_t FolderTreeBytes(const char* folder) {
  char path[PathSize];
  uint64_t bytes = 0;
  // AddSlash needs a spare byte.
  if (!CopyText(path, PathSize - 1, folder)) return 0;
  AddSlash(path);
  AddFolderTree(path, &bytes);
  return bytes;
}

uint32_t FolderTreeKiB(const char* folder) {
  uint64_t bytes = FolderTreeBytes(folder);
  // Rounded up: 1025 bytes gives 2 KiB, 1 byte gives 1, 0 gives 0.
  uint64_t kib = bytes / 1024 + (bytes % 1024 != 0);
  return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)kib;
}
