#include "platform/UserShell.h"

#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

// A quote would end the argument early, and a backslash before the closing
// quote would take that quote into the name.
bool PassesAsOneArgument(const char* target) {
  if (!*target) return false;
  const char* last = target;
  for (const char* p = target; *p; p = StepChar(p)) {
    if (*p == '"') return false;
    last = p;
  }
  return *last != '\\';
}

}  // namespace

bool OpenInUserShell(const char* target) {
  if (!PassesAsOneArgument(target)) return false;
  // Started elevated without a shell, explorer.exe would become the shell
  // itself, elevated; an elevated shell would open the name elevated.
  SysWindow shell = SysGetShellWindow();
  if (!shell || SysIsWindowProcessElevated(shell)) return false;
  char explorer[1024];
  uint32_t n = SysGetWindowsDirectory(explorer, sizeof(explorer) - 1);
  if (n == 0 || n >= sizeof(explorer) - 1) return false;
  AddSlash(explorer);
  char command[2100];
  return AppendText(explorer, sizeof(explorer), "explorer.exe") &&
         FormatText(command, sizeof(command), "\"%s\" \"%s\"", explorer, target) &&
         RunProgram(command, nullptr, 0);
}

void OpenForUser(const char* target) {
  if (SysIsElevated())
    OpenInUserShell(target);
  else
    SysShellExecute("open", target, nullptr, "", SysSwShowNormal);
}
