// The self-removal script: written to the temporary folder and started just
// before the process ends, it deletes the executable and the installation
// folder once the process has let go of them.
#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "uninstall/Uninstall.h"

namespace {

const char* const ScriptName = "Uninstall_Oda.Bat";

// A path as the interpreter must read it from a script: every "%" doubled, so
// that no part of the path is taken for a variable.
bool ScriptPath(char* dst, size_t size, const char* path) {
  size_t n = 0;
  for (const char* p = path; *p; ++p) {
    size_t need = *p == '%' ? 2 : 1;
    if (n + need >= size) {
      dst[0] = 0;
      return false;
    }
    dst[n++] = *p;
    if (*p == '%') dst[n++] = '%';
  }
  dst[n] = 0;
  return true;
}

}  // namespace

void WriteRemovalScript(const char* exePath) {
  bool nt = NtMajorVersion() != 0;

  // Everything is composed before the file is made: a value too long for its
  // buffer gives no script at all rather than one with cut paths.
  char script[1024];
  uint32_t n = SysGetTempPath(sizeof(script), script);
  if (n == 0 || n >= sizeof(script) || !AppendText(script, sizeof(script), ScriptName)) return;
  char folder[1024];
  n = SysGetCurrentDirectory(sizeof(folder), folder);
  if (n == 0 || n >= sizeof(folder)) return;

  char exe[2048], dir[2048], self[2048];
  if (!ScriptPath(exe, sizeof(exe), exePath) || !ScriptPath(dir, sizeof(dir), folder) ||
      !ScriptPath(self, sizeof(self), script))
    return;
  char first[1024], tries[1024], last[1024];
  if (!FormatText(first, sizeof(first), nt ? "\"%s\" /wait\r\n" : "start /wait \"%s\" /wait\r\n",
                  exe) ||
      !FormatText(tries, sizeof(tries),
                  "del \"%s\"\r\nrd \"%s\"\r\nif not exist \"%s\" goto done\r\n", exe, dir, exe) ||
      !FormatText(last, sizeof(last), ":done\r\nif exist \"%s\" \"%s\" /warning\r\ndel \"%s\"",
                  exe, exe, self))
    return;

  char interpreter[1024];
  interpreter[0] = 0;
  n = SysGetEnvironmentVariable("COMSPEC", interpreter, sizeof(interpreter));
  if (n >= sizeof(interpreter)) return;  // unset leaves it empty; the start then fails
  char commandLine[512];
  if (!FormatText(commandLine, sizeof(commandLine), "%s /c \"%s\"", interpreter, script)) return;

  SysStream file = SysStreamOpen(script, "wb");
  if (!file) return;
  bool written = true;
  const char* pieces[] = {first, tries, tries, tries, tries, tries, last};
  for (const char* piece : pieces) {
    size_t length = 0;
    while (piece[length]) ++length;
    written = written && SysStreamWrite(piece, length, file) == length;
  }
  SysStreamClose(file);
  // A script cut short could run a cut path; none is better.
  if (!written) {
    SysDeleteFile(script);
    return;
  }

  SysStartup startup = {};
  SysFile nul = SYS_INVALID_FILE;
  if (nt) {
    startup.Flags = SysStartfUseShowWindow;
    startup.ShowWindow = SysSwHide;
  } else {
    startup.Flags = SysStartfUseStdHandles;
    nul = SysCreateFile("NUL", SysGenericWrite, SysFileShareRead, SysCreateAlways, 0);
    startup.StdHandle = nul;
  }
  // The interpreter inherits this folder; it must not hold the folder it removes.
  SysSetCurrentDirectory("..");
  SysCreateProcess(commandLine, true, nt ? 0u : (uint32_t)SysDetachedProcess, nullptr, &startup, nullptr);
  if (!nt && nul != SYS_INVALID_FILE) SysCloseHandle(nul);
  SysExitProcess(0);
}
