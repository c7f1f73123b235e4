/*
 * Tests for loading a language file and translating through it. A file is read until the heading
 * is found, and from the heading on up to 64 KiB is kept as the section. Its lines are indexed by
 * key, where the key is the CRC-32 of a kind prefix, an optional context and the source text,
 * written as eight lower-case hex digits. Translate looks a key up through the sorted index and
 * then by a linear scan, and copies the quoted text it finds. If there is no file, the file cannot
 * be read, or memory runs out, the source text comes back unchanged.
 */
#include "localisation/LanguageResources.h"

#include <string.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "localisation/DialogGeometry.h"
#include "localisation/ExtResource.h"

namespace {

const char* const LngPath = "C:\\Program Files\\Ondavo\\uninstall.lng";
const std::string HeadingLine = "***messages***";

// The key of a text, computed with zlib as an independent reference.
std::string KeyOf(const std::string& prefixContextText) {
  // zlib's crc32 with a zero seed gives the standard CRC-32, so the tests check the loader against
  // a second implementation rather than against its own UpdateCrc.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, (const Bytef*)prefixContextText.data(), (uInt)prefixContextText.size());
  char key[9];
  // The key is always eight lower-case hex digits with leading zeros, which is the only form the
  // loader matches.
  snprintf(key, sizeof(key), "%08lx", crc);
  return key;
}

// The prefix is 's' for a plain string, '$' followed by the dialog name for dialog text, and '@'
// for the other kind, as the tests below use them.
std::string Entry(const std::string& prefixContextText, const std::string& translation) {
  return KeyOf(prefixContextText) + "=\"" + translation + "\"";
}

class LanguageFile : public MachineFixture {
 protected:
  // Language is global state, so it is freed before the machine fixture resets; otherwise its
  // section and index would carry over into the next test.
  void TearDown() override {
    Language.Free();
    MachineFixture::TearDown();
  }

  // Writes uninstall.lng beside the executable and loads it.
  static void LoadFile(const std::string& contents) {
    mem::AddFile(LngPath, contents);
    Language.Load("uninstall.lng");
  }

  static std::string Tr(const std::string& text, int type = TextString,
                        const char* context = nullptr, size_t size = 1024) {
    // One spare zero byte past size keeps the result terminated even when Translate writes
    // nothing, as it does for size 0.
    std::vector<char> out(size + 1, 0);
    Language.Translate(text.c_str(), out.data(), size, type, context);
    return out.data();
  }
  static std::string Dlg(const char* dialog, const std::string& text) {
    return Tr(text, TextDialog, dialog);
  }
};

// ---- CRC-32 ----------------------------------------------------------------

TEST(LanguageCrc, WorkedExamplesOfKeys) {
  auto key = [](const char* bytes) {
    // UpdateCrc takes and returns the inverted running value: it is seeded with all ones and
    // complemented at the end, which matches zlib's finished CRC.
    return ~UpdateCrc(0xFFFFFFFFu, bytes, strlen(bytes));
  };
  EXPECT_EQ(0xa8604cfau, key("$SETUPDLGOK"));
  EXPECT_EQ(0x50a17ae8u, key("$LTRLTR"));
}

TEST(LanguageCrc, MatchesZlibOnRandomDataInAnyPieces) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> data(random() % 300);
    for (auto& b : data) b = (uint8_t)random();
    uLong expected = crc32(0L, Z_NULL, 0);
    expected = crc32(expected, data.data(), (uInt)data.size());
    // Continued over pieces of random lengths, each with its own alignment.
    uint32_t crc = 0xFFFFFFFFu;
    size_t at = 0;
    while (at < data.size()) {
      // A piece can have zero length, so the check also covers empty updates in the middle of the
      // data.
      size_t n = std::min<size_t>(data.size() - at, random() % 20);
      crc = UpdateCrc(crc, data.data() + at, n);
      at += n;
    }
    // The length in the message shows which random buffer failed, because the seed makes each
    // round repeatable.
    ASSERT_EQ((uint32_t)expected, ~crc) << "length " << data.size();
  }
}

// ---- Finding the section -----------------------------------------------------

TEST_F(LanguageFile, NothingLoadedWithoutFileHeadingOrSixteenBytes) {
  const char* const hello = "Uninstall Ondavo";
  std::string translated = Entry(std::string("s") + hello, "Deinstallieren");
  struct Case {
    const char* What;
    bool Present;
    std::string Contents;
  } cases[] = {
      {"no file", false, ""},
      {"no heading", true, "**messages**\n" + translated + "\n"},
      {"heading in a file of 15 bytes", true, "***messages***\n"},
  };
  for (const Case& c : cases) {
    if (c.Present) mem::AddFile(LngPath, c.Contents);
    Language.Load("uninstall.lng");
    // A file that is 15 bytes long is refused even though it holds the whole heading, so there is
    // a minimum size check before the heading search.
    EXPECT_FALSE(Language.IsLoaded()) << c.What;
    EXPECT_EQ(hello, Tr(hello)) << c.What;
    // Each failed load must still close the file.
    EXPECT_EQ(0, mem::OpenFileCount()) << c.What;
  }
  // Sixteen bytes are enough for a heading at the start.
  LoadFile("***messages***\n\n");
  EXPECT_TRUE(Language.IsLoaded());
}

TEST_F(LanguageFile, BareNameIsTakenBesideTheExecutableAndAPathAsItStands) {
  mem::AddFile("D:\\lang\\de.lng", HeadingLine + "\n" + Entry("sOndavo help", "Hilfe") + "\n");
  mem::SetCurrentFolder("D:\\lang");
  // A bare name is not looked up in the current folder. The file only loads once the full path is
  // given.
  Language.Load("de.lng");  // not in the current folder: beside the executable
  EXPECT_FALSE(Language.IsLoaded());
  Language.Load("D:\\lang\\de.lng");
  EXPECT_EQ("Hilfe", Tr("Ondavo help"));
}

TEST_F(LanguageFile, HeadingFoundAcrossTheEndOfAReadAndWithinSixteenReads) {
  const std::string entry = "\n" + Entry("sUninstall Ondavo", "Entfernen") + "\n";
  // Reads start every 8176 bytes; the sixteenth ends at byte 130,832.
  struct Case {
    size_t Offset;
    bool Found;
  } cases[] = {{0, true}, {8179, true}, {8185, true}, {8192, true}, {130819, true},
               {130820, false}, {140000, false}};
  for (const Case& c : cases) {
    Language.Free();
    LoadFile(std::string(c.Offset, 'x') + HeadingLine + entry);
    EXPECT_EQ(c.Found, Language.IsLoaded()) << "heading at " << c.Offset;
    EXPECT_EQ(c.Found ? "Entfernen" : "Uninstall Ondavo", Tr("Uninstall Ondavo"))
        << "heading at " << c.Offset;
  }
}

TEST_F(LanguageFile, SectionEndsAfterItsFirst64KiB) {
  // The section starts at the heading, wherever that is in the file.
  std::string text = "preamble\n" + HeadingLine + "\n";
  // start is the offset of the heading itself, because the 64 KiB are counted from the heading and
  // not from the start of the file.
  const size_t start = text.size() - HeadingLine.size() - 1;
  text += Entry("sfirst", "eins") + "\n" + Entry("slast", "zuletzt") + "\n";
  // The semicolon line pads the section so that, counted from start, exactly 65536 - 30 bytes come
  // before the straddling line.
  text += std::string(65536 - 30 - (text.size() - start) - 1, ';') + "\n";
  // Its first 30 bytes are the section's last: key, =, quote and 20 more.
  text += KeyOf("sstraddle") + "=\"abcdefghijklmnopqrstuvwxyz0123456789\"\n";
  text += Entry("sbeyond", "dahinter") + "\n";
  LoadFile(text);
  // TextSize is capped at 65536 even though the file goes on further.
  EXPECT_EQ(65536, Language.TextSize);
  EXPECT_EQ("eins", Tr("first"));
  EXPECT_EQ("zuletzt", Tr("last"));
  // The 30 bytes are 8 of key, the equals sign, the quote and 20 letters. With no closing quote
  // inside the section, the translation is those 20 letters.
  EXPECT_EQ("abcdefghijklmnopqrst", Tr("straddle"));
  // The entry lies wholly beyond the section, so the text is not translated.
  EXPECT_EQ("beyond", Tr("beyond"));
}

// ---- Lines, escapes, keys ---------------------------------------------------

TEST_F(LanguageFile, LineEndsOfEveryKindGiveTheSameTranslations) {
  const std::vector<std::string> lines = {
      HeadingLine, Entry("sOndavo archiver", "Ondavo-Archivierer"), "",
      Entry("$SETUPDLGOK", "Gut"), Entry("$SETUPDLG", "120*110"),
      Entry("$LTRLTR", "LTR"), "", ""};
  // One list of index keys is collected per line-end style, so the three lists can be compared.
  std::vector<std::vector<int>> indexes;
  for (const char* end : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    Language.Free();
    LoadFile(text);
    EXPECT_EQ("Ondavo-Archivierer", Tr("Ondavo archiver"));
    EXPECT_EQ("Gut", Dlg("SETUPDLG", "OK"));
    // Dialog text that is empty gives the key "$SETUPDLG". That is the dialog's scale entry,
    // looked up the same way as any other.
    EXPECT_EQ("120*110", Dlg("SETUPDLG", ""));
    EXPECT_EQ("OK", Dlg("DONEDLG", "OK"));
    // The same lines, in the same sorted order.
    std::vector<int> keys;
    // Each index item is an offset into Text where a line starts. The line's first 8 bytes are its
    // hex key.
    for (int i = 0; i < Language.LineIndex.Count; ++i)
      keys.push_back((int)strtoul(std::string(Language.Text + Language.LineIndex.Items[i], 8).c_str(),
                                  nullptr, 16));
    indexes.push_back(keys);
  }
  // Four entries: the heading and the blank lines are not indexed.
  EXPECT_EQ(4u, indexes[0].size());
  EXPECT_EQ(indexes[0], indexes[1]);
  EXPECT_EQ(indexes[0], indexes[2]);
}

TEST_F(LanguageFile, EscapesQuotesAndKeys) {
  std::string text = HeadingLine + "\n";
  text += Entry("sone", "first\\nsecond") + "\n";             // a line feed within the entry
  text += Entry("stwo", "tab\\there, cr\\r, \\\"q\\\", \\\\") + "\n";
  text += Entry("sthree", "C:\\dir\\x \\a") + "\n";            // other backslashes stay
  // Only the last quote on the line closes the translation. The inner quotes stay and the text
  // after the last quote is dropped.
  text += Entry("sfour", "say \"hi\" now") + " ignored after the last quote\n";
  // There is no closing quote and no line end, so the trailing backslash is the file's last byte
  // and is kept as it is.
  text += KeyOf("sfive") + "=\"ends with a backslash\\";       // last byte of the file
  LoadFile(text);
  EXPECT_EQ("first\nsecond", Tr("one"));
  EXPECT_EQ("tab\there, cr\r, \"q\", \\", Tr("two"));
  EXPECT_EQ("C:\\dir\\x \\a", Tr("three"));
  EXPECT_EQ("say \"hi\" now", Tr("four"));
  EXPECT_EQ("ends with a backslash\\", Tr("five"));
}

TEST_F(LanguageFile, KeysAreLowerCaseHexAndKindsAndContextsAreApart) {
  std::string upper = KeyOf("sUninstall Ondavo");
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  // The check only means something if the key has at least one letter digit.
  ASSERT_NE(upper, KeyOf("sUninstall Ondavo"));
  // The same source text appears under three prefixes and contexts, and each must resolve to its
  // own entry.
  LoadFile(HeadingLine + "\n" + upper + "=\"never\"\n" + Entry("sOndavo help", "Hilfe") + "\n" +
           Entry("$DONEDLGOndavo help", "Dialoghilfe") + "\n" + Entry("@Ondavo help", "anders") +
           "\n");
  EXPECT_EQ("Uninstall Ondavo", Tr("Uninstall Ondavo"));
  EXPECT_EQ("Hilfe", Tr("Ondavo help"));
  EXPECT_EQ("Dialoghilfe", Dlg("DONEDLG", "Ondavo help"));
  // A dialog with no entry of its own does not fall back to the plain string entry.
  EXPECT_EQ("Ondavo help", Dlg("SETUPDLG", "Ondavo help"));
  EXPECT_EQ("anders", Tr("Ondavo help", TextOther));
}

TEST_F(LanguageFile, ZeroByteEndsTheSection) {
  // The zero byte ends the section, so the entry after it is never indexed.
  LoadFile(HeadingLine + "\n" + Entry("sa", "A") + "\n" + std::string(1, '\0') +
           Entry("sb", "B") + "\n");
  EXPECT_EQ("A", Tr("a"));
  EXPECT_EQ("b", Tr("b"));
}

TEST_F(LanguageFile, TranslationInPlace) {
  LoadFile(HeadingLine + "\n" + Entry("sUninstall Ondavo", "Ondavo entfernen und alles aufraeumen") +
           "\n");
  char buffer[256] = "Uninstall Ondavo";
  // Source and destination are the same buffer and the translation is longer than the source.
  Language.Translate(buffer, buffer, sizeof(buffer), TextString, nullptr);
  EXPECT_STREQ("Ondavo entfernen und alles aufraeumen", buffer);
}

// ---- Lengths -----------------------------------------------------------------

TEST_F(LanguageFile, LastLineWithoutLineEndStopsAtTheSectionEndAnd255Bytes) {
  std::string longText(300, 'L');
  struct Case {
    const char* What;
    std::string Tail;
    std::string Expected;
  } cases[] = {
      {"closing quote", Entry("sx", "last"), "last"},
      {"no closing quote", KeyOf("sx") + "=\"open ended", "open ended"},
      {"empty translation", KeyOf("sx") + "=\"", ""},
      {"quote beyond 255 bytes", Entry("sx", longText), longText.substr(0, 255)},
      {"inner quote within 255 bytes", Entry("sx", "a\"" + longText), "a"},
  };
  for (const Case& c : cases) {
    Language.Free();
    LoadFile(HeadingLine + "\n" + Entry("sy", "other") + "\n" + c.Tail);
    EXPECT_EQ(c.Expected, Tr("x")) << c.What;
    EXPECT_EQ("other", Tr("y")) << c.What;
  }
}

TEST_F(LanguageFile, LineEndIsNeverPartOfATranslation) {
  // There is no closing quote, so the translation stops at the line end and does not run into the
  // next line.
  LoadFile(HeadingLine + "\n" + KeyOf("sx") + "=\"no closing quote\n" + Entry("sy", "Y") + "\n");
  EXPECT_EQ("no closing quote", Tr("x"));
}

TEST_F(LanguageFile, DestinationIsNeverWrittenPastItsCapacity) {
  std::string huge(3000, 'h');
  // The second entry has no closing quote, so the truncation is checked both with and without a
  // quote to stop at.
  LoadFile(HeadingLine + "\n" + Entry("sx", huge) + "\n" + KeyOf("sy") + "=\"" + huge + "\n");
  for (size_t size : {1u, 2u, 256u, 512u, 1024u}) {
    for (const char* text : {"x", "y"}) {
      std::vector<char> out(size + 64, 'Z');
      Language.Translate(text, out.data(), size, TextString, nullptr);
      // At most size - 1 bytes are copied, followed by a terminator; for size 1 that is just the
      // terminator.
      EXPECT_EQ(size - 1, strlen(out.data())) << text << " into " << size;
      // The 'Z' guard bytes past size show that nothing was written beyond the stated capacity.
      for (size_t i = size; i < out.size(); ++i) ASSERT_EQ('Z', out[i]) << "written at " << i;
    }
  }
  // Nothing fits in no room at all, and nothing is written.
  char none = 'Z';
  Language.Translate("x", &none, 0, TextString, nullptr);
  EXPECT_EQ('Z', none);
}

TEST_F(LanguageFile, ShortenedTranslationKeepsDoubleByteCharactersWhole) {
  std::vector<uint8_t> leads;
  for (int b = 0x81; b <= 0x9F; ++b) leads.push_back((uint8_t)b);
  // Bytes 0x81 to 0x9F are set as lead bytes. The lead-byte table is then rebuilt, because the
  // truncation reads that table.
  mem::SetCodePage(2, leads);
  InitLeadByteTable(&LeadByteTable);
  // "a" then double-byte characters: a cut after 4 bytes would split one.
  LoadFile(HeadingLine + "\n" + Entry("sx", "a\x83\x41\x83\x42\x83\x43") + "\n");
  char out[5];
  Language.Translate("x", out, sizeof(out), TextString, nullptr);
  // There is room for 4 bytes: "a", 0x83, 0x41 and 0x83. The last 0x83 is a lead byte whose trail
  // byte would not fit, so it is dropped and the result is 3 bytes.
  EXPECT_STREQ("a\x83\x41", out);
}

// ---- Searching -----------------------------------------------------------------

TEST_F(LanguageFile, LinearScanFindsTheEntryBehindATooShortLineWithTheSameKey) {
  const std::string key = KeyOf("sx");
  LoadFile(HeadingLine + "\n" + key + "=\n" + key + "=\"found\"\n" + Entry("sy", "Y") + "\n");
  // The sorted lookup lands on the line that has the key but no quoted text and gives nothing.
  // Translate still succeeds through the linear scan.
  EXPECT_EQ(nullptr, Language.FindSorted(key.c_str()));
  ASSERT_NE(nullptr, Language.FindLinear(key.c_str()));
  EXPECT_EQ("found", Tr("x"));
}

TEST_F(LanguageFile, FirstOfTwoEntriesWithTheSameKeyWins) {
  std::string text = HeadingLine + "\n";
  // Fifty other entries make the index sort do real work before the duplicate keys are checked.
  for (int i = 0; i < 50; ++i) text += Entry("sfill" + std::to_string(i), "f") + "\n";
  text += Entry("sx", "first") + "\n" + Entry("sx", "second") + "\n" + Entry("sx", "third") + "\n";
  LoadFile(text);
  EXPECT_EQ("first", Tr("x"));
  const std::string key = KeyOf("sx");
  // Both searches must return the same line, the first one in the file.
  EXPECT_EQ(Language.FindLinear(key.c_str()), Language.FindSorted(key.c_str()));
}

TEST_F(LanguageFile, EveryEntryOfAFullSectionIsFoundThroughTheIndex) {
  std::string text = HeadingLine + "\n";
  int n = 0;
  while (text.size() < 65000) {
    text += Entry("s" + std::to_string(n), "t" + std::to_string(n)) + "\n";
    ++n;
  }
  LoadFile(text);
  // Every line of a nearly full section gets an index item, even after the index has grown many
  // times.
  EXPECT_EQ(n, Language.LineIndex.Count);
  for (int i = 0; i < n; ++i) {
    std::string key = KeyOf("s" + std::to_string(i));
    ASSERT_NE(nullptr, Language.FindSorted(key.c_str())) << i;
    ASSERT_EQ("t" + std::to_string(i), Tr(std::to_string(i)));
  }
  EXPECT_EQ(nullptr, Language.FindSorted("00000000"));
  EXPECT_EQ(nullptr, Language.FindLinear("00000000"));
}

// ---- Read error, direction, strings ---------------------------------------------

TEST_F(LanguageFile, ReadErrorAfterTheHeadingGivesAnEmptySection) {
  // Failing from the second ReadFile on means the heading is found in the first read and the
  // section read after it fails.
  mem::FailFrom(2, "ReadFile", "uninstall.lng");
  LoadFile(HeadingLine + "\n" + Entry("sUninstall Ondavo", "Entfernen") + "\n" +
           Entry("$LTRLTR", "RTL") + "\n");
  EXPECT_TRUE(Language.IsLoaded());
  // The section stays loaded but empty, so even a "$LTRLTR" entry that says RTL has no effect.
  EXPECT_EQ(0, Language.TextSize);
  EXPECT_FALSE(Language.RightToLeft);
  EXPECT_EQ("Uninstall Ondavo", Tr("Uninstall Ondavo"));
  EXPECT_EQ(0, mem::OpenFileCount());
  // A loaded section, empty or not, means strings from the executable's table.
  LoadLibraryWith({{5104, "Library caption"}});
  EXPECT_STREQ("Uninstall Ondavo", LoadText(5104));
}

TEST_F(LanguageFile, DirectionFromTheFileEntryOrTheLibrarysMarker) {
  struct Case {
    const char* Translation;
    bool RightToLeft;
  } cases[] = {{"RTL", true}, {"rtl", false}, {"RTL ", false}, {"LTR", false}};
  for (const Case& c : cases) {
    Language.Free();
    LoadFile(HeadingLine + "\n" + Entry("$LTRLTR", c.Translation) + "\n");
    EXPECT_EQ(c.RightToLeft, Language.RightToLeft) << c.Translation;
  }

  Language.Free();
  // A language library that holds a "SETUPDLG" resource reading "RTL" also marks right to left.
  mem::AddLibrary(std::string(ExeFolder) + "\\odalng.dll", {}, {"SETUPDLG", "RTL"});
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  ASSERT_TRUE(LanguageLibrary.Loaded);
  Language.Load("missing.lng");
  EXPECT_FALSE(Language.IsLoaded());
  // With no file loaded, the direction comes from the library's marker.
  EXPECT_TRUE(Language.RightToLeft);

  // Without the marker, and without a file, left to right.
  LanguageLibrary.Free();
  Language.Load("missing.lng");
  EXPECT_FALSE(Language.RightToLeft);
}

TEST_F(LanguageFile, StringsComeFromTheExecutableWhileAFileIsLoaded) {
  LoadLibraryWith({{5104, "Library caption"}, {5102, "Library help"}});
  LoadFile(HeadingLine + "\n" + Entry("sUninstall Ondavo", "Ondavo entfernen") + "\n" +
           Entry("s", "(leer)") + "\n");
  EXPECT_STREQ("Ondavo entfernen", LoadText(StrUninstallCaption));
  // The executable's string is used as the source text and passed through the file. With no entry,
  // it stays in English.
  EXPECT_STREQ("Ondavo help", LoadText(StrHelpLinkName));  // no translation: the exe's text
  // An unknown string id gives the empty text, whose key is the plain prefix "s" alone, and the
  // file translates that.
  EXPECT_STREQ("(leer)", LoadText(4242));                  // no such string: the empty text
}

TEST_F(LanguageFile, DialogScaleEntry) {
  LoadFile(HeadingLine + "\n" + Entry("$SETUPDLG", "120*110") + "\n" +
           Entry("$CONTEXTITEMS", "120") + "\n");
  DialogScale setup = GetDialogScale("SETUPDLG");
  EXPECT_EQ(120, setup.Horizontal);
  EXPECT_EQ(110, setup.Vertical);
  EXPECT_TRUE(setup.Scaled);
  // "120" has no '*' and a second number, so it does not count as a scale.
  EXPECT_FALSE(GetDialogScale("CONTEXTITEMS").Scaled);
  EXPECT_FALSE(GetDialogScale("DONEDLG").Scaled);
}

// ---- Memory exhaustion --------------------------------------------------------------

TEST_F(LanguageFile, OutOfMemoryDropsTheFileAsIfItWereMissing) {
  // A hundred entries, so that the index grows more than once.
  std::string file = HeadingLine + "\n" + Entry("$LTRLTR", "RTL") + "\n" +
                     Entry("sUninstall Ondavo", "Entfernen") + "\n";
  for (int i = 0; i < 100; ++i) file += Entry("sfiller " + std::to_string(i), "x") + "\n";
  struct Case {
    const char* What;
    const char* Operation;
    int Nth;
    // The section allocation failing leaves code 0, and each index allocation failing leaves code
    // 8. The test only checks these values and does not explain them.
    int Recorded;  // ErrorState's code afterwards
  } cases[] = {
      {"no memory for the section", "MemAlloc", 1, 0},
      {"no memory for the index", "MemRealloc", 1, 8},
      {"no memory to grow the index", "MemRealloc", 2, 8},
      {"no memory at the third growth", "MemRealloc", 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Language.Free();
    mem::Reset();
    Errors = ErrorState();
    // Each case fails a different allocation. The hundred filler entries make sure the second and
    // third index growth actually happen.
    mem::FailFrom(c.Nth, c.Operation);
    LoadFile(file);
    EXPECT_FALSE(Language.IsLoaded());
    EXPECT_EQ(nullptr, Language.LineIndex.Items);
    EXPECT_EQ(0, Language.LineIndex.Count);
    // The file's "$LTRLTR" entry says RTL, but a dropped file must not leave that direction
    // behind.
    EXPECT_FALSE(Language.RightToLeft);
    EXPECT_EQ("Uninstall Ondavo", Tr("Uninstall Ondavo"));
    // Once the file is dropped, strings are no longer the executable's table run through the file,
    // so the caption stays in English.
    EXPECT_STREQ("Uninstall Ondavo", LoadText(StrUninstallCaption));
    EXPECT_EQ(c.Recorded, Errors.Code);
    EXPECT_EQ(0, mem::OpenFileCount());
  }
  // The same file with memory to spare.
  Language.Free();
  mem::Reset();
  LoadFile(file);
  EXPECT_EQ("Entfernen", Tr("Uninstall Ondavo"));
  // With enough memory the same file loads fully, which shows the failures above came from memory
  // alone.
  EXPECT_TRUE(Language.RightToLeft);
}

}  // namespace
