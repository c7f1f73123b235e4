// Holds files open as another program would: read access, shared for reading
// only, so that nobody can delete them meanwhile.
//
//   holdfile.exe SECONDS READY PATH...
//
// Opens every PATH, then writes READY ("held", or "failed" when a PATH could
// not be opened), keeps the files open for SECONDS and ends.
#include <windows.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  bool all = true;
  for (int i = 3; i < argc; ++i) {
    HANDLE file = CreateFileA(argv[i], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) all = false;  // left open on purpose otherwise
  }
  HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(ready, all ? "held" : "failed", all ? 4 : 6, &written, nullptr);
    CloseHandle(ready);
  }
  Sleep((DWORD)atoi(argv[1]) * 1000);
  return all ? 0 : 1;
}
