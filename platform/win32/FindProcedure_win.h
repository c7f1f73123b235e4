// A function of a loaded library, looked up by name rather than imported.
#pragma once

#include <windows.h>

// As a pointer of the caller's type; null when the library lacks it.
template <typename Call>
Call FindProcedure(HMODULE module, const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
