// What the deletion passes learnt about each entry of the list, by the
// entry's place in the list, so that a later pass does no work that cannot
// change anything. Two bits an entry, in memory that grows with the list;
// an entry for which memory cannot be had stays unknown, and is then worked
// on in every pass as if nothing were remembered.
#pragma once

#include <stddef.h>
#include <stdint.h>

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
