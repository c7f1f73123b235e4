// The smallest graphical program that pauses as "/wait" does: the yardstick
// for that run's own cost.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(2000);
  return 0;
}
