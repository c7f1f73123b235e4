// Whether a listed item is reached through plain folders only: a junction or
// a symbolic link among the folders below the installation folder would lead
// the deletion outside it.
#pragma once

#include <stddef.h>

// The deepest folder last found plain, as a full path ("" for none), so that
// the folders that many entries share are asked about once. The caller
// decides how long the answer stays good.
struct PlainFolderMemory {
  char Path[1024];
};

// itemPath: the installation folder (its first folderLength bytes, with the
// trailing backslash) followed by a list entry. False when a folder between
// the two is a reparse point; the item itself may be anything, a link
// included. A folder that is missing, or no folder, leaves nothing to reach.
bool ReachedThroughPlainFolders(const char* itemPath, size_t folderLength,
                                PlainFolderMemory* memory);
