// Paths and the command line as the command interpreter reads them. The
// removal runs elevated, so no name may carry a command of its own into
// the script or the interpreter's command line.
#pragma once

#include <stddef.h>

// path (ANSI) as the script must hold it, in the OEM code page that the
// interpreter reads scripts in: converted when the conversion gives the same
// characters back, else the short path name converted. False when neither
// does, or when the path holds a double quote or a control byte (below 0x20),
// or with noVariables a "%" or "!" (a variable to the interpreter), before
// or after the conversion.
bool InterpreterPath(char* out, size_t size, const char* path, bool noVariables);

// Whether text holds none of the bytes above.
bool IsInterpreterSafe(const char* text, bool noVariables);

enum InterpreterCommand {
  InterpreterReady,    // line holds the command line
  InterpreterMissing,  // no interpreter to start
  InterpreterTooLong,  // the command line does not fit
};

// The command line that runs the script (its ANSI path) without a window.
// NT family: the system folder's cmd.exe, without AutoRun commands (/d),
// delayed expansion (/v:off) or quote stripping (the quoted path in quotes).
// 9x family: COMSPEC, quoted when it holds a blank; missing when unset.
InterpreterCommand ComposeInterpreterCommand(char* line, size_t size, const char* script, bool nt);
