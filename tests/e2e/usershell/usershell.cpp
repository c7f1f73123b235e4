// The signed-in user's side of an elevated run: a stand-in for the user's
// shell, and a way to run a program with the user's own, unelevated rights.
// Wine gives every process an elevated token, and hands out the unelevated
// one linked to it (TokenLinkedToken) as Windows does for an administrator.
//
//   usershell.exe shell [--as-is] SECONDS READY
//       Registers a hidden window of its own as the desktop's shell window
//       (SetShellWindow), in a process with the unelevated token, or with
//       --as-is in this process, with the starter's token (an elevated one
//       under Wine); then writes READY ("shell", or "failed") and keeps the
//       window for SECONDS.
//   usershell.exe run COMMAND LINE
//       Runs the command line with the unelevated token, waits for it and
//       ends with its exit code (255 when it could not be started).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The unelevated token linked to the process's own, as a primary token.
HANDLE UnelevatedToken() {
  HANDLE own = nullptr, primary = nullptr;
  TOKEN_LINKED_TOKEN linked = {};
  DWORD n = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return nullptr;
  if (GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &n)) {
    DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                     TokenPrimary, &primary);
    CloseHandle(linked.LinkedToken);
  }
  CloseHandle(own);
  return primary;
}

// Starts the command line with the unelevated token; its process, or null.
HANDLE StartUnelevated(const char* commandLine) {
  HANDLE token = UnelevatedToken();
  if (!token) return nullptr;
  char line[4096];
  lstrcpynA(line, commandLine, sizeof(line));
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessAsUserA(token, nullptr, line, nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(token);
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

void Report(const char* path, const char* text) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, (DWORD)strlen(text), &written, nullptr);
  CloseHandle(file);
}

int BeShell(int seconds, const char* ready) {
  typedef BOOL(WINAPI * SetShellWindowCall)(HWND);
  SetShellWindowCall setShell = (SetShellWindowCall)(void*)GetProcAddress(
      GetModuleHandleA("user32.dll"), "SetShellWindow");
  HWND window = CreateWindowExA(0, "STATIC", "stand-in shell", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, nullptr, nullptr);
  bool registered = setShell && window && setShell(window) && GetShellWindow() == window;
  Report(ready, registered ? "shell" : "failed");
  if (!registered) return 1;
  DWORD end = GetTickCount() + (DWORD)seconds * 1000;
  while ((LONG)(end - GetTickCount()) > 0) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(50);
  }
  return 0;
}

// What follows the first n words of the process's own command line.
const char* AfterWords(int n) {
  const char* p = GetCommandLineA();
  for (int i = 0; i < n; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p)
      if (*p == '"') quoted = !quoted;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && !strcmp(argv[1], "run")) {
    HANDLE process = StartUnelevated(AfterWords(2));
    if (!process) return 255;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(process, &code);
    return (int)code;
  }
  if (argc == 5 && !strcmp(argv[1], "shell") && !strcmp(argv[2], "--as-is"))
    return BeShell(atoi(argv[3]), argv[4]);
  if (argc == 4 && !strcmp(argv[1], "shell")) {
    // The unelevated one is a second process: a token is the process's for
    // its whole life.
    char self[MAX_PATH], line[1024];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    snprintf(line, sizeof(line), "\"%s\" shell --as-is %s \"%s\"", self, argv[2], argv[3]);
    HANDLE process = StartUnelevated(line);
    if (!process) return 1;
    CloseHandle(process);
    return 0;
  }
  fprintf(stderr, "usage: usershell shell [--as-is] SECONDS READY | usershell run COMMAND\n");
  return 2;
}
