/*
 * Gets a file's version data, takes the first language and code-page pair from its translation
 * list, and copies that block's ProductVersion string into the caller's buffer. The version data
 * is freed before returning, whatever the result.
 */
#include "platform/FileVersion.h"

#include <stdint.h>

#include "platform/System.h"
#include "platform/Text.h"

namespace {

// The string under the first translation's block, copied within both the
// length the platform reports and the buffer.
bool QueryFirstBlock(SysVersionInfo info, const char* name, char* buffer, size_t size) {
  const void* value = nullptr;
  uint32_t length = 0;
  // Each translation entry is two little-endian 16-bit values, so fewer than four bytes holds no
  // pair.
  if (!SysVerQueryValue(info, "\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return false;
  const uint8_t* pair = (const uint8_t*)value;
  char language[8], codePage[8], subBlock[96];
  // Each value becomes four hex digits: language 0x0409 with code page 0x0000 gives
  // \StringFileInfo\04090000\ProductVersion.
  if (!FormatHex(language, sizeof(language), (uint32_t)(pair[0] | pair[1] << 8), 4) ||
      !FormatHex(codePage, sizeof(codePage), (uint32_t)(pair[2] | pair[3] << 8), 4) ||
      !FormatText(subBlock, sizeof(subBlock), "\\StringFileInfo\\%s%s\\%s", language, codePage,
                  name) ||
      !SysVerQueryValue(info, subBlock, &value, &length))
    return false;
  const char* text = (const char*)value;
  size_t n = 0;
  // Copying stops at the reported length or at the first zero, so a value without a terminator is
  // never read past its length.
  while (n < length && text[n]) {
    if (n + 1 >= size) return false;  // a cut version would be a wrong one
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
  return n > 0;
}

}  // namespace

bool ReadProductVersion(const char* path, char* buffer, size_t size) {
  if (size == 0) return false;
  buffer[0] = 0;
  SysVersionInfo info = SysGetFileVersionInfo(path);
  if (!info) return false;
  bool found = QueryFirstBlock(info, "ProductVersion", buffer, size);
  SysFreeFileVersionInfo(info);
  // A copy that ran out of room may have left part of the string in the buffer.
  if (!found) buffer[0] = 0;
  return found;
}
