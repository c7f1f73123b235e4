#include "localisation/LanguageResources.h"

#include <stdlib.h>
#include <string.h>

#include "localisation/ExtResource.h"
#include "platform/File.h"
#include "platform/Helpers.h"
#include "platform/Text.h"

namespace {

const int SectionLimit = 65536;
const int SectionSlack = 1024;
const int SearchPiece = 8192;
const int SearchReads = 16;
const int SearchOverlap = 16;
const char Heading[] = "***messages**";  // the heading's first thirteen bytes
const int HeadingLength = 13;
const char LineEnd = 12;  // form feed: every line end of the section becomes one
const int KeyLength = 8;
const int UnendedCopyLimit = 255;

// strncmp over the eight key bytes, as unsigned bytes, stopping at a zero.
int CompareKey(const char* a, const char* b) {
  for (int i = 0; i < KeyLength; ++i) {
    int d = (int)(uint8_t)a[i] - (int)(uint8_t)b[i];
    if (d != 0) return d;
    if (a[i] == 0) return 0;
  }
  return 0;
}

// The section being sorted; qsort's comparison has no other way to reach it.
const char* SortedText = nullptr;

// Lines with equal keys keep file order, so that both searches agree on the
// first of two entries with the same key.
int CompareLines(const void* a, const void* b) {
  int x = *(const int*)a;
  int y = *(const int*)b;
  int d = CompareKey(SortedText + x, SortedText + y);
  if (d != 0) return d;
  return x < y ? -1 : x > y ? 1 : 0;
}

// The last backslash of a path, stepping over double-byte characters.
char* LastBackslash(char* path) {
  char* found = nullptr;
  for (char* p = path; *p;) {
    if (*p == '\\') found = p;
    char* next = (char*)NextChar(&LeadByteTable, p);
    p = (next == p + 2 && p[1] == 0) ? p + 1 : next;
  }
  return found;
}

char Unescaped(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

char KindPrefix(int type) {
  switch (type) {
    case TextString: return 's';
    case TextDialog: return '$';
    default: return '@';
  }
}

// Longest prefix of [begin, begin + length) of at most limit bytes that does
// not split a double-byte character.
size_t WholeCharacters(const char* begin, size_t length, size_t limit) {
  if (length <= limit) return length;
  if (!LeadByteTable.Flags[256]) return limit;
  size_t n = 0;
  while (n < limit) {
    size_t step = LeadByteTable.Flags[(uint8_t)begin[n]] ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

}  // namespace

LanguageResources::LanguageResources() : Text(nullptr), TextSize(0), RightToLeft(false) {}

LanguageResources::~LanguageResources() { SysMemFree(Text); }

void LanguageResources::Load(const char* fileName) {
  LoadMessages(fileName);
  DetectDirection();
}

void LanguageResources::Free() {
  SysMemFree(Text);
  Text = nullptr;
  TextSize = 0;
  LineIndex.Clear();
  RightToLeft = false;
}

void LanguageResources::LoadMessages(const char* fileName) {
  Free();

  char path[1024];
  bool hasFolder = false;
  for (const char* p = fileName; *p; p = NextChar(&LeadByteTable, p)) {
    if (*p == '\\') hasFolder = true;
    if (LeadByteTable.Flags[(uint8_t)*p] && p[1] == 0) break;
  }
  if (hasFolder) {
    if (!CopyText(path, sizeof(path), fileName)) return;
  } else {
    path[0] = 0;
    uint32_t n = SysGetModuleFileName(nullptr, path, sizeof(path));
    if (n == 0 || n >= sizeof(path)) return;
    path[n] = 0;
    char* slash = LastBackslash(path);
    if (!slash) return;
    if (!CopyText(slash + 1, sizeof(path) - (size_t)(slash + 1 - path), fileName)) return;
  }

  File file;
  if (!file.Open(path, false, true)) return;

  // Each piece starts 16 bytes before the end of the last one, so a heading
  // cut by a piece's end is found whole in the next.
  char piece[SearchPiece];
  int64_t heading = -1;
  for (int read = 0; read < SearchReads && heading < 0; ++read) {
    int64_t position = file.Tell();
    int n = file.Read(piece, SearchPiece);
    if (n < SearchOverlap) break;
    for (int i = 0; i + HeadingLength <= n; ++i) {
      if (piece[i] == Heading[0] && memcmp(piece + i, Heading, HeadingLength) == 0) {
        heading = position + i;
        break;
      }
    }
    file.Seek(position + n - SearchOverlap, 0);
  }
  if (heading < 0) return;

  file.Seek(heading, 0);
  char* text = (char*)SysMemAlloc(SectionLimit + SectionSlack);
  if (!text) return;
  memset(text + SectionLimit, 0, SectionSlack);
  int n = file.Read(text, SectionLimit);
  if (n < 0) n = 0;  // a read error leaves the section empty but present

  // Escapes and line ends, in place: the write position never passes the
  // read position.
  int i = 0;
  for (int j = 0; j < n && text[j]; ++j) {
    char c = text[j];
    if (c == '\\' && j + 1 < n && Unescaped(text[j + 1])) {
      text[i++] = Unescaped(text[++j]);
    } else if (c == '\r' || c == '\n') {
      text[i++] = LineEnd;
    } else {
      text[i++] = c;
    }
  }
  text[i] = 0;
  Text = text;
  TextSize = i;

  for (int k = 1; k <= TextSize - 9; ++k) {
    if (Text[k - 1] == LineEnd && Text[k] != LineEnd && !LineIndex.Add(k)) {
      // Out of memory: no file is better than half an index.
      Free();
      return;
    }
  }
  SortedText = Text;
  if (LineIndex.Count > 1) qsort(LineIndex.Items, (size_t)LineIndex.Count, sizeof(int), CompareLines);
  SortedText = nullptr;
}

void LanguageResources::DetectDirection() {
  if (SysHasDialogResource(ResourceInstance, "RTL")) {
    RightToLeft = true;
    return;
  }
  char direction[1024];
  Translate("LTR", direction, sizeof(direction), TextDialog, "LTR");
  RightToLeft = strcmp(direction, "RTL") == 0;
}

const char* LanguageResources::FindSorted(const char* key) const {
  if (!Text) return nullptr;
  // The first line in file order whose eight bytes equal the key.
  int base = 0;
  int n = LineIndex.Count;
  while (n > 0) {
    int half = n / 2;
    if (CompareKey(key, Text + LineIndex.Items[base + half]) > 0) {
      base += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  if (base >= LineIndex.Count) return nullptr;
  const char* line = Text + LineIndex.Items[base];
  if (CompareKey(key, line) != 0) return nullptr;
  // A line too short to reach its translation's place holds none.
  for (int i = KeyLength; i < 10; ++i)
    if (line[i] == 0 || line[i] == LineEnd) return nullptr;
  return line;
}

const char* LanguageResources::FindLinear(const char* key) const {
  if (!Text) return nullptr;
  const char* p = Text;
  const char* end = Text + TextSize;  // the section holds no zero before its end
  while (p < end) {
    if (CompareKey(key, p) == 0 && p[KeyLength] == '=' && p[KeyLength + 1] == '"') return p;
    p = (const char*)memchr(p, LineEnd, (size_t)(end - p));
    if (!p) return nullptr;
    while (*p == LineEnd) ++p;
  }
  return nullptr;
}

void LanguageResources::Translate(const char* text, char* destination, size_t size, int type,
                                  const char* context) {
  if (size == 0) return;
  const char* line = nullptr;
  if (Text) {
    char prefix = KindPrefix(type);
    uint32_t crc = UpdateCrc(0xFFFFFFFFu, &prefix, 1);
    if (context) crc = UpdateCrc(crc, context, strlen(context));
    crc = ~UpdateCrc(crc, text, strlen(text));
    char key[KeyLength + 1];
    FormatHex(key, sizeof(key), crc, KeyLength);
    line = FindSorted(key);
    if (!line) line = FindLinear(key);
  }
  if (!line) {
    if (text != destination) CopyText(destination, size, text);
    return;
  }

  // The translation runs from offset 10 to the line's last double quote;
  // without one, to the line's end, which is not part of it.
  const char* begin = line + 10;
  const char* end = begin;
  while (*end && *end != LineEnd) ++end;
  if (*end != LineEnd && end - begin > UnendedCopyLimit) end = begin + UnendedCopyLimit;
  for (const char* q = end; q > begin;) {
    if (*--q == '"') {
      end = q;
      break;
    }
  }
  size_t length = WholeCharacters(begin, (size_t)(end - begin), size - 1);
  memmove(destination, begin, length);
  destination[length] = 0;
}

// The table-driven CRC-32 of zlib: reflected, polynomial 0xEDB88320.
uint32_t UpdateCrc(uint32_t crc, const void* bytes, size_t length) {
  static uint32_t table[256];
  if (table[1] == 0) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      table[i] = c;
    }
  }
  const uint8_t* p = (const uint8_t*)bytes;
  for (; length >= 8; length -= 8, p += 8) {
    crc ^= (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc ^= (uint32_t)p[4] | (uint32_t)p[5] << 8 | (uint32_t)p[6] << 16 | (uint32_t)p[7] << 24;
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc = table[crc & 0xFF] ^ (crc >> 8);
    crc = table[crc & 0xFF] ^ (crc >> 8);
  }
  for (; length > 0; --length, ++p) crc = table[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}
