#include "uninstall/ListFile.h"

#include "platform/Helpers.h"
#include "platform/Text.h"

namespace {

// The next piece of a line, as the byte stream reads it. *open: the piece
// filled the buffer before the line's end, so the line goes on.
bool ReadPiece(SysStream list, char* piece, bool* open) {
  piece[ListLineSize - 1] = 1;  // written only when the piece fills the buffer
  if (!SysStreamGets(piece, ListLineSize, list)) return false;
  *open = piece[ListLineSize - 1] == 0 && piece[ListLineSize - 2] != '\n';
  return true;
}

bool IsBlankText(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  return true;
}

}  // namespace

bool ReadListEntry(SysStream list, char* line) {
  bool open = false;
  while (ReadPiece(list, line, &open)) {
    // Beyond its first piece a line may hold only its end. Otherwise the whole
    // line is passed over: taken piece by piece, its tail would name an item
    // that the list never names.
    bool overLong = false;
    char rest[ListLineSize];
    while (open && ReadPiece(list, rest, &open))
      if (!IsBlankText(rest)) overLong = true;
    if (!overLong && *TrimTrailingSpace(line)) return true;
  }
  line[0] = 0;
  return false;
}

namespace {

// The system drops trailing dots and blanks from a path component, so ".. "
// and "..." climb like ".."; no legitimate name is only dots and blanks.
bool IsParentComponent(const char* start, const char* end) {
  int dots = 0;
  for (const char* p = start; p < end; ++p) {
    if (*p == '.')
      ++dots;
    else if (*p != ' ')
      return false;
  }
  return dots >= 2;
}

}  // namespace

bool IsContainedEntry(const char* entry) {
  // The installer writes names relative to the folder; anything that could
  // name an item elsewhere is not deleted, since removal often runs with
  // administrator rights.
  if (IsPathSeparator((uint8_t)entry[0])) return false;
  const char* component = entry;
  const char* p = entry;
  while (*p) {
    uint8_t c = (uint8_t)*p;
    if (c == ':') return false;
    if (IsPathSeparator(c)) {
      if (IsParentComponent(component, p)) return false;
      component = p + 1;
    }
    // A trail byte can look like a backslash; step over whole characters.
    p = NextNameChar(p);
  }
  return !IsParentComponent(component, p);
}

bool FormItemPath(char* path, size_t size, const char* folder, const char* entry) {
  if (!IsContainedEntry(entry)) return false;
  // An over-long path is skipped rather than cut: a cut path names another item.
  return CopyText(path, size, folder) && AppendText(path, size, entry);
}
