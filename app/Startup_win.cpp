// The process's entry point, in place of the C runtime's start-up code: it
// builds the global objects, runs WinMain, destroys the objects in reverse
// and ends the process. msvcrt.dll sets itself up when it is loaded, so the
// runtime's own start-up, with its threads, locale and exception support,
// is not needed; leaving it out keeps the executable small and its imports
// to calls that every Windows family has.
#include <windows.h>
#include <stdlib.h>

#include "app/CommandTail.h"

typedef void (*StaticFunction)(void);

// The linker's lists of static constructors and destructors: a first entry
// of -1, the functions, then a null.
extern "C" StaticFunction __CTOR_LIST__[];
extern "C" StaticFunction __DTOR_LIST__[];

namespace {

// The destructors of the global objects, registered as each is built.
const int ExitSlots = 32;
StaticFunction ExitFunctions[ExitSlots];
int ExitCount = 0;

void BuildGlobalObjects() {
  // From the last entry to the first, as the runtime does.
  int n = 0;
  while (__CTOR_LIST__[n + 1]) ++n;
  for (int i = n; i >= 1; --i) __CTOR_LIST__[i]();
}

void DestroyGlobalObjects() {
  while (ExitCount > 0) ExitFunctions[--ExitCount]();
  for (StaticFunction* p = __DTOR_LIST__ + 1; *p; ++p) (*p)();
}

}  // namespace

// The compiler registers each global object's destructor here. A full table
// leaves the object undestroyed, which the process's end makes good.
extern "C" int __cdecl atexit(StaticFunction function) {
  if (ExitCount == ExitSlots) return -1;
  ExitFunctions[ExitCount++] = function;
  return 0;
}

// File's virtual destructor refers to the deleting form. Nothing is made
// with new; these keep the C++ library's versions, and their unwind tables,
// out of the executable.
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }

extern "C" __attribute__((force_align_arg_pointer, noreturn)) void WinMainCRTStartup() {
  BuildGlobalObjects();
  int code = WinMain(GetModuleHandleA(nullptr), nullptr, (LPSTR)CommandTail(GetCommandLineA()),
                     SW_SHOWDEFAULT);
  DestroyGlobalObjects();
  ExitProcess((UINT)code);
}
