// Reading the installer's list of items to delete, and turning an entry into
// the path of an item inside the installation folder.
#pragma once

#include <stddef.h>

#include "platform/System.h"

enum { ListLineSize = 2048 };

// The next entry of the list into line (ListLineSize bytes): a line without
// its trailing carriage returns, line feeds, blanks and tabs. Empty entries
// are passed over, and so is an entry longer than ListLineSize - 1 bytes,
// with every piece of it. False at the end of the list.
bool ReadListEntry(SysStream list, char* line);

// Whether an entry stays inside the folder it is appended to: not rooted
// (a leading backslash or slash, which also covers UNC paths), no colon (a
// drive or a stream), and no ".." component.
bool IsContainedEntry(const char* entry);

// folder (with its trailing backslash) followed by entry, into path. False,
// and nothing to delete, when the entry could leave the folder or the path
// does not fit.
bool FormItemPath(char* path, size_t size, const char* folder, const char* entry);
