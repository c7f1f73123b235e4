// Handles shared by the entry function and the dialog procedures.
#pragma once

#include <windows.h>

extern HICON AppIcon;
extern HFONT BoldFont;
