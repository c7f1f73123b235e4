// The floor of a removal: one DeleteFileA per listed file and one
// RemoveDirectoryA per listed folder, nothing else.
//
//   nativedel.exe LIST
//
// LIST holds one item a line, "F path" for a file and "D path" for a folder,
// in the order to delete them (a folder after what it holds), with CR LF
// line ends. Ends with 0 when every call succeeded, 1 when any failed, 2
// when the list cannot be read.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE list = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (list == INVALID_HANDLE_VALUE) return 2;
  DWORD size = GetFileSize(list, nullptr), read = 0;
  char* text = (char*)HeapAlloc(GetProcessHeap(), 0, size + 1);
  if (!text || !ReadFile(list, text, size, &read, nullptr) || read != size) return 2;
  CloseHandle(list);
  text[size] = 0;
  int failed = 0;
  for (char* line = text; *line;) {
    char* end = line;
    while (*end && *end != '\r' && *end != '\n') ++end;
    char kind = line[0];
    bool more = *end != 0;
    *end = 0;
    if (end - line > 2) {
      BOOL done = kind == 'D' ? RemoveDirectoryA(line + 2) : DeleteFileA(line + 2);
      if (!done) ++failed;
    }
    line = more ? end + 1 : end;
    while (*line == '\r' || *line == '\n') ++line;
  }
  return failed ? 1 : 0;
}
