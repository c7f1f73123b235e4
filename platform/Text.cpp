/*
 * Writes text into buffers of a size the caller gives, never past their end. Put copies bytes
 * while one byte stays free for the terminator. Each public routine then writes the terminator
 * where Put stopped and returns false when anything was cut. The number routines build their
 * digits in a local buffer and finish through CopyText.
 */
#include "platform/Text.h"

namespace {

// Appends n bytes at *pos, keeping one byte for the terminator.
bool Put(char* dst, size_t size, size_t* pos, const char* src, size_t n) {
  bool fits = true;
  for (size_t i = 0; i < n; ++i) {
    // The check comes before each byte, so with size 4 at most three bytes go in and pos stops at
    // 3, where the caller's terminator fits.
    if (*pos + 1 >= size) {
      fits = false;
      break;
    }
    dst[(*pos)++] = src[i];
  }
  return fits;
}

size_t Length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

bool CopyText(char* dst, size_t size, const char* src) {
  if (size == 0) return false;
  size_t pos = 0;
  bool fits = Put(dst, size, &pos, src, Length(src));
  dst[pos] = 0;
  return fits;
}

bool AppendText(char* dst, size_t size, const char* src) {
  if (size == 0) return false;
  size_t pos = 0;
  while (pos < size && dst[pos]) ++pos;
  if (pos == size) {  // not terminated within its buffer: refuse to extend it
    dst[size - 1] = 0;
    return false;
  }
  bool fits = Put(dst, size, &pos, src, Length(src));
  dst[pos] = 0;
  return fits;
}

bool FormatText(char* dst, size_t size, const char* format, const char* a, const char* b,
                const char* c) {
  if (size == 0) return false;
  const char* args[3] = {a, b, c};
  int next = 0;
  size_t pos = 0;
  bool fits = true;
  for (const char* f = format; *f; ++f) {
    if (f[0] == '%' && f[1] == 's') {
      // A fourth or later %s reads no argument, and neither does a null one: the placeholder adds
      // nothing.
      const char* arg = next < 3 ? args[next] : nullptr;
      ++next;
      if (arg) fits = Put(dst, size, &pos, arg, Length(arg)) && fits;
      // This skips the 's' too, so the loop's ++f lands past the whole placeholder. A lone '%' at
      // the end is copied as it stands, since f[1] is then the terminator.
      ++f;
    } else if (f[0] == '%' && f[1] == '%') {
      fits = Put(dst, size, &pos, "%", 1) && fits;
      ++f;
    } else {
      fits = Put(dst, size, &pos, f, 1) && fits;
    }
  }
  dst[pos] = 0;
  return fits;
}

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (!*a) return true;
  }
}

bool BeginsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (AsciiLower(*text) != AsciiLower(*prefix)) return false;  // stops at text's end
  return true;
}

namespace {

bool FormatDigits(char* dst, size_t size, uint32_t value, unsigned base, int width,
                  bool negative) {
  char digits[16];
  int n = 0;
  do {
    // Digits come out least significant first: 255 in base 16 gives 'f','f', width 4 adds two
    // '0's, and the reversal below writes "00ff".
    digits[n++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value && n < 16);
  while (n < width && n < 16) digits[n++] = '0';
  char text[18];
  int len = 0;
  if (negative) text[len++] = '-';
  while (n) text[len++] = digits[--n];
  text[len] = 0;
  return CopyText(dst, size, text);
}

}  // namespace

bool FormatHex(char* dst, size_t size, uint32_t value, int width) {
  return FormatDigits(dst, size, value, 16, width, false);
}

bool FormatDecimal(char* dst, size_t size, int value, int width) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic also handles the lowest int: -5 gives 0u - 0xFFFFFFFB, which
  // is 5.
  uint32_t magnitude = negative ? 0u - (uint32_t)value : (uint32_t)value;
  return FormatDigits(dst, size, magnitude, 10, width, negative);
}
