// Help for every dialog: F1, the Help button, or a property page's Help
// notification opens the help file at the dialog's topic.
#pragma once

#include <stdint.h>

#include "platform/System.h"

// One message as the dialog procedure received it. helpTopic 0: the dialog
// has no help, and F1 and the Help button open nothing.
void DialogHelp(SysWindow window, unsigned message, uintptr_t wParam, intptr_t lParam,
                int helpTopic, bool propertyPage);
