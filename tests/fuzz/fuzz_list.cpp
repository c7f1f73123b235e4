// The list file is outside input: whatever its bytes, reading it must stay
// within its buffers, every entry must be the start of one of its lines
// (never a later piece of a long one), no entry may form a path that leaves
// the installation folder, and walking an item's folders for links, or
// holding them, must stay within the path: an item reached through held
// folders is one name inside the installation folder.
//
// Input: the first byte picks the code page (single or double byte) and the
// folder's length; the rest is the list file.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/HeldFolders.h"
#include "platform/Helpers.h"
#include "platform/memory/MemoryMachine.h"
#include "uninstall/ListFile.h"
#include "uninstall/PlainFolders.h"

namespace {

bool IsLead(uint8_t c) { return LeadByteTable.Flags[c] != 0; }

// Whether the path, resolved component by component as the system does,
// ever climbs above the point where it starts.
bool Climbs(const char* entry) {
  if (entry[0] == '\\' || entry[0] == '/') return true;
  int depth = 0;
  std::string component;
  for (const char* p = entry;; ++p) {
    uint8_t c = (uint8_t)*p;
    if (c == 0 || c == '\\' || c == '/') {
      if (component == "..") --depth;
      else if (!component.empty() && component != ".") ++depth;
      if (depth < 0) return true;
      component.clear();
      if (c == 0) return false;
      continue;
    }
    if (c == ':') return true;
    component += (char)c;
    // A lead byte joins only a byte that can trail it; any other byte, a
    // separator or a dot, may stand on its own for the system.
    if (IsLead(c) && (uint8_t)p[1] >= 0x40) component += *++p;
  }
}

// Whether a name found below a held folder is one name: not empty, no "."
// or "..", no separator, stepped over as the system steps over names.
bool IsOneName(const char* name) {
  if (!*name || !strcmp(name, ".") || !strcmp(name, "..")) return false;
  for (const char* p = name; *p; p = NextNameChar(p))
    if (IsPathSeparator((uint8_t)*p)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  mem::Reset();
  if (data[0] & 1) mem::SetCodePage(2, {0x81, 0x82, 0x88, 0x95, 0x9F, 0xE0, 0xEA});
  InitLeadByteTable(&LeadByteTable);
  static const size_t FolderLengths[] = {3, 24, 500, 1000, 1022, 1023};
  size_t folderLength = FolderLengths[(data[0] >> 1) % 6];
  std::string folder = "C:\\" + std::string(folderLength - 3, 'f');
  if (folder.size() > 3) folder[folder.size() - 1] = '\\';

  const std::string bytes((const char*)data + 1, size - 1);
  mem::AddFile("C:\\list.lst", bytes);
  SysStream list = SysStreamOpen("C:\\list.lst", "rb");
  std::vector<char> line(ListLineSize);
  std::vector<char> path(1024);
  PlainFolderMemory plain;
  plain.Path[0] = 0;
  mem::AddFolder(folder);
  SysFile root = HoldFolder(folder.c_str());
  if (root == SYS_INVALID_FILE) __builtin_trap();
  HeldPath* held = new HeldPath(root, folder.c_str());
  size_t lineStart = 0;  // where the next entry's line may start, at the earliest
  while (ReadListEntry(list, line.data())) {
    size_t length = strlen(line.data());
    if (length == 0 || length >= ListLineSize) __builtin_trap();
    while (bytes.compare(lineStart, length, line.data()) != 0) {
      size_t end = bytes.find('\n', lineStart);
      if (end == std::string::npos) __builtin_trap();  // no line starts with the entry
      lineStart = end + 1;
    }
    size_t end = bytes.find('\n', lineStart);
    lineStart = end == std::string::npos ? bytes.size() : end + 1;
    char last = line[length - 1];
    if (last == ' ' || last == '\t' || last == '\r' || last == '\n') __builtin_trap();
    // The entry alone on the heap, so that a read past its end is caught.
    std::vector<char> entry(line.data(), line.data() + length + 1);
    if (!FormItemPath(path.data(), path.size(), folder.c_str(), entry.data())) continue;
    if (Climbs(entry.data())) __builtin_trap();
    if (strlen(path.data()) != folder.size() + length) __builtin_trap();
    if (memcmp(path.data(), folder.data(), folder.size()) != 0) __builtin_trap();
    // What it remembers anew is a folder on this item's path.
    std::string before = plain.Path;
    ReachedThroughPlainFolders(path.data(), folder.size(), &plain);
    size_t kept = strlen(plain.Path);
    if (before != plain.Path &&
        (kept <= folder.size() || memcmp(plain.Path, path.data(), kept) != 0 ||
         !IsPathSeparator((uint8_t)path[kept])))
      __builtin_trap();
    // The folders on the way made, so that holding them goes deep.
    std::string parent = path.data();
    size_t cut = parent.find_last_of("\\/");
    if (cut != std::string::npos && cut > folder.size()) mem::AddFolder(parent.substr(0, cut));
    SysFile in;
    const char* name;
    if (held->Find(entry.data(), &in, &name) == HeldPath::Reached) {
      std::string item = held->ItemPath();
      size_t at = (size_t)(name - held->ItemPath());
      if (item.compare(0, folder.size(), folder) != 0 || at < folder.size() ||
          item.size() > path.size() || !IsOneName(name) || in == SYS_INVALID_FILE)
        __builtin_trap();
    }
  }
  delete held;
  SysCloseHandle(root);
  SysStreamClose(list);
  return 0;
}
