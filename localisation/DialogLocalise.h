// The first step of every dialog procedure: translation and scaling on
// creation, right-to-left layout, and help on F1 or the Help button.
#pragma once

#include <stdint.h>

#include "platform/System.h"

void DialogPreprocess(SysWindow window, unsigned message, uintptr_t wParam, intptr_t lParam,
                      const char* dialogName, int helpTopic, bool propertyPage);
void LocaliseDialog(SysWindow window, const char* dialogName, bool propertyPage);
void ApplyRightToLeft(SysWindow window);
