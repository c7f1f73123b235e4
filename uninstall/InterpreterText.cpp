#include "uninstall/InterpreterText.h"

#include <string.h>

#include "platform/System.h"
#include "platform/Text.h"

namespace {

enum { PathSize = 1024 };

// The OEM form of path into out when it converts back to path unchanged.
bool RoundTripsToOem(char* out, size_t size, const char* path, bool noVariables) {
  size_t length = strlen(path) + 1;
  char back[PathSize];
  if (length > size || length > sizeof(back)) return false;
  return SysCharToOemBuff(path, out, (uint32_t)length) &&
         SysOemToCharBuff(out, back, (uint32_t)length) && memcmp(back, path, length) == 0 &&
         IsInterpreterSafe(out, noVariables);
}

}  // namespace

bool IsInterpreterSafe(const char* text, bool noVariables) {
  for (const char* p = text; *p; ++p) {
    uint8_t c = (uint8_t)*p;
    if (c < 0x20 || c == '"' || (noVariables && (c == '%' || c == '!'))) return false;
  }
  return true;
}

bool InterpreterPath(char* out, size_t size, const char* path, bool noVariables) {
  if (!IsInterpreterSafe(path, noVariables)) return false;
  if (RoundTripsToOem(out, size, path, noVariables)) return true;
  // A short name holds only characters of the OEM code page.
  char shortPath[PathSize];
  uint32_t n = SysGetShortPathName(path, shortPath, sizeof(shortPath));
  return n > 0 && n < sizeof(shortPath) && IsInterpreterSafe(shortPath, noVariables) &&
         RoundTripsToOem(out, size, shortPath, noVariables);
}

InterpreterCommand ComposeInterpreterCommand(char* line, size_t size, const char* script,
                                             bool nt) {
  char interpreter[PathSize];
  interpreter[0] = 0;
  const char* format;
  uint32_t n;
  if (nt) {
    n = SysGetSystemDirectory(interpreter, sizeof(interpreter));
    format = "\"%s\\cmd.exe\" /d /v:off /c \"\"%s\"\"";
  } else {
    n = SysGetEnvironmentVariable("COMSPEC", interpreter, sizeof(interpreter));
    format = "%s /c \"%s\"";
  }
  // What a failed call leaves in the buffer is looked at only after the test.
  if (n >= sizeof(interpreter)) return InterpreterTooLong;
  if (n == 0 || !interpreter[0]) return InterpreterMissing;
  if (!nt && strchr(interpreter, ' ')) format = "\"%s\" /c \"%s\"";
  return FormatText(line, size, format, interpreter, script) ? InterpreterReady
                                                             : InterpreterTooLong;
}
