// Paths, text and system helpers shared by every subsystem. Paths are
// zero-terminated ANSI byte strings; double-byte characters are stepped over
// with the lead-byte table.
#pragma once

#include <stdint.h>

// Entries 0-255: lead bytes of the ANSI code page. Entry 256: the code page
// has characters of more than one byte.
struct LeadBytes {
  uint8_t Flags[257];
};
extern LeadBytes LeadByteTable;

LeadBytes* InitLeadByteTable(LeadBytes* table);
const char* NextChar(const LeadBytes* table, const char* p);
// One character further in the ANSI code page, never past the terminator: a
// lead byte that is the last byte of the string counts as a character of its own.
const char* StepChar(const char* p);
// One character further in a name or path taken from outside: a lead byte
// takes the next byte with it only when that byte can be a trail byte (0x40
// and above in every double-byte code page), so that a stray lead byte hides
// no separator, colon or dot. Never past the terminator.
const char* NextNameChar(const char* p);
bool IsPathSeparator(uint8_t c);
bool IsDriveColon(uint8_t c);

char* NamePart(char* path);
const char* NamePart(const char* path);
char* LastChar(char* s);
const char* LastChar(const char* s);
void AddSlash(char* path);
char* TrimTrailingSpace(char* text);
// Whether a name taken from outside can stand as a file name inside a folder:
// not empty, not only dots and blanks, and without a separator, a colon, a
// wildcard, a quote, "<", ">", "|" or a control character.
bool IsPlainFileName(const char* name);
int CompareText(const char* a, const char* b);
bool RunProgram(const char* commandLine, const char* folder, uint32_t waitMs);
uint32_t NtMajorVersion();

// Whether the run has an administrator's rights, probed once (SysIsElevated).
bool RunsElevated();

// Forgets the cached platform and elevation probes, so that tests can change
// the family.
void ResetNtMajorVersionCache();

// The path of a file beside the executable: its own path with the file-name
// part replaced by name. False, with the buffer unusable, when it does not fit.
bool ExeSiblingPath(char* path, uint32_t size, const char* name);

// name in the current folder: the folder, a backslash unless it ends in one,
// then name. False, with the buffer unusable, when it does not fit.
bool CurrentFolderFile(char* path, uint32_t size, const char* name);

// name in the system folder (GetSystemDirectoryA), as CurrentFolderFile forms it.
bool SystemFolderFile(char* path, uint32_t size, const char* name);

// Cuts a full path to its folder at the last backslash byte: a drive root
// keeps its backslash, any other folder loses it. False when there is none.
bool CutToFolder(char* path);
