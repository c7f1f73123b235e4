#include "platform/Registry.h"

#include "platform/Helpers.h"
#include "platform/Text.h"

namespace {

// From Windows 2000 on the classes root shows the user's own classes over the
// machine's, and writes there go to the user's key where one exists. A run
// with an administrator's rights takes nothing from the user's classes and
// writes the machine's: it works on the machine's key itself.
bool MachineClassesOnly() { return NtMajorVersion() >= 5 && RunsElevated(); }

// The root and path handed to the platform. A mapped path that does not fit
// its buffer names no key at all, rather than a shortened one.
bool MapPath(SysKey* root, const char* path, char* out, size_t size) {
  if (*root == SYS_HKEY_CLASSES_ROOT && *path && MachineClassesOnly()) {
    *root = SYS_HKEY_LOCAL_MACHINE;
    return FormatText(out, size, "Software\\Classes\\%s", path);
  }
  return ProductKeyPath(*root, path, out, size);
}

// One pass over the key named below parent and its subtree. Each key is
// opened and deleted as itself, so that a registry link in the tree goes as
// a link and what it leads to is never reached. Returns the keys deleted.
int DeletePass(SysKey parent, const char* name) {
  SysKey key = nullptr;
  if (!SysRegOpenKeyAsLink(parent, name, SysKeyRead, &key)) return 0;
  int deleted = 0;
  // Room for the longest name the platform allows; a longer one (a name of
  // double-byte characters can be) is passed over rather than ending the pass.
  char child[256];
  for (uint32_t index = 0;; ++index) {
    SysEnumResult found = SysRegEnumKey(key, index, child, sizeof(child));
    if (found == SysEnumEnd) break;
    if (found == SysEnumName) deleted += DeletePass(key, child);
  }
  SysRegCloseKey(key);
  if (SysRegDeleteKeyAsLink(parent, name)) ++deleted;
  return deleted;
}

}  // namespace

bool ProductKeyPath(SysKey root, const char* path, char* out, size_t size) {
  if (root != SYS_HKEY_CURRENT_USER) return CopyText(out, size, path);
  if (path[0] == '\\') return CopyText(out, size, path + 1);
  return FormatText(out, size, "Software\\Ondavo%s%s", *path ? "\\" : "", path);
}

SysKey CreateRegKey(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(&root, path, mapped, sizeof(mapped))) return nullptr;
  return SysRegCreateKey(root, mapped, &key) ? key : nullptr;
}

SysKey OpenRegKey(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(&root, path, mapped, sizeof(mapped))) return nullptr;
  return SysRegOpenKey(root, mapped, SysKeyQueryValue | SysKeyEnumerateSubKeys, &key) ? key
                                                                                       : nullptr;
}

namespace {

size_t Length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Whether an open key holds a value or a subkey; one whose contents cannot
// be counted does, as far as the caller knows.
bool HoldsAnything(SysKey key) {
  uint32_t subKeys = 0, values = 0;
  return !SysRegQueryKeyCounts(key, &subKeys, &values) || subKeys != 0 || values != 0;
}

}  // namespace

RegKeyReader::~RegKeyReader() {
  if (Key) SysRegCloseKey(Key);
}

bool RegKeyReader::GetString(const char* name, char* buffer, const char* defaultText,
                             uint32_t size) {
  bool read = false;
  if (Key) {
    uint32_t type = 0, got = size;
    read = SysRegQueryValue(Key, name, &type, buffer, &got);
    // A string stored without its terminator is terminated here, when it
    // fills the buffer to the last byte it does not fit.
    if (read && size) {
      if (got < size)
        buffer[got] = 0;
      else if (got == 0 || buffer[got - 1] != 0)
        read = false;
    }
  }
  if (!read) CopyText(buffer, size, defaultText);
  return read;
}

uint32_t RegKeyReader::GetDword(const char* name, uint32_t defaultValue) {
  if (!Key) return defaultValue;
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint32_t type = 0, size = 4;
  if (!SysRegQueryValue(Key, name, &type, bytes, &size)) return defaultValue;
  // A shorter value fills the low bytes; the others stay zero.
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
         (uint32_t)bytes[3] << 24;
}

bool RegKeyReader::ValuePresent(const char* name) {
  uint32_t type = 0, size = 0;
  return Key && SysRegQueryValue(Key, name, &type, nullptr, &size);  // asks for the size only
}

bool RegKeyReader::InUse() { return Key && HoldsAnything(Key); }

bool RegKeyReader::Counts(uint32_t* subKeys, uint32_t* values) {
  return Key && SysRegQueryKeyCounts(Key, subKeys, values);
}

RegKeyWriter::~RegKeyWriter() {
  if (Key) SysRegCloseKey(Key);
}

bool RegKeyWriter::SetString(const char* name, const char* text) {
  return Key && SysRegSetValue(Key, name, SysRegSz, text, (uint32_t)Length(text) + 1);
}

bool RegKeyWriter::SetDword(const char* name, uint32_t value) {
  uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16),
                      (uint8_t)(value >> 24)};
  return Key && SysRegSetValue(Key, name, SysRegDword, bytes, 4);
}

bool RegKeyWriter::SetBinary(const char* name, const void* bytes, uint32_t count) {
  return Key && SysRegSetValue(Key, name, SysRegBinary, bytes, count);
}

bool RegKeyWriter::SetEmpty(const char* name) {
  static const uint8_t none = 0;
  return Key && SysRegSetValue(Key, name, SysRegNone, &none, 0);
}

void RegKeyWriter::DeleteValue(const char* name) {
  if (Key) SysRegDeleteValue(Key, name);
}

bool SetRegString(SysKey root, const char* path, const char* name, const char* text) {
  return RegKeyWriter(root, path).SetString(name, text);
}

bool SetRegDword(SysKey root, const char* path, const char* name, uint32_t value) {
  return RegKeyWriter(root, path).SetDword(name, value);
}

bool SetRegBinary(SysKey root, const char* path, const char* name, const void* bytes,
                  uint32_t count) {
  return RegKeyWriter(root, path).SetBinary(name, bytes, count);
}

bool GetRegString(SysKey root, const char* path, const char* name, char* buffer,
                  const char* defaultText, uint32_t size) {
  return RegKeyReader(root, path).GetString(name, buffer, defaultText, size);
}

uint32_t GetRegDword(SysKey root, const char* path, const char* name, uint32_t defaultValue) {
  return RegKeyReader(root, path).GetDword(name, defaultValue);
}

bool RegValuePresent(SysKey root, const char* path, const char* name) {
  return RegKeyReader(root, path).ValuePresent(name);
}

void DeleteRegKey(SysKey root, const char* path) {
  char mapped[256];
  if (MapPath(&root, path, mapped, sizeof(mapped))) SysRegDeleteKey(root, mapped);
}

void DeleteRegValue(SysKey root, const char* path, const char* name) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(&root, path, mapped, sizeof(mapped))) return;
  if (!SysRegOpenKey(root, mapped, SysKeyWrite, &key)) return;
  SysRegDeleteValue(key, name);
  SysRegCloseKey(key);
}

bool RegKeyPresent(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(&root, path, mapped, sizeof(mapped))) return false;
  if (!SysRegOpenKey(root, mapped, SysKeyQueryValue, &key)) return false;
  SysRegCloseKey(key);
  return true;
}

bool RegKeyInUse(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(&root, path, mapped, sizeof(mapped))) return false;
  if (!SysRegOpenKey(root, mapped, SysKeyQueryValue, &key)) return false;
  bool inUse = HoldsAnything(key);
  SysRegCloseKey(key);
  return inUse;
}

void DeleteRegTree(SysKey root, const char* path) {
  char mapped[200];
  // The root itself is never deleted.
  if (!MapPath(&root, path, mapped, sizeof(mapped)) || !*mapped) return;
  // The 9x family deletes a whole tree in one call.
  if (NtMajorVersion() == 0 && SysRegDeleteKey(root, mapped)) return;
  // A child that moves down into an index already visited is passed over;
  // passes repeat until one deletes nothing.
  while (DeletePass(root, mapped) != 0) {
  }
}

bool SetRegString(const char* path, const char* name, const char* text) {
  return SetRegString(SYS_HKEY_CURRENT_USER, path, name, text);
}
bool SetRegDword(const char* path, const char* name, uint32_t value) {
  return SetRegDword(SYS_HKEY_CURRENT_USER, path, name, value);
}
bool GetRegString(const char* path, const char* name, char* buffer, const char* defaultText,
                  uint32_t size) {
  return GetRegString(SYS_HKEY_CURRENT_USER, path, name, buffer, defaultText, size);
}
uint32_t GetRegDword(const char* path, const char* name, uint32_t defaultValue) {
  return GetRegDword(SYS_HKEY_CURRENT_USER, path, name, defaultValue);
}
