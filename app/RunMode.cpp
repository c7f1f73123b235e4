#include "app/RunMode.h"

#include "localisation/ExtResource.h"
#include "platform/Text.h"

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
  // Each test stands on its own; the prefixes differ early, so one applies at most.
  RunMode mode = RunNothing;
  if (StartsWith(chosen, "/setup", 6)) mode = RunSetup;
  if (StartsWith(chosen, "/wait", 5)) mode = RunWait;
  if (StartsWith(chosen, "/warning", 8)) mode = RunWarning;
  return mode;
}

void ComposeWarning(char* message, size_t size, const char* exePath) {
  FormatText(message, size, "%s\n", LoadText(StrUninstallCompleted));
  char second[512];
  FormatText(second, sizeof(second), LoadText(StrDeleteManually), exePath);
  AppendText(message, size, second);
}
