// Folders held open against renaming, and the items below them reached
// through those handles alone (NT family; the 9x family opens no folders).
//
// A held folder is open for listing, shared for reading and writing but not
// for deletion: while it is held no process can rename it, delete it or put
// anything else in its place. It is checked by its handle to be a plain
// folder, no junction or symbolic link. An item below it is found by its
// name in the folder's handle, never again through a path that could lead
// elsewhere, and a link at that name is never followed: it goes as itself.
#pragma once

#include <stddef.h>

#include "platform/System.h"

// Holds the folder that a full path names, following links on the way: it
// is the folder the path names now. SYS_INVALID_FILE when that is no folder
// or cannot be held. Let go with SysCloseHandle.
SysFile HoldFolder(const char* path);

enum HoldOutcome {
  FolderHeld,
  FolderMissing,  // nothing there, or no folder: nothing below it to reach
  FolderIsLink,   // a junction or a symbolic link, not to be entered
  FolderBusy,     // not held now: it may be later
};
// Holds the folder name (one name) inside a held folder. path, when not
// null, is its full path, which is read as well: some systems (Wine) show
// a link to a folder by its name only, and open its target through it.
HoldOutcome HoldSubfolder(SysFile parent, const char* name, const char* path, SysFile* held);

// Items below a held folder, one name each: SysDeleteFileAt and
// SysRemoveDirectoryAt delete them, and this clears their attributes
// (SetFileAttributesA with 0), but not those of a link, nor of a file that
// other names share: through them the clear would change another file.
// False then, as when the item cannot be opened.
bool ClearAttributesAt(SysFile folder, const char* name);

// The folders from a held root folder down to an item, held one below the
// other and kept from one item to the next, so that the folders that items
// share are opened once.
class HeldPath {
 public:
  // root: held, and the caller's to let go; rootPath: its full path, with
  // its trailing backslash.
  HeldPath(SysFile root, const char* rootPath);
  ~HeldPath() { Release(0); }

  enum Outcome {
    Reached,
    NothingThere,  // a folder on the way is missing, or no folder
    PassedOver,    // a folder on the way is a link, or they nest too deep
    NotNow,        // a folder on the way cannot be held now
  };
  // Finds the item that relative names below the root, holding the folders
  // on the way: *folder is the held folder it lies in, *name its name there
  // (good until the next call). Names are read as the ...A calls read them:
  // "\" and "/" separate, empty names and "." are passed over, a folder's
  // name loses one trailing dot and the item's name its trailing dots and
  // blanks. Folders held for the item before and not on this way are let go
  // first, so that an item that was held as a folder can go.
  Outcome Find(const char* relative, SysFile* folder, const char** name);
  // The full path of the item last found, as the system reads it.
  const char* ItemPath() const { return Path; }
  // Lets go of the folders below the first keep.
  void Release(int keep);

 private:
  enum { MaxDepth = 64 };
  SysFile Root;
  size_t RootLength;
  int Depth;
  SysFile Held[MaxDepth];
  size_t Ends[MaxDepth];  // where each held folder's name ends in Path
  char Path[1024];

  HeldPath(const HeldPath&);
  HeldPath& operator=(const HeldPath&);
};
