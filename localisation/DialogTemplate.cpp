#include "localisation/DialogTemplate.h"

namespace {

enum : uint32_t {
  DsSetFont = 0x40,  // a point size and a face name follow the caption
  SsTypeMask = 0x1F,
  SsIcon = 0x03,
  SsBitmap = 0x0E,
  SsEnhMetafile = 0x0F,
};
enum : uint16_t {
  OrdinalMark = 0xFFFF,
  MessageBoxFontSize = 0x7FFF,
  StaticAtom = 0x0082,
};
const size_t ClassicHeaderSize = 18;   // DLGTEMPLATE
const size_t ExtendedHeaderSize = 26;  // DLGTEMPLATEEX up to its coordinates
const size_t ClassicItemSize = 18;     // DLGITEMTEMPLATE
const size_t ExtendedItemSize = 24;    // DLGITEMTEMPLATEEX up to its id

// The plain controls: the predefined classes by atom (button, edit, static,
// list box, scroll bar, combo box) or by name, and the rich-edit box of the
// setup dialog. Any other class is code the template has no business
// reaching, some of which reads creation parameters the template would supply.
const uint16_t FirstPlainAtom = 0x0080, LastPlainAtom = 0x0085;
const char* const PlainClassNames[] = {"Button",    "Edit",     "Static",  "ListBox",
                                       "ScrollBar", "ComboBox", "RichEdit"};

// Little-endian reads that never leave [0, Size); At never exceeds Size.
struct TemplateReader {
  const uint8_t* Data;
  size_t Size;
  size_t At;

  bool Skip(size_t count) {
    if (count > Size - At) return false;
    At += count;
    return true;
  }
  bool Word(uint16_t* value) {
    if (Size - At < 2) return false;
    *value = (uint16_t)(Data[At] | Data[At + 1] << 8);
    At += 2;
    return true;
  }
  uint32_t DwordAt(size_t offset) const {
    return (uint32_t)Data[offset] | (uint32_t)Data[offset + 1] << 8 |
           (uint32_t)Data[offset + 2] << 16 | (uint32_t)Data[offset + 3] << 24;
  }
  bool AlignToDword() { return Skip((4 - At % 4) % 4); }
  // A zero-terminated wide string that ends inside.
  bool SkipString() {
    uint16_t c;
    do
      if (!Word(&c)) return false;
    while (c);
    return true;
  }
};

// A caption or face name: a string, which a dialog manager that also takes
// an ordinal there would read otherwise if it began like one.
TemplateVerdict TextField(TemplateReader* r) {
  uint16_t first;
  size_t start = r->At;
  if (!r->Word(&first)) return TemplateCutShort;
  if (first == OrdinalMark) return TemplateUnclear;
  r->At = start;
  return r->SkipString() ? TemplateSound : TemplateCutShort;
}

// The menu or the dialog's class: the program's dialogs have neither.
TemplateVerdict AbsentField(TemplateReader* r) {
  uint16_t first;
  if (!r->Word(&first)) return TemplateCutShort;
  return first == 0 ? TemplateSound : TemplateReachesOut;
}

char LowerAscii(uint16_t c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : (char)c; }

// Whether the wide string at start, terminated before end, spells name
// regardless of ASCII case.
bool SpellsName(const TemplateReader& r, size_t start, size_t end, const char* name) {
  size_t at = start;
  for (; *name; ++name, at += 2) {
    if (at + 2 > end) return false;
    uint16_t c = (uint16_t)(r.Data[at] | r.Data[at + 1] << 8);
    if (c >= 0x80 || LowerAscii(c) != LowerAscii((uint8_t)*name)) return false;
  }
  return at + 2 == end;  // only the terminator is left
}

// An item's class: a plain control's atom or name. *isStatic tells whether
// it is a static control, whose style may ask for an image.
TemplateVerdict ItemClass(TemplateReader* r, bool* isStatic) {
  uint16_t first;
  size_t start = r->At;
  if (!r->Word(&first)) return TemplateCutShort;
  if (first == OrdinalMark) {
    uint16_t atom;
    if (!r->Word(&atom)) return TemplateCutShort;
    *isStatic = atom == StaticAtom;
    return atom >= FirstPlainAtom && atom <= LastPlainAtom ? TemplateSound : TemplateReachesOut;
  }
  r->At = start;
  if (!r->SkipString()) return TemplateCutShort;
  for (const char* name : PlainClassNames)
    if (SpellsName(*r, start, r->At, name)) {
      *isStatic = SpellsName(*r, start, r->At, "Static");
      return TemplateSound;
    }
  return TemplateReachesOut;
}

TemplateVerdict Item(TemplateReader* r, bool extended) {
  if (!r->AlignToDword()) return TemplateCutShort;
  size_t header = r->At;
  if (!r->Skip(extended ? ExtendedItemSize : ClassicItemSize)) return TemplateCutShort;
  uint32_t style = r->DwordAt(extended ? header + 8 : header);

  bool isStatic = false;
  TemplateVerdict verdict = ItemClass(r, &isStatic);
  if (verdict != TemplateSound) return verdict;

  // The title: a text, or an ordinal naming an image resource in the library.
  uint16_t first;
  size_t title = r->At;
  if (!r->Word(&first)) return TemplateCutShort;
  if (first == OrdinalMark) return TemplateReachesOut;
  r->At = title;
  if (!r->SkipString()) return TemplateCutShort;
  uint32_t type = style & SsTypeMask;
  if (isStatic && (type == SsIcon || type == SsBitmap || type == SsEnhMetafile))
    return TemplateReachesOut;  // its title names an image in the library

  // Creation data: the plain controls take none, and dialog managers differ
  // in whether its count includes the count itself, which moves every item
  // after it.
  uint16_t extra;
  if (!r->Word(&extra)) return TemplateCutShort;
  return extra == 0 ? TemplateSound : TemplateUnclear;
}

}  // namespace

TemplateVerdict CheckDialogTemplate(const uint8_t* data, size_t size) {
  TemplateReader r = {data, size, 0};
  uint16_t version, signature;
  if (!r.Word(&version) || !r.Word(&signature)) return TemplateCutShort;
  // An extended template says so in its second word; a classic one has its
  // style's high half there, which is never all ones.
  bool extended = signature == OrdinalMark;
  if (extended && version != 1) return TemplateUnclear;
  r.At = 0;
  if (!r.Skip(extended ? ExtendedHeaderSize : ClassicHeaderSize)) return TemplateCutShort;
  uint32_t style = r.DwordAt(extended ? 12 : 0);
  uint16_t count = (uint16_t)(data[extended ? 16 : 8] | data[extended ? 17 : 9] << 8);

  TemplateVerdict verdict = AbsentField(&r);  // the menu
  if (verdict == TemplateSound) verdict = AbsentField(&r);  // the dialog's class
  if (verdict == TemplateSound) verdict = TextField(&r);  // the caption
  if (verdict != TemplateSound) return verdict;
  if (style & DsSetFont) {
    uint16_t points;
    if (!r.Word(&points)) return TemplateCutShort;
    // Some dialog managers read no more of the font after this size.
    if (points == MessageBoxFontSize) return TemplateUnclear;
    if (extended && !r.Skip(4)) return TemplateCutShort;  // weight, italic, character set
    verdict = TextField(&r);
    if (verdict != TemplateSound) return verdict;
  }
  for (unsigned i = 0; i < count; ++i) {
    verdict = Item(&r, extended);
    if (verdict != TemplateSound) return verdict;
  }
  return TemplateSound;
}
