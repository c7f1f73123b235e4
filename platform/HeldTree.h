// A folder deleted with everything in it through held folders (NT family),
// where the shell's file operation would follow a junction or a symbolic
// link inside and delete what it leads to.
#pragma once

#include "platform/System.h"

// Deletes name, a folder inside the held folder parent, with its whole tree,
// when it is a plain folder; a link there is left alone. Below it every
// folder is held while its entries go through its handle; a link among them
// goes as itself and is never entered. A read-only item is cleared first,
// unless it is a link or a file that other names share; folders nested more
// than 64 deep are not entered. path: its full path, by which the entries of
// the held folders are listed. True when the folder went.
bool RemoveTreeAt(SysFile parent, const char* name, const char* path);
