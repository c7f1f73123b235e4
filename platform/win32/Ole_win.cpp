#include "platform/win32/Ole_win.h"

#include <windows.h>
#include <ole2.h>

namespace {
bool Tried = false;
bool Started = false;
}  // namespace

void NeedOle() {
  if (Tried) return;
  Tried = true;
  // A failed start is not retried, as the program never looked at the result.
  Started = SUCCEEDED(OleInitialize(nullptr));
}

void EndOle() {
  if (Started) OleUninitialize();
  Started = false;
}
