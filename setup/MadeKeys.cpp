#include "setup/MadeKeys.h"

#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

const char* const MadeKeysPath = "Software\\Ondavo\\Made";  // under HKEY_LOCAL_MACHINE

// The first length bytes of path, and the record's name for that key:
// "HKCR\..." or "HKLM\...".
bool Prefix(SysKey root, const char* path, size_t length, char* key, char* name) {
  if (length >= 256) return false;
  for (size_t i = 0; i < length; ++i) key[i] = path[i];
  key[length] = 0;
  return FormatText(name, 300, "%s\\%s", root == SYS_HKEY_LOCAL_MACHINE ? "HKLM" : "HKCR", key);
}

// A read that fails gives "absent": a key is taken as absent, or as empty,
// only when two reads agree.
bool Absent(SysKey root, const char* key) {
  return !RegKeyPresent(root, key) && !RegKeyPresent(root, key);
}
bool Recorded(const char* name) {
  return RegValuePresent(SYS_HKEY_LOCAL_MACHINE, MadeKeysPath, name);
}
bool Empty(SysKey root, const char* key) {
  return !RegKeyInUse(root, key) && !RegKeyInUse(root, key);
}

}  // namespace

bool RecordMadeKeys(SysKey root, const char* path) {
  if (RegKeyPresent(root, path)) return true;
  char key[256], name[300];
  for (size_t end = 1;; ++end) {
    if (path[end] != '\\' && path[end]) continue;
    if (!Prefix(root, path, end, key, name)) return false;
    // A key below one recorded is covered by that record, so that the
    // records are the same whichever handler came first.
    if (Recorded(name) || Recorded(name)) return true;
    if (Absent(root, key)) return SetRegDword(SYS_HKEY_LOCAL_MACHINE, MadeKeysPath, name, 1);
    if (!path[end]) return true;
  }
}

void DeleteMadeKeys(SysKey root, const char* path) {
  char key[256], name[300];
  size_t top = 0, length = 0;
  {
    RegKeyReader made(SYS_HKEY_LOCAL_MACHINE, MadeKeysPath);
    for (size_t end = 1; !top; ++end) {
      if (path[end] != '\\' && path[end]) continue;
      if (!Prefix(root, path, end, key, name)) return;
      if (made.ValuePresent(name)) top = end;
      if (!path[end]) break;
    }
    while (path[length]) ++length;
  }
  if (!top) return;
  for (size_t end = length; end >= top; --end) {
    if (path[end] != '\\' && path[end]) continue;
    if (!Prefix(root, path, end, key, name) || !Empty(root, key)) return;
    DeleteRegKey(root, key);
  }
}
