// A dialog template comes from the language library, a file anybody may have
// planted. Whatever its bytes, the check must stay inside them; and whatever
// it lets through, a dialog manager that trusts every count and terminator
// must find inside them too. That trusting reading follows here, written
// apart from the check, over an exact-size copy, so that the sanitizer stops
// at its first byte too far.
//
// Input: the template's bytes.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "localisation/DialogTemplate.h"

namespace {

uint16_t WordAt(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t DwordAt(const uint8_t* p) { return WordAt(p) | (uint32_t)WordAt(p + 2) << 16; }

// A menu, class or item title: none, an ordinal, or a string.
const uint8_t* SkipNameOrOrdinal(const uint8_t* p) {
  if (WordAt(p) == 0xFFFF) return p + 4;
  while (WordAt(p)) p += 2;
  return p + 2;
}

const uint8_t* SkipString(const uint8_t* p) {
  while (WordAt(p)) p += 2;
  return p + 2;
}

// What a dialog manager reads of a template, trusting it: returns the end
// of its reading.
const uint8_t* TrustingRead(const uint8_t* start) {
  const uint8_t* p = start;
  bool extended = WordAt(p) == 1 && WordAt(p + 2) == 0xFFFF;
  uint32_t style = DwordAt(extended ? p + 12 : p);
  uint16_t items = WordAt(extended ? p + 16 : p + 8);
  p += extended ? 26 : 18;
  p = SkipNameOrOrdinal(p);  // menu
  p = SkipNameOrOrdinal(p);  // class
  p = SkipString(p);         // caption
  if (style & 0x40) {
    uint16_t points = WordAt(p);
    p += 2;
    if (points != 0x7FFF) {
      if (extended) p += 4;
      p = SkipString(p);
    }
  }
  for (unsigned i = 0; i < items; ++i) {
    p = start + ((p - start + 3) & ~(ptrdiff_t)3);
    p += extended ? 24 : 18;
    p = SkipNameOrOrdinal(p);  // class
    p = SkipNameOrOrdinal(p);  // title
    uint16_t extra = WordAt(p);
    p += 2 + extra;
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // heap memory: DWORD-aligned
  const uint8_t* bytes = copy.empty() ? nullptr : copy.data();
  TemplateVerdict verdict = CheckDialogTemplate(bytes, size);
  if (verdict != TemplateSound) return 0;
  const uint8_t* end = TrustingRead(bytes);
  if (end > bytes + size) __builtin_trap();  // its last field ended beyond the template
  return 0;
}
