#include "setup/RestoreChecks.h"

#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

// Classes that run the file they open: an archive extension pointed at one
// of them would run archives as programs.
const char* const RunningClasses[] = {
    "exefile", "batfile", "cmdfile", "comfile", "piffile", "scrfile",
    "htafile", "VBSFile", "VBEFile", "JSFile",  "JSEFile", "WSFFile",
    "WSHFile", "regfile", "Msi.Package", "Microsoft.PowerShellScript.1",
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool RestorableClass(const char* className) {
  // Byte by byte: a double-byte character with a backslash as its second
  // byte is refused too, which costs nothing.
  for (const char* p = className; *p; ++p)
    if (*p == '\\') return false;
  for (const char* running : RunningClasses)
    if (EqualsNoCase(className, running)) return false;
  return RegKeyPresent(SYS_HKEY_CLASSES_ROOT, className);
}

// Two separators begin a network path, in either spelling.
bool RestorableTemplate(const char* path) {
  return !(IsSeparator(path[0]) && IsSeparator(path[1]));
}
