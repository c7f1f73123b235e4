#include "app/RunMode.h"

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "uninstall/Uninstall.h"

namespace {

struct Switch {
  const char* Text;  // compared over its whole length; whatever follows is ignored
  RunMode Mode;
};

// No switch begins with another, so one applies at most.
const Switch Switches[] = {
    {"/setup", RunSetup},
    {"/wait", RunWait},
    {"/warning", RunWarning},
    {"/uninstall", RunUninstallSwitch},
    {"/modify", RunModify},
};

}  // namespace

RunMode ChooseRunMode(const char* tail, bool* silent) {
  const char* first = nullptr;
  const char* last = nullptr;
  for (const char* p = tail; *p; ++p)
    if (*p == '/') {
      if (!first) first = p;
      last = p;
    }
  const char* chosen = last;
  if (last && EqualsNoCase(last, "/s")) {
    *silent = true;
    chosen = first;
  }
  if (!chosen) return RunRemoval;
  RunMode mode = RunNothing;
  for (const Switch& known : Switches)
    if (BeginsWithNoCase(chosen, known.Text)) mode = known.Mode;
  return mode;
}

uint32_t RunRemovalMode(bool withExitCode, bool quiet) {
  RemovalOutcome outcome = RunUninstall(quiet);
  if (outcome == RemovalScriptStarted || (!withExitCode && outcome == RemovalScriptNotStarted))
    SysExitProcess(0);
  if (!withExitCode) return 0;
  return outcome == RemovalNothingChanged ? 1 : 2;
}

bool EnterExeFolder() {
  char folder[1024];
  uint32_t n = SysGetModuleFileName(nullptr, folder, sizeof(folder));
  return n > 0 && n < sizeof(folder) - 1 && CutToFolder(folder) && SysSetCurrentDirectory(folder);
}

void ComposeWarning(char* message, size_t size, const char* exePath) {
  FormatText(message, size, "%s\n", LoadText(StrUninstallCompleted));
  char second[512];
  FormatText(second, sizeof(second), LoadText(StrDeleteManually), exePath);
  AppendText(message, size, second);
}
