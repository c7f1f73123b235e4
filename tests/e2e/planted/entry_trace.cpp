// A library whose entry point leaves a trace: it appends its own path and the
// process's command line to C:\entry-ran.txt. Planted beside the program under
// the names of libraries it loads, it shows whether the program ran its code.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char line[1400];
  DWORD n = GetModuleFileNameA(instance, line, 1024);
  if (n >= 1024) n = 0;
  line[n++] = ' ';
  lstrcpynA(line + n, GetCommandLineA(), (int)(sizeof(line) - n - 2));
  lstrcatA(line, "\r\n");
  HANDLE trace = CreateFileA("C:\\entry-ran.txt", FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (trace != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(trace, line, (DWORD)lstrlenA(line), &written, nullptr);
    CloseHandle(trace);
  }
  return TRUE;
}
