#include "setup/LinkPlace.h"

#include <string.h>

#include "platform/HeldFolders.h"
#include "platform/Helpers.h"
#include "platform/Text.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

}  // namespace

const char* BelowFolder(const char* path, const char* folder) {
  if (!*folder) return nullptr;
  while (*folder) {
    const char* nextFolder = NextNameChar(folder);
    const char* nextPath = NextNameChar(path);
    size_t length = (size_t)(nextFolder - folder);
    if ((size_t)(nextPath - path) != length ||
        (length == 1 ? LowerAscii(*folder) != LowerAscii(*path)
                     : memcmp(folder, path, length) != 0))
      return nullptr;
    folder = nextFolder;
    path = nextPath;
  }
  if (!*path) return path;
  return IsPathSeparator((uint8_t)*path) ? path + 1 : nullptr;
}

bool LinkPlace::Open(int csidl) {
  Close();
  char found[1024];
  if (!SysGetSpecialFolderPath(csidl, found)) return false;
  if (csidl == SysCsidlCommonPrograms || !RunsElevated()) return Hold(found, "");
  char profile[1024];
  if (!SysGetUserProfileDirectory(profile, sizeof(profile))) return false;
  const char* below = BelowFolder(found, profile);
  return below && Hold(profile, below);
}

void LinkPlace::Close() {
  while (Count) SysCloseHandle(Held[--Count]);
}

// Holds root as its path leads, then each folder of below inside the one
// before it, as itself: each must be a plain folder.
bool LinkPlace::Hold(const char* root, const char* below) {
  if (!CopyText(Path, sizeof(Path), root)) return false;
  SysFile folder = HoldFolder(Path);
  if (folder == SYS_INVALID_FILE) return false;
  Held[Count++] = folder;
  char name[sizeof(Path)];
  while (*below) {
    const char* start = below;
    while (*below && !IsPathSeparator((uint8_t)*below)) below = NextNameChar(below);
    size_t length = (size_t)(below - start);
    if (*below) ++below;
    memcpy(name, start, length);
    name[length] = 0;
    // A name the system would read otherwise than it stands ("..", a
    // stream) is no way into the profile.
    if (Count == MaxDepth || !IsPlainFileName(name) || !AppendText(Path, sizeof(Path), "\\") ||
        !AppendText(Path, sizeof(Path), name) ||
        HoldSubfolder(Held[Count - 1], name, Path, &folder) != FolderHeld) {
      Close();
      return false;
    }
    Held[Count++] = folder;
  }
  return true;
}
