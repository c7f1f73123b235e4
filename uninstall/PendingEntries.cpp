#include "uninstall/PendingEntries.h"

#include <string.h>

#include "platform/System.h"

namespace {

// Lines of a pending entry are short; a list that leaves more than this to
// try is read again instead.
const size_t Bound = 1 << 20;
const size_t Header = 6;  // four bytes of index, two of length

size_t LengthAt(const uint8_t* record) { return (size_t)record[4] | (size_t)record[5] << 8; }

}  // namespace

PendingEntries::~PendingEntries() { SysMemFree(Bytes); }

void PendingEntries::Clear() {
  Used = Read = Given = Written = 0;
  Whole = true;
}

void PendingEntries::Add(uint32_t index, const char* line) {
  if (!Whole) return;
  size_t length = strlen(line) + 1;
  size_t need = Used + Header + length;
  if (length > 0xFFFF || need > Bound) {
    Whole = false;
    return;
  }
  if (need > Size) {
    size_t size = Size * 2 > need ? Size * 2 : need + 256;
    if (size > Bound) size = Bound;
    uint8_t* bytes = (uint8_t*)SysMemRealloc(Bytes, size);
    if (!bytes) {
      Whole = false;
      return;
    }
    Bytes = bytes;
    Size = size;
  }
  uint8_t* record = Bytes + Used;
  memcpy(record, &index, 4);
  record[4] = (uint8_t)length;
  record[5] = (uint8_t)(length >> 8);
  memcpy(record + Header, line, length);
  Used = need;
}

bool PendingEntries::Next(uint32_t* index, const char** line) {
  if (Read >= Used) {
    // The walk is over: what was kept is the record now.
    Used = Written;
    Read = Given = Written = 0;
    return false;
  }
  Given = Read;
  const uint8_t* record = Bytes + Read;
  memcpy(index, record, 4);
  *line = (const char*)record + Header;
  Read += Header + LengthAt(record);
  return true;
}

void PendingEntries::Keep() {
  // Records kept move towards the start, over those dropped.
  size_t length = Header + LengthAt(Bytes + Given);
  memmove(Bytes + Written, Bytes + Given, length);
  Written += length;
}
