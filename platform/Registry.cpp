#include "platform/Registry.h"

#include "platform/Helpers.h"
#include "platform/Text.h"

namespace {

// Keys deleted by the current pass of DeleteRegTree.
int DeletedKeys = 0;

// A mapped path that does not fit its buffer names no key at all, rather
// than a shortened one.
bool MapPath(SysKey root, const char* path, char* out, size_t size) {
  ProductKeyPath(root, path, out, size);
  char check[1024];
  ProductKeyPath(root, path, check, sizeof(check));
  for (size_t i = 0; i < size; ++i) {
    if (out[i] != check[i]) return false;
    if (!out[i]) return true;
  }
  return false;
}

void DeletePass(SysKey root, const char* path) {
  if (!*path) return;  // the root itself is never deleted
  SysKey key = nullptr;
  if (!SysRegOpenKey(root, path, SysKeyRead, &key)) return;
  // Room for the longest name the platform allows; a longer one (a name of
  // double-byte characters can be) is passed over rather than ending the pass.
  char name[256];
  for (uint32_t index = 0;; ++index) {
    SysEnumResult found = SysRegEnumKey(key, index, name, sizeof(name));
    if (found == SysEnumEnd) break;
    char child[512];
    if (found == SysEnumName && FormatText(child, sizeof(child), "%s\\%s", path, name))
      DeletePass(root, child);
  }
  SysRegCloseKey(key);
  if (SysRegDeleteKey(root, path)) ++DeletedKeys;
}

}  // namespace

void ProductKeyPath(SysKey root, const char* path, char* out, size_t size) {
  if (root != SYS_HKEY_CURRENT_USER)
    CopyText(out, size, path);
  else if (path[0] == '\\')
    CopyText(out, size, path + 1);
  else
    FormatText(out, size, "Software\\Ondavo%s%s", *path ? "\\" : "", path);
}

SysKey CreateRegKey(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(root, path, mapped, sizeof(mapped))) return nullptr;
  return SysRegCreateKey(root, mapped, &key) ? key : nullptr;
}

SysKey OpenRegKey(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(root, path, mapped, sizeof(mapped))) return nullptr;
  return SysRegOpenKey(root, mapped, SysKeyQueryValue | SysKeyEnumerateSubKeys, &key) ? key
                                                                                       : nullptr;
}

namespace {

bool SetValue(SysKey root, const char* path, const char* name, uint32_t type, const void* data,
              uint32_t size) {
  SysKey key = CreateRegKey(root, path);
  if (!key) return false;
  bool stored = SysRegSetValue(key, name, type, data, size);
  SysRegCloseKey(key);
  return stored;
}

size_t Length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

bool SetRegString(SysKey root, const char* path, const char* name, const char* text) {
  return SetValue(root, path, name, SysRegSz, text, (uint32_t)Length(text) + 1);
}

bool SetRegDword(SysKey root, const char* path, const char* name, uint32_t value) {
  uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16),
                      (uint8_t)(value >> 24)};
  return SetValue(root, path, name, SysRegDword, bytes, 4);
}

bool SetRegBinary(SysKey root, const char* path, const char* name, const void* bytes,
                  uint32_t count) {
  return SetValue(root, path, name, SysRegBinary, bytes, count);
}

bool GetRegString(SysKey root, const char* path, const char* name, char* buffer,
                  const char* defaultText, uint32_t size) {
  SysKey key = OpenRegKey(root, path);
  bool read = false;
  if (key) {
    uint32_t type = 0, got = size;
    read = SysRegQueryValue(key, name, &type, buffer, &got);
    SysRegCloseKey(key);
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

uint32_t GetRegDword(SysKey root, const char* path, const char* name, uint32_t defaultValue) {
  SysKey key = OpenRegKey(root, path);
  if (!key) return defaultValue;
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint32_t type = 0, size = 4;
  bool read = SysRegQueryValue(key, name, &type, bytes, &size);
  SysRegCloseKey(key);
  if (!read) return defaultValue;
  // A shorter value fills the low bytes; the others stay zero.
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
         (uint32_t)bytes[3] << 24;
}

bool RegValuePresent(SysKey root, const char* path, const char* name) {
  SysKey key = OpenRegKey(root, path);
  if (!key) return false;
  uint32_t type = 0, size = 0;
  bool present = SysRegQueryValue(key, name, &type, nullptr, &size);  // asks for the size only
  SysRegCloseKey(key);
  return present;
}

void DeleteRegKey(SysKey root, const char* path) {
  char mapped[256];
  if (MapPath(root, path, mapped, sizeof(mapped))) SysRegDeleteKey(root, mapped);
}

void DeleteRegValue(SysKey root, const char* path, const char* name) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(root, path, mapped, sizeof(mapped))) return;
  if (!SysRegOpenKey(root, mapped, SysKeyWrite, &key)) return;
  SysRegDeleteValue(key, name);
  SysRegCloseKey(key);
}

bool RegKeyPresent(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(root, path, mapped, sizeof(mapped))) return false;
  if (!SysRegOpenKey(root, mapped, SysKeyQueryValue, &key)) return false;
  SysRegCloseKey(key);
  return true;
}

bool RegKeyInUse(SysKey root, const char* path) {
  char mapped[256];
  SysKey key = nullptr;
  if (!MapPath(root, path, mapped, sizeof(mapped))) return false;
  if (!SysRegOpenKey(root, mapped, SysKeyQueryValue, &key)) return false;
  uint32_t subKeys = 0, values = 0;
  bool counted = SysRegQueryKeyCounts(key, &subKeys, &values);
  SysRegCloseKey(key);
  return !counted || subKeys != 0 || values != 0;
}

void DeleteRegTree(SysKey root, const char* path) {
  char mapped[200];
  if (!MapPath(root, path, mapped, sizeof(mapped))) return;
  // The 9x family deletes a whole tree in one call.
  if (NtMajorVersion() == 0 && *mapped && SysRegDeleteKey(root, mapped)) return;
  do {
    DeletedKeys = 0;
    DeletePass(root, mapped);
  } while (DeletedKeys != 0);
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
