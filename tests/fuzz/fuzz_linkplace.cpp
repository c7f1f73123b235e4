// A per-user special folder comes from the user's registry, which the
// user's unelevated programs can change: whatever path the lookup gives,
// finding its place stays within the buffers, leaves nothing open, and an
// elevated run takes it only as a folder below the user's profile reached
// through plain folders alone.
//
// Input: the path the lookup gives (at most its 259 bytes); a first byte 1
// reads it in a double-byte code page.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/Helpers.h"
#include "platform/memory/MemoryMachine.h"
#include "setup/LinkPlace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool doubleByte = size && data[0] == 1;
  std::string path((const char*)data + doubleByte, size - doubleByte);
  path = path.substr(0, path.find('\0')).substr(0, 259);
  mem::Reset();
  if (doubleByte) {
    std::vector<uint8_t> leads;
    for (int b = 0x81; b <= 0xfc; ++b)
      if (b <= 0x9f || b >= 0xe0) leads.push_back((uint8_t)b);
    mem::SetCodePage(2, leads);
    InitLeadByteTable(&LeadByteTable);
  }
  const char* const profile = "C:\\Users\\user";
  mem::AddFolder("C:\\Users\\user\\AppData\\Roaming\\Start Menu");
  mem::AddFolder("C:\\Users\\user2\\Desktop");
  mem::AddFolder("C:\\Admins\\Desktop");
  mem::AddJunction("C:\\Users\\user\\Linked", "C:\\Admins");
  mem::SetElevated(true);
  ResetNtMajorVersionCache();
  mem::SetSpecialFolder(SysCsidlDesktopDirectory, path.c_str());
  {
    LinkPlace place;
    if (place.Open(SysCsidlDesktopDirectory)) {
      const char* below = BelowFolder(place.FolderPath(), profile);
      if (!below) __builtin_trap();
      std::string walk = profile;
      for (const char* p = below; *p;) {
        const char* start = p;
        while (*p && !IsPathSeparator((uint8_t)*p)) p = NextNameChar(p);
        walk += "\\" + std::string(start, (size_t)(p - start));
        if (*p) ++p;
        uint32_t attributes = SysGetFileAttributes(walk.c_str());
        if (attributes == SysInvalidFileAttributes || !(attributes & SysFileAttributeDirectory) ||
            (attributes & SysFileAttributeReparsePoint))
          __builtin_trap();
      }
    }
  }
  if (mem::OpenFileCount()) __builtin_trap();
  return 0;
}
