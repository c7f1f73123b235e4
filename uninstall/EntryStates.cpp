#include "uninstall/EntryStates.h"

#include <string.h>

#include "platform/System.h"

EntryStates::~EntryStates() { SysMemFree(Bits); }

EntryState EntryStates::Get(uint32_t index) const {
  size_t byte = index / 4;
  if (byte >= Size) return EntryUnknown;
  return (EntryState)((Bits[byte] >> (index % 4 * 2)) & 3);
}

EntryState EntryStates::Set(uint32_t index, EntryState state) {
  size_t byte = index / 4;
  if (byte >= Size) {
    if (state == EntryUnknown) return state;
    // Doubling keeps the copies few. An entry takes two bytes of the list or
    // more, so the record stays within about a quarter of the list's size.
    size_t size = Size * 2 > byte + 1 ? Size * 2 : byte + 64;
    uint8_t* bits = (uint8_t*)SysMemRealloc(Bits, size);
    if (!bits) return EntryUnknown;
    memset(bits + Size, 0, size - Size);
    Bits = bits;
    Size = size;
  }
  int shift = index % 4 * 2;
  Bits[byte] = (uint8_t)((Bits[byte] & ~(3 << shift)) | (state << shift));
  return state;
}
