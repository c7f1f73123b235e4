// What the deletion passes learnt about each entry of the list, by the
// entry's place in the list, so that a later pass does no work that cannot
// change anything. Two bits an entry, in memory that grows with the list;
// an entry for which memory cannot be had stays unknown, and is then worked
// on in every pass as if nothing were remembered.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "uninstall/ItemOperations.h"

enum EntryState {
  EntryUnknown,  // tried as the first pass does
  EntryDone,     // removed, found absent, or never to be deleted: no more work
  EntryFolder,   // a plain folder, its attributes cleared, that was not empty
  EntryFile,     // a file, its attributes cleared, that could not be deleted
};

class EntryStates {
 public:
  EntryStates() : Bits(nullptr), Size(0) {}
  ~EntryStates();

  EntryState Get(uint32_t index) const;
  // Returns the state now recorded: memory that cannot be had leaves the
  // entry unknown.
  EntryState Set(uint32_t index, EntryState state);

 private:
  uint8_t* Bits;  // four entries a byte
  size_t Size;    // bytes

  EntryStates(const EntryStates&);
  EntryStates& operator=(const EntryStates&);
};

// One attempt at an entry's item in the state recorded for it: returns the
// state to record, and *removed tells whether the item went. In Win32 terms:
//
//   EntryFolder:  RemoveDirectoryA; done when it succeeds.
//   EntryFile:    DeleteFileA; done when it succeeds.
//   EntryUnknown: DeleteFileA, which takes most items at once: done. When
//   the item stays, GetFileAttributesA tells what it is:
//     - no attributes: SetFileAttributesA(0), then DeleteFileA. Done when
//       the clear fails too (nothing there) or the deletion succeeds.
//     - a link (a reparse point) to a folder: RemoveDirectoryA, which takes
//       the link alone; done when it succeeds. A link to a file stays
//       unknown: DeleteFileA would have taken it.
//     - a folder: SetFileAttributesA(0) unless the folder bit is its only
//       one, then RemoveDirectoryA. Done when removed, else EntryFolder
//       (not empty yet) once its attributes are clear.
//     - a file with attributes beyond archive and normal, which could stop
//       its deletion: SetFileAttributesA(0), DeleteFileA. Done when deleted,
//       else EntryFile once its attributes are clear.
//     - any other file (in use, say): SetFileAttributesA(0); EntryFile once
//       clear.
//   Whatever ends another way stays EntryUnknown, tried afresh next time.
EntryState AttemptEntry(EntryState known, const ItemOperations& calls, const Item& item,
                        bool* removed);
