/*
 * Path and text helpers step through ANSI strings one character at a time using LeadByteTable,
 * which InitLeadByteTable must fill before StepChar, NextNameChar, NamePart or AddSlash read it.
 * The platform and elevation probes are kept in file-level state until ResetNtMajorVersionCache
 * clears it. The folder-path builders check each query's returned length before adding a backslash
 * and a name.
 */
#include "platform/Helpers.h"

#include "platform/System.h"
#include "platform/Text.h"

// Entry 256 lets StepChar skip the lead-byte lookup on single-byte code pages.
LeadBytes* InitLeadByteTable(LeadBytes* table) {
  // A failed code-page query reads as a single-byte code page.
  table->Flags[256] = SysAnsiMaxCharSize() > 1 ? 1 : 0;
  for (int b = 0; b < 256; ++b) table->Flags[b] = SysIsDbcsLeadByte((uint8_t)b) ? 1 : 0;
  return table;
}

const char* NextChar(const LeadBytes* table, const char* p) {
  return table->Flags[(uint8_t)*p] ? p + 2 : p + 1;
}

bool IsPathSeparator(uint8_t c) { return c == '\\' || c == '/'; }
bool IsDriveColon(uint8_t c) { return c == ':'; }

const char* StepChar(const char* p) {
  if (!LeadByteTable.Flags[256]) return p + 1;
  const char* next = NextChar(&LeadByteTable, p);
  return (next == p + 2 && p[1] == 0) ? p + 1 : next;
}

// "C:\dir\f" gives "f", "C:f" gives "f", and "" gives itself; the colon counts only when the first
// byte is a character of its own.
const char* NamePart(const char* path) {
  const char* found = nullptr;
  for (const char* p = path; *p; p = StepChar(p))
    if (IsPathSeparator((uint8_t)*p)) found = p + 1;
  if (found) return found;
  if (!*path) return path;
  if (IsDriveColon((uint8_t)path[1]) && StepChar(path) == path + 1) return path + 2;
  return path;
}

char* NamePart(char* path) { return const_cast<char*>(NamePart((const char*)path)); }

const char* LastChar(const char* s) {
  const char* last = s;
  for (const char* p = s; *p; p = StepChar(p)) last = p;
  return last;
}

char* LastChar(char* s) { return const_cast<char*>(LastChar((const char*)s)); }

// Going by LastChar, a double-byte character whose trail byte is 0x5C is not taken for a closing
// backslash. The buffer needs room for one more byte.
void AddSlash(char* path) {
  char* last = LastChar(path);
  if (*last == 0 || *last == '\\') return;
  while (*last) ++last;
  last[0] = '\\';
  last[1] = 0;
}

char* TrimTrailingSpace(char* text) {
  char* end = text;
  while (*end) ++end;
  while (end > text) {
    char c = end[-1];
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') break;
    *--end = 0;
  }
  return text;
}

const char* NextNameChar(const char* p) {
  return LeadByteTable.Flags[(uint8_t)*p] && (uint8_t)p[1] >= 0x40 ? p + 2 : p + 1;
}

bool IsPlainFileName(const char* name) {
  bool onlyDotsAndBlanks = true;
  for (const char* p = name; *p; p = NextNameChar(p)) {
    uint8_t c = (uint8_t)*p;
    // A double-byte character may end in a backslash or "|".
    if (NextNameChar(p) == p + 2) {
      onlyDotsAndBlanks = false;
      continue;
    }
    if (c < 32) return false;
    for (const char* bad = "\\/:*?\"<>|"; *bad; ++bad)
      if (c == (uint8_t)*bad) return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  // A name left with only dots and blanks is refused, and so is an empty one, since the flag
  // starts true: "", "." and ". ." fail, while "a." passes.
  return !onlyDotsAndBlanks;
}

// CompareStringA returns 1, 2 or 3 for less, equal or greater, so this gives -1, 0 or 1; a failed
// call gives -2.
int CompareText(const char* a, const char* b) { return SysCompareString(a, b) - 2; }

// True means only that the process started. With waitMs zero nothing waits, and the handles are
// closed either way.
bool RunProgram(const char* commandLine, const char* folder, uint32_t waitMs) {
  SysStartup startup = {};
  SysProcess process = nullptr;
  if (!SysCreateProcess(commandLine, false, 0, folder, &startup, &process)) return false;
  if (waitMs) SysWaitForProcess(process, waitMs);
  SysCloseProcess(process);
  return true;
}

namespace {
// -1 marks a probe not yet made.
int32_t ProbedPlatform = -1;
uint32_t ProbedMajor = 0;
int32_t ProbedElevation = -1;
}  // namespace

uint32_t NtMajorVersion() {
  if (ProbedPlatform == -1) {
    SysVersion version = {};
    // A failed probe reads as the 9x family.
    if (!SysGetVersion(&version)) version.PlatformId = SysPlatformWin32Windows;
    ProbedPlatform = (int32_t)version.PlatformId;
    ProbedMajor = version.Major;
  }
  // 0 stands for the 9x family, so callers also test the result as a flag.
  return ProbedPlatform == (int32_t)SysPlatformWin32Nt ? ProbedMajor : 0;
}

void ResetNtMajorVersionCache() { ProbedPlatform = ProbedElevation = -1; }

bool RunsElevated() {
  if (ProbedElevation == -1) ProbedElevation = SysIsElevated() ? 1 : 0;
  return ProbedElevation == 1;
}

bool ExeSiblingPath(char* path, uint32_t size, const char* name) {
  uint32_t n = SysGetModuleFileName(nullptr, path, size);
  // A result that reaches size - 1 is taken as cut short: with size 260, an n of 259 or 260 fails.
  if (n == 0 || n >= size - 1) return false;
  char* part = NamePart(path);
  return CopyText(part, size - (uint32_t)(part - path), name);
}

namespace {

// n: what the folder query returned into path, with one byte kept spare.
bool FolderFile(char* path, uint32_t size, uint32_t n, const char* name) {
  // The query was given size - 1 bytes, so an n of size - 1 or more means the path did not fit.
  if (n == 0 || n >= size - 1) return false;
  AddSlash(path);
  return AppendText(path, size, name);
}

}  // namespace

bool CurrentFolderFile(char* path, uint32_t size, const char* name) {
  if (size < 2) return false;
  // AddSlash needs one spare byte.
  return FolderFile(path, size, SysGetCurrentDirectory(size - 1, path), name);
}

bool SystemFolderFile(char* path, uint32_t size, const char* name) {
  if (size < 2) return false;
  return FolderFile(path, size, SysGetSystemDirectory(path, size - 1), name);
}

bool CutToFolder(char* path) {
  char* slash = nullptr;
  for (char* p = path; *p; ++p)
    if (*p == '\\') slash = p;
  if (!slash) return false;
  // "C:\a" becomes "C:\", and "C:\a\b" becomes "C:\a".
  if (slash != path && slash[-1] == ':')
    slash[1] = 0;
  else
    slash[0] = 0;
  return true;
}
