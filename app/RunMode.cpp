#include "app/RunMode.h"

#include <string.h>

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "uninstall/Uninstall.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// The first n characters of text equal prefix, ignoring ASCII case.
bool StartsWith(const char* text, const char* prefix, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Lower(text[i]) != prefix[i]) return false;  // a shorter text stops at its terminator
  return true;
}

bool EqualsNoCase(const char* text, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i)
    if (Lower(text[i]) != word[i]) return false;
  return text[i] == 0;
}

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
    if (StartsWith(chosen, known.Text, strlen(known.Text))) mode = known.Mode;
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
