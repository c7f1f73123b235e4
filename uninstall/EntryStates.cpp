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

namespace {

// A file's attributes that cannot stop its deletion on any system: archive
// and normal.
const uint32_t PlainFileAttributes = 0x20 | 0x80;

EntryState FirstAttempt(const ItemOperations& calls, const Item& item, bool* removed) {
  *removed = calls.DeleteFile(item);
  if (*removed) return EntryDone;
  uint32_t attributes = calls.GetAttributes(item);
  if (attributes == SysInvalidFileAttributes) {
    // Missing, or not to be read: only an item that no call reaches counts
    // as absent.
    if (!calls.ClearAttributes(item)) return EntryDone;
    *removed = calls.DeleteFile(item);
    return *removed ? EntryDone : EntryUnknown;
  }
  if (attributes & SysFileAttributeReparsePoint) {
    if (!(attributes & SysFileAttributeDirectory)) return EntryUnknown;
    *removed = calls.RemoveDirectory(item);
    return *removed ? EntryDone : EntryUnknown;
  }
  if (attributes & SysFileAttributeDirectory) {
    bool cleared = attributes == SysFileAttributeDirectory || calls.ClearAttributes(item);
    *removed = calls.RemoveDirectory(item);
    return *removed ? EntryDone : cleared ? EntryFolder : EntryUnknown;
  }
  if (attributes & ~PlainFileAttributes) {
    bool cleared = calls.ClearAttributes(item);
    *removed = calls.DeleteFile(item);
    return *removed ? EntryDone : cleared ? EntryFile : EntryUnknown;
  }
  return calls.ClearAttributes(item) ? EntryFile : EntryUnknown;
}

}  // namespace

EntryState AttemptEntry(EntryState known, const ItemOperations& calls, const Item& item,
                        bool* removed) {
  *removed = false;
  switch (known) {
    case EntryFolder:
      return (*removed = calls.RemoveDirectory(item)) ? EntryDone : EntryFolder;
    case EntryFile:
      return (*removed = calls.DeleteFile(item)) ? EntryDone : EntryFile;
    case EntryDone:
      return EntryDone;
    default:
      return FirstAttempt(calls, item, removed);
  }
}
