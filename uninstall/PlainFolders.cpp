#include "uninstall/PlainFolders.h"

#include <string.h>

#include "platform/Helpers.h"
#include "platform/System.h"

namespace {

// Whether the first length bytes of path name the remembered folder or one
// above it.
bool Remembered(const PlainFolderMemory& memory, const char* path, size_t length) {
  return strncmp(memory.Path, path, length) == 0 &&
         (memory.Path[length] == 0 || IsPathSeparator((uint8_t)memory.Path[length]));
}

}  // namespace

bool ReachedThroughPlainFolders(const char* itemPath, size_t folderLength,
                                PlainFolderMemory* memory) {
  char folder[sizeof(memory->Path)];
  size_t deepest = 0;
  for (const char* p = itemPath + folderLength; *p; p = NextNameChar(p)) {
    if (!IsPathSeparator((uint8_t)*p)) continue;
    size_t length = (size_t)(p - itemPath);
    if (length >= sizeof(folder)) return false;
    if (Remembered(*memory, itemPath, length)) continue;
    memcpy(folder, itemPath, length);
    folder[length] = 0;
    uint32_t attributes = SysGetFileAttributes(folder);
    if (attributes == SysInvalidFileAttributes || !(attributes & SysFileAttributeDirectory)) {
      // No such folder, so no such item: its deletion fails on its own.
      deepest = 0;
      break;
    }
    if (attributes & SysFileAttributeReparsePoint) return false;
    deepest = length;
  }
  if (deepest) {
    memcpy(memory->Path, itemPath, deepest);
    memory->Path[deepest] = 0;
  }
  return true;
}
