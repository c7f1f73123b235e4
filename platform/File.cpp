/*
 * Wraps one system file handle for opening existing files, reading from them and moving a 64-bit
 * position, which the system call takes as a low 32-bit value plus a high half passed by pointer.
 * The error state keeps a code and a running count of memory exhaustion.
 */
#include "platform/File.h"

#include "platform/Text.h"

File::File() : Handle(SYS_INVALID_FILE) { Name[0] = 0; }

File::~File() {
  if (Handle != SYS_INVALID_FILE) Close();
}

bool File::Open(const char* name, bool update, bool shareWrite) {
  uint32_t access = SysGenericRead | (update ? (uint32_t)SysGenericWrite : 0u);
  uint32_t share = SysFileShareRead | (shareWrite ? (uint32_t)SysFileShareWrite : 0u);
  SysFile handle = SysCreateFile(name, access, share, SysOpenExisting, SysFileFlagSequentialScan);
  if (handle == SYS_INVALID_FILE) return false;
  // The old handle is closed only after the new open succeeds, so a failed Open leaves the earlier
  // file in place.
  if (Handle != SYS_INVALID_FILE) Close();  // reopening replaces the earlier file
  Handle = handle;
  CopyText(Name, sizeof(Name), name);
  return true;
}

bool File::Close() {
  if (Handle == SYS_INVALID_FILE) return true;
  bool closed = SysCloseHandle(Handle);
  Handle = SYS_INVALID_FILE;
  return closed;
}

int File::Read(void* buffer, int count) {
  uint32_t read = 0;
  if (SysReadFile(Handle, buffer, (uint32_t)count, &read)) return (int)read;
  // Only a failed read gets here; the 20000-byte retry fills just the start of buffer, so the
  // caller may get fewer bytes than it asked for.
  uint32_t type = SysGetFileType(Handle);
  // Consoles and pipes refuse large reads; one smaller read is worth a try.
  if ((type == SysFileTypeChar || type == SysFileTypePipe) && count > 20000) {
    if (SysReadFile(Handle, buffer, 20000, &read)) return (int)read;
  }
  return -1;
}

void File::Seek(int64_t offset, int origin) {
  if (Handle == SYS_INVALID_FILE) return;
  // For offset 0x100000010, high is 1 and the low value is 0x10.
  int32_t high = (int32_t)(offset >> 32);
  bool failed = false;
  SysSetFilePointer(Handle, (int32_t)(uint32_t)offset, &high, (uint32_t)origin, &failed);
}

int64_t File::Tell() {
  int32_t high = 0;
  bool failed = false;
  // A zero move from origin 1 (the current position) reports where the pointer stands; both halves
  // are rejoined unsigned so a low half above 0x7FFFFFFF does not sign-extend.
  uint32_t low = SysSetFilePointer(Handle, 0, &high, 1, &failed);
  return (int64_t)(((uint64_t)(uint32_t)high << 32) + low);
}

void ErrorState::OutOfMemory() {
  // Code stays 8 while Count rises with each call.
  Code = 8;
  ++Count;
}
