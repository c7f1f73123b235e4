/*
 * Compares the executable's ANSI path with its wide path converted exactly to the ANSI code page.
 * The 9x family passes at once, and a path that fills either buffer fails.
 */
#include "platform/OwnPath.h"

#include <string.h>

#include "platform/Helpers.h"
#include "platform/System.h"

bool ExePathIsExact() {
  if (!NtMajorVersion()) return true;
  char ansi[1024], exact[1024];
  uint16_t wide[1024];
  uint32_t n = SysGetModuleFileName(nullptr, ansi, sizeof(ansi));
  uint32_t units = SysGetModuleFileNameW(nullptr, wide, 1024);
  // A path cut short names another file.
  if (n == 0 || n >= sizeof(ansi) - 1 || units == 0 || units >= 1023) return false;
  wide[units] = 0;
  return SysWideCharToMultiByteExact(wide, exact, sizeof(exact)) && strcmp(exact, ansi) == 0;
}
