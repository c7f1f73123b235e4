// Binds a function of a system library at its first call. The linker's
// delay-import tables (cmake/DelayImports.cmake) send each call here until
// its slot holds the function; the library is loaded on the first of them.
#include <windows.h>

#include "platform/Helpers.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The linker's record of one library; every field is an address relative to
// the image.
struct DelayedLibrary {
  DWORD Attributes;
  DWORD Name;       // the library's file name
  DWORD Module;     // where its handle is kept once loaded
  DWORD Slots;      // one slot per function, first holding the way here
  DWORD Functions;  // by the same index: the function's name or ordinal
  DWORD BoundSlots;
  DWORD UnloadSlots;
  DWORD TimeStamp;
};

// How the system's loader ends a program whose library or function is
// missing, had it been imported at start.
const UINT LibraryNotFound = 0xC0000135;
const UINT FunctionNotFound = 0xC0000139;

template <typename T>
T* InImage(DWORD address) {
  return (T*)((BYTE*)&__ImageBase + address);
}

}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(const DelayedLibrary* library, FARPROC* slot) {
  HMODULE* module = InImage<HMODULE>(library->Module);
  if (!*module) {
    // By its full path in the system folder, never one found beside the program.
    char path[MAX_PATH + 16];
    if (SystemFolderFile(path, sizeof(path), InImage<char>(library->Name)))
      *module = LoadLibraryA(path);
    if (!*module) ExitProcess(LibraryNotFound);
  }
  DWORD function = InImage<DWORD>(library->Functions)[slot - InImage<FARPROC>(library->Slots)];
  LPCSTR name = IMAGE_SNAP_BY_ORDINAL32(function)
                    ? (LPCSTR)(UINT_PTR)IMAGE_ORDINAL32(function)
                    : (LPCSTR)InImage<IMAGE_IMPORT_BY_NAME>(function)->Name;
  FARPROC address = GetProcAddress(*module, name);
  if (!address) ExitProcess(FunctionNotFound);
  *slot = address;
  return address;
}
