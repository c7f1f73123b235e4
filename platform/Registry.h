// The registry layer: one call per value or key, per-user paths mapped onto
// the product key, failures turned into the caller's default.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/System.h"

// Under HKEY_CURRENT_USER a path is relative to Software\Ondavo, unless it
// begins with a backslash. out holds 256 bytes. False when the mapped path
// did not fit.
bool ProductKeyPath(SysKey root, const char* path, char* out, size_t size = 256);

// Writes report whether the value was stored; most callers need not care.
bool SetRegString(SysKey root, const char* path, const char* name, const char* text);
bool SetRegDword(SysKey root, const char* path, const char* name, uint32_t value);
bool SetRegBinary(SysKey root, const char* path, const char* name, const void* bytes,
                  uint32_t count);
bool GetRegString(SysKey root, const char* path, const char* name, char* buffer,
                  const char* defaultText, uint32_t size);
uint32_t GetRegDword(SysKey root, const char* path, const char* name, uint32_t defaultValue);
// The value exists, whatever its type and size.
bool RegValuePresent(SysKey root, const char* path, const char* name);
void DeleteRegKey(SysKey root, const char* path);
void DeleteRegTree(SysKey root, const char* path);
void DeleteRegValue(SysKey root, const char* path, const char* name);
bool RegKeyPresent(SysKey root, const char* path);
// The key exists and holds a value or a subkey. A key whose contents cannot
// be counted holds something, as far as the caller knows.
bool RegKeyInUse(SysKey root, const char* path);

// Per-user forms, under the product key.
bool SetRegString(const char* path, const char* name, const char* text);
bool SetRegDword(const char* path, const char* name, uint32_t value);
bool GetRegString(const char* path, const char* name, char* buffer, const char* defaultText,
                  uint32_t size);
uint32_t GetRegDword(const char* path, const char* name, uint32_t defaultValue);

// Steps shared by the operations; each yields no key on failure.
SysKey CreateRegKey(SysKey root, const char* path);
SysKey OpenRegKey(SysKey root, const char* path);

// One key opened once for several reads: each read gives what the call of
// the same name above gives, without opening the key again.
class RegKeyReader {
 public:
  RegKeyReader(SysKey root, const char* path) : Key(OpenRegKey(root, path)) {}
  ~RegKeyReader();
  bool GetString(const char* name, char* buffer, const char* defaultText, uint32_t size);
  uint32_t GetDword(const char* name, uint32_t defaultValue);
  bool ValuePresent(const char* name);
  bool InUse();  // as RegKeyInUse
  // How many subkeys and values it holds; false when they cannot be counted.
  bool Counts(uint32_t* subKeys, uint32_t* values);
  bool Present() const { return Key != nullptr; }  // as RegKeyPresent

 private:
  SysKey Key;  // null when it could not be opened
  RegKeyReader(const RegKeyReader&);
  RegKeyReader& operator=(const RegKeyReader&);
};

// One key created once for several writes, each as the call of the same name
// above.
class RegKeyWriter {
 public:
  RegKeyWriter(SysKey root, const char* path) : Key(CreateRegKey(root, path)) {}
  ~RegKeyWriter();
  bool SetString(const char* name, const char* text);
  bool SetDword(const char* name, uint32_t value);
  bool SetBinary(const char* name, const void* bytes, uint32_t count);
  // A value without type or data, as the system's lists of names hold them.
  bool SetEmpty(const char* name);
  void DeleteValue(const char* name);

 private:
  SysKey Key;  // null when it could not be created
  RegKeyWriter(const RegKeyWriter&);
  RegKeyWriter& operator=(const RegKeyWriter&);
};
