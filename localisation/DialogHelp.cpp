/*
 * Decides from one dialog message whether help was asked for and, when it was, opens the help file
 * at the dialog's topic.
 */
#include "localisation/DialogHelp.h"

#include "localisation/HelpFile.h"

namespace {

bool WantsHelp(unsigned message, uintptr_t wParam, intptr_t lParam, int helpTopic,
               bool propertyPage) {
  switch (message) {
    case SysWmCommand:
      // The Help button's command id is in wParam's low word; the high word holds the notification
      // code.
      return (wParam & 0xFFFF) == (uintptr_t)SysIdHelp && helpTopic != 0;
    case SysWmHelp:
      return helpTopic != 0;
    case SysWmNotify:
      return propertyPage && lParam &&
             ((const SysNotifyHeader*)lParam)->Code == (uint32_t)SysPsnHelp;
    default:
      return false;
  }
}

}  // namespace

void DialogHelp(SysWindow window, unsigned message, uintptr_t wParam, intptr_t lParam,
                int helpTopic, bool propertyPage) {
  if (WantsHelp(message, wParam, lParam, helpTopic, propertyPage))
    OpenHelpFile(window, SysHelpContext, (uintptr_t)helpTopic);
}
