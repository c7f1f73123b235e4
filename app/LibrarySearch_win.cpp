#include "app/LibrarySearch_win.h"

#include <windows.h>

#include "platform/win32/FindProcedure_win.h"

namespace {

const DWORD SearchSystemFolderOnly = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

typedef BOOL(WINAPI* SetDefaultDllDirectoriesCall)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryCall)(LPCSTR);

}  // namespace

// The 9x family has neither call, and NT releases before an update of their
// loader lack the first, so both are looked up rather than imported.
void RestrictLibrarySearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  SetDefaultDllDirectoriesCall systemOnly =
      FindProcedure<SetDefaultDllDirectoriesCall>(kernel, "SetDefaultDllDirectories");
  if (systemOnly && systemOnly(SearchSystemFolderOnly)) return;
  if (SetDllDirectoryCall setDirectory =
          FindProcedure<SetDllDirectoryCall>(kernel, "SetDllDirectoryA"))
    setDirectory("");
}
