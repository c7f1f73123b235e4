/*
 * Builds dialog templates byte by byte and checks the verdict CheckDialogTemplate gives each:
 * sound, cut short, unclear to some dialog managers, or reaching beyond the template for a menu,
 * class or resource. The Bytes builder appends little-endian fields, the Classic and Extended
 * helpers lay down headers and items, and Cases gathers named templates with their expected
 * verdicts. Each template is checked from an exact-size copy. Real templates from the fuzz corpus
 * must pass whole and fail at every shorter length.
 */
#include "localisation/DialogTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Template bytes, written field by field as a resource compiler lays them out.
struct Bytes {
  // Alignment is measured from the start of this buffer, so its first byte counts as DWORD
  // aligned.
  std::vector<uint8_t> B;

  Bytes& Word(uint16_t w) {
    B.push_back((uint8_t)w);
    B.push_back((uint8_t)(w >> 8));
    return *this;
  }
  Bytes& Dword(uint32_t d) { return Word((uint16_t)d).Word((uint16_t)(d >> 16)); }
  Bytes& Byte(uint8_t b) {
    B.push_back(b);
    return *this;
  }
  // Each ASCII character becomes a 16-bit code unit. Leaving out the terminator lets a test run a
  // string to the very end of the data.
  Bytes& Text(const char* ascii, bool terminated = true) {
    for (; *ascii; ++ascii) Word((uint8_t)*ascii);
    return terminated ? Word(0) : *this;
  }
  // A 0xFFFF word followed by the value, the form that takes the place of a name.
  Bytes& Ordinal(uint16_t value) { return Word(0xFFFF).Word(value); }
  // Pads with zeros to the next multiple of 4 bytes, the boundary each item starts on.
  Bytes& Align() {
    while (B.size() % 4) B.push_back(0);
    return *this;
  }
  // The count must not exceed the current size.
  Bytes& Cut(size_t count) {
    B.resize(B.size() - count);
    return *this;
  }
};

const uint32_t Popup = 0x80C80080;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
const uint32_t WithFont = Popup | 0x40;
const uint32_t Child = 0x50010000;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP
const uint16_t ButtonAtom = 0x80, StaticAtom = 0x82;

// DLGTEMPLATE with no menu and no class.
Bytes Classic(uint32_t style, uint16_t items, const char* caption = "Setup") {
  Bytes t;
  // Style, a zero extended style, item count, position and size make 18 bytes. Zero words for menu
  // and class follow, then the caption; with "Setup" the whole is 34 bytes.
  t.Dword(style).Dword(0).Word(items).Word(53).Word(46).Word(331).Word(228);
  t.Word(0).Word(0).Text(caption);
  return t;
}
Bytes ClassicFont(uint16_t items, const char* caption = "Setup") {
  Bytes t = Classic(WithFont, items, caption);
  // A point size of 8 and a face name, which the extra style bit in WithFont makes the reader
  // expect.
  t.Word(8).Text("MS Sans Serif");
  return t;
}
// DLGTEMPLATEEX, with its font.
Bytes Extended(uint16_t items, uint16_t version = 1) {
  Bytes t;
  // Version, a 0xFFFF signature, help id, extended style, style and item count make 18 bytes. The
  // same position, size, menu, class and caption as a classic header follow.
  t.Word(version).Word(0xFFFF).Dword(0).Dword(0).Dword(WithFont).Word(items);
  t.Word(53).Word(46).Word(331).Word(228).Word(0).Word(0).Text("Setup");
  // Point size, a weight of 400, the italic and character set bytes, then the face name.
  t.Word(8).Word(400).Byte(0).Byte(0).Text("MS Sans Serif");  // not italic, ANSI_CHARSET
  return t;
}
// DLGITEMTEMPLATE up to its class, at its DWORD boundary.
Bytes& ClassicItem(Bytes& t, uint32_t style = Child, uint16_t id = 1) {
  // Aligned first, then style, extended style, position, size and a 16-bit id make 18 bytes; the
  // caller adds the class.
  t.Align().Dword(style).Dword(0).Word(10).Word(10).Word(50).Word(14).Word(id);
  return t;
}
Bytes& ExtendedItem(Bytes& t, uint32_t style = Child, uint32_t id = 1) {
  // Help id, extended style and style come first here, and the id is 32 bits, making 24 bytes in
  // all.
  t.Align().Dword(0).Dword(0).Dword(style).Word(10).Word(10).Word(50).Word(14).Dword(id);
  return t;
}
// An OK button, in full.
Bytes& Button(Bytes& t, const char* title = "OK") {
  // Class by atom, the title, and a zero count of creation data.
  return ClassicItem(t).Ordinal(ButtonAtom).Text(title).Word(0);
}

struct TemplateCase {
  const char* What;
  Bytes Template;
  TemplateVerdict Expected;
};

std::vector<TemplateCase> Cases() {
  std::vector<TemplateCase> cases;
  // Each template is copied into the list, so later changes to a builder leave an added case
  // alone.
  auto add = [&](const char* what, const Bytes& t, TemplateVerdict expected) {
    cases.push_back({what, t, expected});
  };
  // Sound ones, with everything that ends ending at the very end.
  add("header and caption alone, the caption's terminator the last bytes", Classic(Popup, 0),
      TemplateSound);
  add("face name ending the template", ClassicFont(0), TemplateSound);
  {
    Bytes t = ClassicFont(3);
    Button(t);
    // A static by the lowercase name with id 0xFFFF and a button by the uppercase name are both
    // read as plain classes.
    ClassicItem(t, 0x50000000, 0xFFFF).Text("static").Text("Text").Word(0);
    ClassicItem(t, 0x50010003, 5101).Text("BUTTON").Text("&ODA").Word(0);
    add("classic items by atom and by name in any case, the last count word ending it", t,
        TemplateSound);
  }
  {
    // The header with its font ends at byte 62, so the item starts at 64.
    Bytes t = ClassicFont(1, "Even");  // the item needs two bytes of padding
    Button(t);
    add("an item after padding to its DWORD boundary", t, TemplateSound);
    Bytes packed = ClassicFont(1, "Even");
    // Here the item starts at byte 62, so a reader that aligns to 64 takes every field two bytes
    // late.
    packed.Dword(Child).Dword(0).Word(10).Word(10).Word(50).Word(14).Word(1);
    packed.Ordinal(ButtonAtom).Text("OK").Word(0);
    add("the same item packed without padding (read from its boundary, its class is no name)",
        packed, TemplateReachesOut);
  }
  {
    Bytes t = Extended(2);
    ExtendedItem(t).Ordinal(ButtonAtom).Text("OK").Word(0);
    // A class given by name, with an empty title.
    ExtendedItem(t, Child, 5101).Text("RichEdit").Text("").Word(0);
    add("extended template and items", t, TemplateSound);
    // Bytes(t) cuts a copy, so the sound case above keeps its full length.
    add("extended, the last count word cut in half", Bytes(t).Cut(1), TemplateCutShort);
  }
  {
    Bytes t = ClassicFont(1);
    // This is sound because the class is the button atom; the same style with the static atom
    // reaches out below.
    ClassicItem(t, 0x50000003).Ordinal(ButtonAtom).Text("Check").Word(0);
    add("a check box, whose style has the value of a static's icon", t, TemplateSound);
  }

  // Cut short.
  add("nothing", Bytes(), TemplateCutShort);
  add("three bytes", Bytes().Word(0).Byte(0), TemplateCutShort);
  // This keeps 17 bytes, one short of the 18-byte fixed header.
  add("classic header cut short", Bytes(Classic(Popup, 0)).Cut(Classic(Popup, 0).B.size() - 17),
      TemplateCutShort);
  // Sixteen bytes that stop after the style, before the item count.
  add("extended header cut short", Bytes().Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(Popup),
      TemplateCutShort);
  {
    Bytes t;
    // The header announces 27 items and none follow, and the caption has no terminator.
    t.Dword(Popup).Dword(0).Word(27).Word(53).Word(46).Word(331).Word(228).Word(0).Word(0);
    t.Text("Planted caption without an end", false);
    add("caption running to the end", t, TemplateCutShort);
    add("caption whose terminator is cut in half", Bytes(Classic(Popup, 0)).Cut(1),
        TemplateCutShort);
  }
  // The font bit is set and the point size is present, but the data ends before the face name.
  add("no face name after the point size", Bytes(Classic(WithFont, 0)).Word(8), TemplateCutShort);
  {
    Bytes t = Extended(0);
    Bytes head;
    // 47 bytes: 42 of header and caption, then the point size, the weight and the italic byte.
    head.B.assign(t.B.begin(), t.B.begin() + 47);  // up to the italic byte
    add("extended font without its character set", head, TemplateCutShort);
  }
  {
    Bytes t = ClassicFont(3);
    Button(t);
    Button(t, "Cancel");
    // The header announces three items, but only two follow.
    add("item count beyond the data", t, TemplateCutShort);
  }
  {
    Bytes t = ClassicFont(1);
    // Each of these stops partway through the single item the header announces.
    ClassicItem(t);
    add("item header alone", t, TemplateCutShort);
    add("item header cut short", Bytes(t).Cut(2), TemplateCutShort);
    Bytes title = ClassicFont(1);
    ClassicItem(title).Ordinal(ButtonAtom).Text("OK", false);
    add("item title running to the end", title, TemplateCutShort);
    Bytes count = ClassicFont(1);
    ClassicItem(count).Ordinal(ButtonAtom).Text("OK");
    add("item without its creation data count", count, TemplateCutShort);
    Bytes atom = ClassicFont(1);
    ClassicItem(atom).Word(0xFFFF);
    add("item class ordinal without its atom", atom, TemplateCutShort);
  }
  {
    // Two items are announced, but the data ends after the first, before the padding the second
    // would need.
    Bytes t = ClassicFont(2);
    Button(t);  // ends two bytes short of the next DWORD boundary
    add("a second item missing, the first ending off its boundary", t, TemplateCutShort);
  }

  // Read otherwise by some dialog managers.
  add("extended header of version 2", Extended(0, 2), TemplateUnclear);
  {
    // Stored low word first, the style puts 2 and then 0xFFFF where an extended header keeps its
    // version and signature.
    Bytes t = Classic(0xFFFF0002, 0);  // read as an extended header of version 2
    add("classic style whose high half is all ones", t, TemplateUnclear);
  }
  // Dropping the 12 bytes of "Setup" and its terminator frees the caption slot for a 0xFFFF word
  // and a value.
  add("caption that begins like an ordinal", Bytes(Classic(Popup, 0)).Cut(12).Ordinal(5),
      TemplateUnclear);
  // 0x7FFF in the point size slot, followed by a face name.
  add("the message box font's point size",
      Bytes(Classic(WithFont, 0)).Word(0x7FFF).Text("MS Sans Serif"), TemplateUnclear);
  {
    Bytes t = ClassicFont(1);
    // A creation data count of 4 followed by four bytes of data.
    ClassicItem(t).Ordinal(ButtonAtom).Text("OK").Word(4).Dword(0);
    add("creation data", t, TemplateUnclear);
  }

  // Reaching beyond the template.
  {
    Bytes menu;
    // A classic header with every count and size zero, a menu given by ordinal 1, no class, and
    // the caption "x".
    menu.Dword(Popup).Dword(0).Word(0).Word(0).Word(0).Word(0).Word(0).Ordinal(1).Word(0).Text("x");
    add("a menu", menu, TemplateReachesOut);
    Bytes cls;
    // The class word starts the name "#32770" instead of being zero.
    cls.Dword(Popup).Dword(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Text("#32770");
    cls.Text("x");
    add("a dialog class", cls, TemplateReachesOut);
  }
  // Each row becomes a one-item template whose class, by name or by atom, together with its style
  // and title, is expected to reach out.
  struct ItemCase {
    const char* What;
    uint32_t Style;
    const char* Class;  // null: the atom
    uint16_t Atom;
    bool OrdinalTitle;
  };
  const ItemCase reaching[] = {
      {"an MDI client", Child, "MDICLIENT", 0, false},
      {"a class named like a plain one with more", Child, "Buttons", 0, false},
      {"a class named like the start of a plain one", Child, "Butto", 0, false},
      {"the atom after the plain ones", Child, nullptr, 0x86, false},
      {"a title naming a resource", Child, nullptr, ButtonAtom, true},
      {"a static showing an icon", 0x50000003, nullptr, StaticAtom, false},
      {"a static showing a bitmap, by name", 0x5000000E, "Static", 0, false},
      {"a static showing a metafile", 0x5000000F, nullptr, StaticAtom, false},
  };
  for (const ItemCase& c : reaching) {
    Bytes t = ClassicFont(1);
    ClassicItem(t, c.Style);
    if (c.Class)
      t.Text(c.Class);
    else
      t.Ordinal(c.Atom);
    // A title given by ordinal names a resource, while plain text does not. The zero word added
    // after the title ends the item with no creation data.
    if (c.OrdinalTitle)
      t.Ordinal(101);
    else
      t.Text("ODAICON");
    add(c.What, t.Word(0), TemplateReachesOut);
  }
  return cases;
}

// The check over an exact-size copy, so that the sanitizer sees a read past it.
TemplateVerdict Check(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> copy(bytes);
  // An empty vector passes null with a size of zero.
  return CheckDialogTemplate(copy.empty() ? nullptr : copy.data(), copy.size());
}

TEST(DialogTemplateTest, TableOfSoundAndBrokenTemplates) {
  for (const TemplateCase& c : Cases())
    EXPECT_EQ(c.Expected, Check(c.Template.B))
        << c.What << " (" << c.Template.B.size() << " bytes)";
}

std::vector<uint8_t> Seed(const std::string& name) {
  // Reads the corpus file in binary. A file that cannot be opened fails the check and yields no
  // bytes, which the caller's assertion then catches.
  std::ifstream in(std::string(ODA_SOURCE_DIR) + "/tests/fuzz/corpus/template/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The program's own templates and the test library's pass whole, so an
// ordinary library gives exactly the dialogs it gave before; every shorter
// piece of them fails.
TEST(DialogTemplateTest, RealTemplatesPassAndEveryCutOfThemFails) {
  const char* names[] = {"own-setupdlg",     "own-contextitems",     "own-donedlg",
                         "library-setupdlg", "library-contextitems", "library-donedlg",
                         "extended-donedlg"};
  for (const char* name : names) {
    std::vector<uint8_t> bytes = Seed(name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(TemplateSound, Check(bytes)) << name;
    // Every prefix, from zero bytes up to one short of the whole, must be cut short. The ASSERT
    // stops at the first prefix that is not, rather than reporting each later one.
    for (size_t size = 0; size < bytes.size(); ++size)
      ASSERT_EQ(TemplateCutShort, Check(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size)))
          << name << " cut to " << size << " bytes";
  }
  // This corpus template fails as cut short even at its full length.
  EXPECT_EQ(TemplateCutShort, Check(Seed("unterminated-setupdlg")));
}

}  // namespace
