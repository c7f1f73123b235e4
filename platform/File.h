// Reading an existing file through the system's handle-based calls, with
// 64-bit positions; and the process-wide error state that records exhausted
// memory.
#pragma once

#include <stdint.h>

#include "platform/System.h"

class File {
 public:
  File();
  virtual ~File();
  bool Open(const char* name, bool update, bool shareWrite);
  bool Close();
  int Read(void* buffer, int count);  // bytes read, 0 at the end, -1 on failure
  void Seek(int64_t offset, int origin);
  int64_t Tell();

  SysFile Handle;
  char Name[1024];

 private:
  File(const File&);
  File& operator=(const File&);
};

class ErrorState {
 public:
  ErrorState() : Code(0), Count(0) {}
  // Records code 8. The caller drops what it was building; nothing is raised.
  void OutOfMemory();

  int32_t Code;
  int32_t Count;
};
extern ErrorState Errors;
