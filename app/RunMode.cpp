#include "app/RunMode.h"

#include <string.h>

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/OwnPath.h"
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

// Modifiers: accepted anywhere on the line and taken out before the switches
// are read. Each ends at a blank, a tab, a slash or the end of the line.
const char* const Modifiers[] = {
    "/norestart",  // installers pass it; this program never restarts the machine
};

// Where the modifier at p ends, or null when none begins there.
const char* ModifierEnd(const char* p) {
  for (const char* modifier : Modifiers) {
    if (!BeginsWithNoCase(p, modifier)) continue;
    const char* end = p + strlen(modifier);
    if (!*end || *end == ' ' || *end == '\t' || *end == '/') return end;
  }
  return nullptr;
}

}  // namespace

bool SwitchText(const char* tail, char* out, size_t size) {
  if (size == 0) return false;
  size_t n = 0;
  bool blanksLeftOut = false;  // only the blanks that end the text may go
  // A slash, a blank and a tab are never the second byte of a character.
  for (const char* p = tail; *p; ++p) {
    if (*p == '/')
      if (const char* end = ModifierEnd(p)) {
        p = end - 1;
        continue;
      }
    bool blank = *p == ' ' || *p == '\t';
    if (n + 1 >= size || (blanksLeftOut && !blank)) {
      if (!blank) return false;
      blanksLeftOut = true;
      continue;
    }
    out[n++] = *p;
  }
  while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) --n;
  out[n] = 0;
  return true;
}

RunMode ChooseRunMode(const char* commandTail, bool* silent) {
  // Every command line fits: the system takes none longer.
  static char tail[32768];
  if (!SwitchText(commandTail, tail, sizeof(tail))) return RunNothing;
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

bool SetupMayRun(bool fromAnyFolder) {
  return ExePathIsExact() && (!fromAnyFolder || EnterExeFolder());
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
