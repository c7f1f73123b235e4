// A new release's template with the translator's work carried over, and the
// translation's progress per dialog.
#include <string>
#include <vector>

#include "LngCheck.h"
#include "LngMutator.h"
#include "LngStats.h"
#include "LngToolCatalogue.h"
#include "LngUpdate.h"
#include "LngWriter.h"
#include "MachineFixture.h"

namespace {

// Release 1 had "Delete %s" and an ARJ check box; release 2 words the
// string otherwise and has a "Select all" button instead.
const SystemText Caption = StringText("Uninstall Ondavo", "string 5104");
const SystemText OldDelete = StringText("Delete %s", "string 5106");
const SystemText NewDelete = StringText("You should delete %s manually", "string 5106");
const SystemText Ok = DialogText("SETUPDLG", "OK", "PUSHBUTTON IDOK");
const SystemText Help = DialogText("SETUPDLG", "Help", "PUSHBUTTON IDHELP");
const SystemText Arj = DialogText("SETUPDLG", "ARJ", "AUTOCHECKBOX 5104");
const SystemText SelectAll = DialogText("SETUPDLG", "Select &all", "PUSHBUTTON IDC_SELECT_ALL");
const SystemText Done = DialogText("DONEDLG", "Done", "PUSHBUTTON IDOK");
const SystemText Scale = ScaleText("SETUPDLG");
const SystemText Direction = DirectionText();

const std::vector<SystemText> Release1 = {Caption, OldDelete, Ok, Help, Arj, Done, Scale,
                                          Direction};
const std::vector<SystemText> Release2 = {Caption, NewDelete, Ok, Help, SelectAll, Done, Scale,
                                          Direction};

std::string Comment(const SystemText& text, bool untranslated = false) {
  return "; " + text.What + (untranslated ? " (untranslated)" : "") + "\r\n";
}

// A translator's file for release 1, written from its template: own lines
// below the heading, Japanese-looking bytes whose second byte is a
// backslash, escapes, a text left in English, a duplicate, and a line that
// is no entry.
std::string TranslatorsFile() {
  std::string notes = WriteLanguageFile({}, TemplateText, true);
  return notes + "\r\n; Deutsch von Anna\r\nfree text of the translator\r\n\r\n" +
         Comment(Caption) + Entry(Caption, "Ondavo entfernen \x95\x5c\x8e\xa6 C:\\Programme") +
         "  trailing words\r\n\r\n" +
         Comment(OldDelete) + Entry(OldDelete, "%s l\xf6schen\\r\\n(\\\"von Hand\\\")") +
         "\r\n\r\n" +
         Comment(Ok) + Entry(Ok, "OK") + "\r\n\r\n" +
         Comment(Help, true) + Entry(Help, "Help") + "\r\n" +
         Comment(Arj) + Entry(Arj, "ARJ-Archiv") + "\r\n" +
         Entry(Ok, "Gut") + "\r\n" +
         Done.Key + " = \"Fertig\"\r\n" +
         Comment(Scale) + Entry(Scale, "120*110") + "\r\n" +
         Comment(Direction) + Entry(Direction, "RTL") + "\r\n";
}

std::string Updated(const std::string& old, const std::vector<SystemText>& catalogue,
                    UpdateCounts* counts = nullptr) {
  std::string updated, error;
  UpdateCounts ignored;
  EXPECT_TRUE(UpdateLanguageFile(old, catalogue, &updated, counts ? counts : &ignored, &error))
      << error;
  return updated;
}

std::string Section(const std::string& file) { return file.substr(file.find("***messages***")); }

class LngToolUpdate : public MachineFixture {
 protected:
  void TearDown() override {
    Language.Free();
    MachineFixture::TearDown();
  }
  // What the program shows for a text with this file.
  static std::string Shown(const std::string& file, const SystemText& text) {
    LoadLanguage(file);
    return Shown(text);
  }
  static void LoadLanguage(const std::string& file) {
    Language.Free();
    mem::AddFile("C:\\Program Files\\Ondavo\\uninstall.lng", file);
    Language.Load("uninstall.lng");
  }
  // What the program shows for a text with the file loaded.
  static std::string Shown(const SystemText& text) {
    std::vector<char> out(text.Capacity);
    bool isString = text.Kind == KindString;
    Language.Translate(text.English.c_str(), out.data(), out.size(),
                       isString ? TextString : TextDialog,
                       isString ? nullptr : text.Context.c_str());
    return out.data();
  }
};

TEST_F(LngToolUpdate, CarriesTranslationsIntoTheNewTemplate) {
  const std::string old = TranslatorsFile();
  UpdateCounts counts;
  const std::string updated = Updated(old, Release2, &counts);
  const std::string expected =
      "***messages***\r\n" +
      ("\r\n" + Comment(Caption) +
       Entry(Caption, "Ondavo entfernen \x95\x5c\x8e\xa6 C:\\Programme") + "\r\n") +
      ("\r\n" + Comment(NewDelete, true) + Entry(NewDelete, "You should delete %s manually") +
       "\r\n") +
      ("\r\n" + Comment(Ok) + Entry(Ok, "OK") + "\r\n") +
      ("\r\n" + Comment(Help, true) + Entry(Help, "Help") + "\r\n") +
      ("\r\n" + Comment(SelectAll, true) + Entry(SelectAll, "Select &all") + "\r\n") +
      ("\r\n" + Comment(Done, true) + Entry(Done, "Done") + "\r\n") +
      ("\r\n" + Comment(Scale) + Entry(Scale, "120*110") + "\r\n") +
      ("\r\n" + Comment(Direction) + Entry(Direction, "RTL") + "\r\n") +
      "\r\n"
      "; Deutsch von Anna\r\n"
      "free text of the translator\r\n"
      "\r\n\r\n; ---- Entries the program does not use: texts it no longer has, duplicates and "
      "lines that are no entries, kept so that no translation is lost.\r\n" +
      ("\r\n; obsolete: string 5106\r\n;" +
       Entry(OldDelete, "%s l\xf6schen\\r\\n(\\\"von Hand\\\")") + "\r\n") +
      ("\r\n; obsolete: SETUPDLG AUTOCHECKBOX 5104\r\n;" + Entry(Arj, "ARJ-Archiv") + "\r\n") +
      ("\r\n; unused: duplicate of SETUPDLG PUSHBUTTON IDOK\r\n;" + Entry(Ok, "Gut") + "\r\n") +
      ("\r\n; unused: not an entry\r\n;" + Done.Key + " = \"Fertig\"\r\n");
  EXPECT_EQ(expected, Section(updated));
  const std::string note = WriteLanguageFile({}, TemplateText, true);
  EXPECT_EQ(note.substr(0, note.find("***messages***")),
            updated.substr(0, updated.find("***messages***")))
      << "the note is the current one";
  EXPECT_EQ(5, counts.Carried);       // caption, OK, Help, scale, direction
  EXPECT_EQ(4, counts.Untranslated);  // the new string, Help, Select all, Done
  EXPECT_EQ(4, counts.Kept);

  EXPECT_EQ(updated, Updated(updated, Release2)) << "a second run changes nothing";
  for (const SystemText& text : {Caption, Ok, Scale, Direction})
    EXPECT_EQ(Shown(old, text), Shown(updated, text)) << text.What;
  EXPECT_EQ("Ondavo entfernen \x95\x5c\x8e\xa6 C:\\Programme", Shown(updated, Caption));
  std::vector<Finding> findings = CheckLanguageFile(updated, Release2).Findings;
  for (const Finding& f : findings) EXPECT_FALSE(f.Error) << f.Line << ": " << f.Message;

  // Back to release 1: the kept translations come back, the new texts go.
  const std::string back = Updated(updated, Release1);
  EXPECT_EQ("%s l\xf6schen\r\n(\"von Hand\")", Shown(back, OldDelete));
  EXPECT_EQ("ARJ-Archiv", Shown(back, Arj));
  EXPECT_NE(std::string::npos, back.find("; obsolete: SETUPDLG PUSHBUTTON IDC_SELECT_ALL\r\n;"))
      << back;
}

// On damaged files too: a second run changes nothing, and every text the
// check finds translated without an error looks the same afterwards.
TEST_F(LngToolUpdate, KeepsWhatTheProgramShowsOnGeneratedFiles) {
  std::vector<SystemText> catalogue = SystemCatalogueOf(ODA_SOURCE_DIR);
  std::vector<std::pair<std::string, std::string>> seeds =
      LanguageFileSeeds(ODA_SOURCE_DIR, catalogue);
  for (size_t s = seeds.size() - SampleSeeds; s < seeds.size(); ++s) {
    Mutator mutator(catalogue, (unsigned)(2000 + s));
    for (int i = 0; i < 60; ++i) {
      std::string old = mutator.Mutate(seeds[s].second), updated, again, error;
      UpdateCounts counts;
      if (!UpdateLanguageFile(old, catalogue, &updated, &counts, &error)) continue;
      ASSERT_TRUE(UpdateLanguageFile(updated, catalogue, &again, &counts, &error));
      ASSERT_EQ(updated, again) << seeds[s].first << ", mutation " << i;
      CheckReport report = CheckLanguageFile(old, catalogue);
      LoadLanguage(updated);
      for (const KeyOutcome& outcome : report.Keys) {
        if (outcome.State != KeyTranslated || outcome.Error) continue;
        ASSERT_EQ(outcome.Translation, Shown(*outcome.Text))
            << seeds[s].first << ", mutation " << i << ": " << outcome.Text->What;
      }
    }
  }
}

TEST(LngToolUpdateInput, FilesFromBeforeTheMarksAndNoLanguageFile) {
  // A file whose note does not know the mark: texts still in English count
  // as untranslated and get the mark.
  std::string old = "Some note\r\n***messages***\r\n" + Comment(Ok) + Entry(Ok, "OK") + "\r\n" +
                    Comment(Help) + Entry(Help, "Hilfe") + "\r\n";
  std::string updated = Updated(old, {Ok, Help});
  EXPECT_NE(std::string::npos, updated.find(Comment(Ok, true) + Entry(Ok, "OK"))) << updated;
  EXPECT_NE(std::string::npos, updated.find(Comment(Help) + Entry(Help, "Hilfe"))) << updated;

  std::string result, error;
  UpdateCounts counts;
  EXPECT_FALSE(UpdateLanguageFile("just some text, no heading", {Ok}, &result, &counts, &error));
  EXPECT_NE(std::string::npos, error.find("no heading")) << error;
}

TEST(LngToolStats, CountsPerDialogAndForTheStrings) {
  std::vector<StatsRow> rows = TranslationStats(TranslatorsFile(), Release2);
  struct Row {
    const char* group;
    int translated, untranslated, obsolete;
  } expected[] = {
      {"strings", 1, 1, 1},      // the caption; the reworded string; its old translation
      {"SETUPDLG", 1, 2, 1},     // OK (left English on purpose: no mark); Help, Select all; ARJ
      {"CONTEXTITEMS", 0, 0, 0},
      {"DONEDLG", 0, 1, 0},      // its line is no entry
      {"all", 2, 4, 2},
  };
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), rows.size()) << FormatStats(rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(expected[i].group, rows[i].Group);
    EXPECT_EQ(expected[i].translated, rows[i].Translated) << rows[i].Group;
    EXPECT_EQ(expected[i].untranslated, rows[i].Untranslated) << rows[i].Group;
    EXPECT_EQ(expected[i].obsolete, rows[i].Obsolete) << rows[i].Group;
  }
  EXPECT_EQ(
      "               translated untranslated obsolete  percent\n"
      "strings                 1            1        1      50%\n"
      "SETUPDLG                1            2        1      33%\n"
      "CONTEXTITEMS            0            0        0        -\n"
      "DONEDLG                 0            1        0       0%\n"
      "all                     2            4        2      33%\n",
      FormatStats(rows));

  // The update changes none of the figures but the obsolete ones' place.
  std::string updated = Updated(TranslatorsFile(), Release2);
  EXPECT_EQ(FormatStats(rows), FormatStats(TranslationStats(updated, Release2)));
  std::vector<StatsRow> unknown = TranslationStats(
      "***messages***\r\n; something else\r\n0badc0de=\"x\"\r\n", Release2);
  EXPECT_EQ("other", unknown[unknown.size() - 2].Group) << FormatStats(unknown);
  EXPECT_EQ(1, unknown[unknown.size() - 2].Obsolete);
}

}  // namespace
