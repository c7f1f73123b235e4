// The entries that a deletion pass left to try, with their lines, so that the
// passes after it walk these few instead of reading the whole list again.
// Held in memory up to a bound; past it, or when memory cannot be had, the
// record is incomplete and the next pass reads the list as before.
#pragma once

#include <stddef.h>
#include <stdint.h>

class PendingEntries {
 public:
  PendingEntries() : Bytes(nullptr), Size(0), Used(0), Read(0), Given(0), Written(0), Whole(true) {}
  ~PendingEntries();

  // Empties the record, for a pass that reads the list from its start.
  void Clear();
  // Adds an entry by its place in the list and its line.
  void Add(uint32_t index, const char* line);
  // Whether every entry added since Clear is held.
  bool Complete() const { return Whole; }

  // A walk over the record, in the order the entries were added: Next gives
  // each one in turn (its line stays good until the next call of either),
  // Keep keeps the one last given for the next walk, and the walk's end, when
  // Next gives nothing, drops the others.
  bool Next(uint32_t* index, const char** line);
  void Keep();

 private:
  uint8_t* Bytes;  // records: the index, the line's length with its NUL, the line
  size_t Size;
  size_t Used;
  size_t Read;     // the walk: the next record to give
  size_t Given;    // the walk: the record last given
  size_t Written;  // the walk: where the next record kept goes
  bool Whole;

  PendingEntries(const PendingEntries&);
  PendingEntries& operator=(const PendingEntries&);
};
