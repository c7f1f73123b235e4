// The self-removal script: written to the temporary folder and started just
// before the process ends, it deletes the executable and the installation
// folder once the process has let go of them.
#include <string.h>

#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "uninstall/InterpreterText.h"
#include "uninstall/Uninstall.h"

namespace {

const char* const ScriptName = "Uninstall_Oda.Bat";
enum { PieceSize = 1024, TryCount = 5 };

// The script in the pieces it is written in.
struct ScriptText {
  char First[PieceSize];  // runs the executable with "/wait", so that this process has ended
  char Try[PieceSize];    // deletes the executable and the folder; written TryCount times
  char End[PieceSize];    // the label, the warning when the executable stays, the script itself
};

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

// The one place that decides the script's lines. A quiet run's script ends
// without the warning: nobody is there to read it. False when a value does
// not fit its piece.
bool ComposeScript(ScriptText* text, const char* exePath, const char* folder, const char* script,
                   bool nt, bool quiet) {
  char exe[2048], dir[2048], self[2048];
  if (!ScriptPath(exe, sizeof(exe), exePath) || !ScriptPath(dir, sizeof(dir), folder) ||
      !ScriptPath(self, sizeof(self), script))
    return false;
  bool ended = quiet ? FormatText(text->End, PieceSize, ":done\r\ndel \"%s\"", self)
                     : FormatText(text->End, PieceSize,
                                  ":done\r\nif exist \"%s\" \"%s\" /warning\r\ndel \"%s\"", exe,
                                  exe, self);
  return ended &&
         FormatText(text->First, PieceSize,
                    nt ? "\"%s\" /wait\r\n" : "start /wait \"%s\" /wait\r\n", exe) &&
         FormatText(text->Try, PieceSize,
                    "del \"%s\"\r\nrd \"%s\"\r\nif not exist \"%s\" goto done\r\n", exe, dir, exe);
}

bool WritePiece(SysFile file, const char* piece) {
  uint32_t length = (uint32_t)strlen(piece);
  uint32_t written = 0;
  return SysWriteFile(file, piece, length, &written) && written == length;
}

bool WriteScriptFile(const char* script, const ScriptText& text, bool nt) {
  // Whatever holds the name already (a file, a link, a hard link) goes first:
  // the script is a new file, never written through another name. On NT only
  // the administrators and the user may change it before it runs.
  SysDeleteFile(script);
  SysFile file = nt ? SysCreateOwnerOnlyFile(script, SysGenericWrite, SysCreateNew)
                    : SysCreateFile(script, SysGenericWrite, 0, SysCreateNew, 0);
  if (file == SYS_INVALID_FILE) return false;
  bool written = WritePiece(file, text.First);
  for (int i = 0; i < TryCount; ++i) written = written && WritePiece(file, text.Try);
  written = written && WritePiece(file, text.End);
  SysCloseHandle(file);
  // A script cut short could run a cut path; none is better.
  if (!written) SysDeleteFile(script);
  return written;
}

// The interpreter, without a window; it inherits this process's folder.
bool StartInterpreter(const char* commandLine, bool nt) {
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
  // It must not hold the folder it removes.
  SysSetCurrentDirectory("..");
  bool started = SysCreateProcess(commandLine, true, nt ? 0u : (uint32_t)SysDetachedProcess,
                                  nullptr, &startup, nullptr);
  if (!nt && nul != SYS_INVALID_FILE) SysCloseHandle(nul);
  return started;
}

}  // namespace

RemovalOutcome WriteRemovalScript(const char* exePath, bool quiet, const char* listFile) {
  bool nt = NtMajorVersion() != 0;

  // Everything is composed before the file is made: a value too long for its
  // buffer, or one that the interpreter would read as more than a name, gives
  // no script at all.
  char temp[1024];
  uint32_t n = SysGetTempPath(sizeof(temp), temp);
  if (n == 0 || n >= sizeof(temp)) return RemovalScriptNotWritten;
  char script[1024];
  if (!CopyText(script, sizeof(script), temp) || !AppendText(script, sizeof(script), ScriptName))
    return RemovalScriptNotWritten;
  char folder[1024];
  n = SysGetCurrentDirectory(sizeof(folder), folder);
  if (n == 0 || n >= sizeof(folder)) return RemovalScriptNotWritten;
  // The script's path also stands on the interpreter's command line, where
  // nothing can escape a variable.
  char exeText[1024], folderText[1024], scriptText[1024];
  if (!IsInterpreterSafe(script, true) ||
      !InterpreterPath(exeText, sizeof(exeText), exePath, false) ||
      !InterpreterPath(folderText, sizeof(folderText), folder, false) ||
      !InterpreterPath(scriptText, sizeof(scriptText), temp, true) ||
      !AppendText(scriptText, sizeof(scriptText), ScriptName))
    return RemovalScriptNotWritten;
  ScriptText text;
  if (!ComposeScript(&text, exeText, folderText, scriptText, nt, quiet))
    return RemovalScriptNotWritten;

  char commandLine[512];
  InterpreterCommand command = ComposeInterpreterCommand(commandLine, sizeof(commandLine), script, nt);
  if (command == InterpreterTooLong) return RemovalScriptNotWritten;

  if (!WriteScriptFile(script, text, nt)) return RemovalScriptNotWritten;
  if (command == InterpreterMissing) return RemovalScriptNotStarted;
  if (listFile) SysDeleteFile(listFile);
  return StartInterpreter(commandLine, nt) ? RemovalScriptStarted : RemovalScriptNotStarted;
}
