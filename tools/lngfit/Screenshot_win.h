// A window as it stands on the screen, saved as a 24-bit BMP file.
#pragma once

#include <windows.h>

bool SaveWindowPicture(HWND window, const char* path);
