#include "setup/RestoreChecks.h"

#include "platform/Helpers.h"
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

// Whether a command line's program is the opened file or the system's own:
// a placeholder or a variable ("%1", "%SystemRoot%\..."), a bare name that
// the search path finds, or a path in the Windows folder. A command that
// cannot be judged counts as one.
bool RunsThroughTheSystem(const char* command, const char* windows) {
  while (*command == ' ' || *command == '\t') ++command;
  if (!*command) return false;  // no command: nothing runs
  char program[1024];
  size_t n = 0;
  char end = *command == '"' ? '"' : ' ';
  if (end == '"') ++command;
  while (*command && *command != end && *command != '\t' && n + 1 < sizeof(program))
    program[n++] = *command++;
  program[n] = 0;
  if (program[0] == '%' || !program[0]) return true;
  bool path = false;
  for (const char* p = program; *p; ++p) path = path || IsSeparator(*p) || *p == ':';
  if (!path) return true;
  size_t length = 0;
  while (windows[length]) ++length;
  char head[1024];
  CopyText(head, length + 1 < sizeof(head) ? length + 1 : sizeof(head), program);
  return EqualsNoCase(head, windows) && IsSeparator(program[length]);
}

// The Windows folder: the system folder's parent.
bool WindowsFolder(char* folder, uint32_t size) {
  uint32_t n = SysGetSystemDirectory(folder, size);
  if (n == 0 || n >= size) return false;
  char* cut = nullptr;
  for (char* p = folder; *p; ++p)
    if (*p == '\\') cut = p;
  if (!cut || cut == folder) return false;
  *cut = 0;
  return true;
}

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

bool UserBackupClassTrusted(const char* className) {
  SysKey const machine = SYS_HKEY_LOCAL_MACHINE;
  char key[600], shell[620], windows[1024];
  if (!*className || !RestorableClass(className) || !WindowsFolder(windows, sizeof(windows)) ||
      !FormatText(key, sizeof(key), "Software\\Classes\\%s", className) ||
      !FormatText(shell, sizeof(shell), "%s\\shell", key) || !RegKeyPresent(machine, key))
    return false;
  // Every verb: the shell may take any of them as the default one. A class
  // without verbs runs nothing; one whose verbs cannot all be read is refused.
  SysKey verbs = OpenRegKey(machine, shell);
  if (!verbs) return !RegKeyPresent(machine, shell);
  uint32_t count = 0, values = 0, index = 0;
  bool trusted = SysRegQueryKeyCounts(verbs, &count, &values);
  for (; trusted && index < count; ++index) {
    char verb[256], path[900], command[1024];
    trusted = SysRegEnumKey(verbs, index, verb, sizeof(verb)) == SysEnumName &&
              FormatText(path, sizeof(path), "%s\\%s\\command", shell, verb);
    if (trusted && !GetRegString(machine, path, "", command, "", sizeof(command)))
      trusted = !RegValuePresent(machine, path, "");  // a verb without a command runs nothing
    trusted = trusted && !RunsThroughTheSystem(command, windows);
  }
  SysRegCloseKey(verbs);
  return trusted && index == count;
}

bool RestorableTemplate(const char* path) {
  if (path[0] == '*' || !path[0]) return true;  // no template, or the empty-file marker
  // A file name of the templates folder, or a path from a drive's root. A
  // leading separator is another computer or a device in any of its
  // spellings (\\server, \\?\UNC, \??\UNC, \\.\), or whatever drive is current.
  const char* rest = path;
  if (((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':') {
    if (!IsSeparator(path[2])) return false;
    rest = path + 3;
  } else if (IsSeparator(path[0])) {
    return false;
  }
  // A colon after the drive names a stream or a device.
  for (const char* p = rest; *p; ++p)
    if (*p == ':') return false;
  return true;
}
