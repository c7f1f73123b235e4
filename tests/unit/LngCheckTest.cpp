// The translator's check: what it finds in a bad file, and that what it says
// the program shows for each text is what the program shows.
#include <algorithm>
#include <string>
#include <vector>

#include "LngCheck.h"
#include "LngMutator.h"
#include "LngToolCatalogue.h"
#include "LngWriter.h"
#include "MachineFixture.h"
#include "ReaderAgreement.h"
#include "platform/Text.h"

namespace {

// Renders findings one per line as "line error: message" or "line warning: message". The result is
// appended to failed expectations, so the whole report shows.
std::string Listing(const std::vector<Finding>& findings) {
  std::string list;
  for (const Finding& f : findings)
    list += std::to_string(f.Line) + (f.Error ? " error: " : " warning: ") + f.Message + "\n";
  return list;
}

// True when a finding on that line with that severity contains words. An empty words matches any
// message, which the negative checks use to say a line has no finding of that severity.
bool Has(const std::vector<Finding>& findings, int line, bool error, const std::string& words) {
  for (const Finding& f : findings)
    if (f.Line == line && f.Error == error && f.Message.find(words) != std::string::npos)
      return true;
  return false;
}

TEST(LngToolCheck, FindsWhatTranslatorsGetWrong) {
  std::vector<SystemText> catalogue = SmallCatalogue();
  // The six texts of SmallCatalogue by position: caption, delete string, OK and Help buttons,
  // dialog scale and text direction.
  const SystemText &caption = catalogue[0], &del = catalogue[1], &ok = catalogue[2],
                   &help = catalogue[3], &scale = catalogue[4], &direction = catalogue[5];
  // The delete key with its letters raised: it differs from a catalogue key only in case.
  std::string upper = del.Key;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const std::string file =
      "before the heading: anything\r\n"                       // 1
      "***messages***\r\n"                                     // 2
      "; a comment\r\n"                                        // 3
      + Entry(caption, "Entfernen") + "\r\n"                   // 4
      + Entry(caption, "Nochmal") + "\r\n"                     // 5 duplicate
      + upper + "=\"Loeschen %s\"\r\n"                         // 6 upper case
      "0badc0de=\"nothing of the system\"\r\n"                 // 7 matches nothing
      "free text\r\n"                                          // 8 warning only
      + ok.Key + " = \"Gut\"\r\n"                              // 9 not an entry, yet taken
      + help.Key + "=\"Hilfe\r\n"                              // 10 no closing quote
      + Entry(scale, std::string(600, '1') + "*110") + "\n"    // 11 too long
      + Entry(direction, "rtl") + "\r";                        // 12 direction warning
  std::vector<Finding> findings = CheckLanguageFile(file, catalogue).Findings;
  EXPECT_TRUE(Has(findings, 5, true, "duplicate key")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 6, true, "upper case")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 7, true, "matches no text")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 8, false, "not an entry")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 9, true, "still takes this line for SETUPDLG PUSHBUTTON IDOK and "
                                     "shows \" \"Gut\"")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 10, true, "no closing double quote")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 11, true, "holds 511")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 12, false, "only RTL")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 0, false, "string 5106")) << Listing(findings);
  EXPECT_FALSE(Has(findings, 3, false, "")) << "comments are no findings";
  EXPECT_FALSE(Has(findings, 4, true, "")) << "a good entry";
  EXPECT_EQ(9u, findings.size()) << Listing(findings);

  // Placeholders, a bad scale, the section's limit.
  std::string limits = "***messages***\n";                              // 1
  limits += Entry(del, "Loeschen") + "\n";                              // 2
  // "120" lacks the asterisk of the "100*100" form, so this draws only a warning.
  limits += Entry(scale, "120") + "\n";                                 // 3
  // After this comment line the file holds 65536 - 10 + 1 = 65527 bytes, 9 short of 65536, so the
  // next entry reaches across the limit.
  limits += std::string(65536 - limits.size() - 10, ';') + "\n";        // 4
  limits += Entry(ok, "Gut") + "\n";                                    // 5: across the limit
  limits += Entry(help, "Hilfe") + "\n";                                // 6
  findings = CheckLanguageFile(limits, catalogue).Findings;
  EXPECT_TRUE(Has(findings, 2, true, "%s")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 3, false, "without an asterisk")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 5, true, "cut by the end")) << Listing(findings);
  EXPECT_TRUE(Has(findings, 6, true, "beyond the first 65536 bytes")) << Listing(findings);

  findings = CheckLanguageFile(std::string(200000, ' ') + "***messages***\n", catalogue).Findings;
  EXPECT_TRUE(Has(findings, 1, true, "beyond the first 130,832 bytes")) << Listing(findings);
  findings = CheckLanguageFile("no heading at all, only text", catalogue).Findings;
  EXPECT_TRUE(Has(findings, 0, true, "no heading")) << Listing(findings);
}

// CountPlaceholders must agree with FormatText. Each format is filled with three \x01 arguments,
// and the \x01 bytes in the output count the placeholders FormatText actually filled.
TEST(LngToolCheck, CountsPlaceholdersAsFormatTextFillsThem) {
  for (const char* format : {"%s", "%%s", "%%%s", "100%% of %s", "%", "%%", "%%%%s", "%s%s",
                             "50% %s", "%d %s", "s%", ""}) {
    char out[64];
    // No format here contains \x01, so each one in out comes from an argument. Three arguments
    // cover the most placeholders any case has, two in "%s%s".
    FormatText(out, sizeof(out), format, "\x01", "\x01", "\x01");
    int filled = (int)std::count(out, out + strlen(out), '\x01');
    EXPECT_EQ(filled, CountPlaceholders(format)) << format;
  }
}

TEST(LngToolCheck, WarnsOfDoubleByteCharactersEndingInABackslash) {
  const SystemText help = SmallCatalogue()[3];
  struct Case {
    const char* body;
    std::vector<unsigned> codePages;
    const char* warning;  // names these code pages, or null for no warning
  } cases[] = {
      {"\x83\\n", {932}, "code page 932"},          // the "n" follows the character
      {"\x83\\\\x", {932}, "code page 932"},        // a doubled backslash is read as one
      {"\x83\\\"", {932, 936, 949, 950}, "code page 932, 936, 949, 950"},
      {"\x83\\x", {932}, nullptr},                  // no escape letter follows
      {"\xA0\\n", {932}, nullptr},                  // 0xA0 leads nothing in 932
      {"\xA0\\n", {936, 949, 950}, "code page 936, 949, 950"},
      {"\x83\\n", {1252}, nullptr},
      {"a\\n\x83\x40", {932}, nullptr},             // an escape after a single-byte letter
      {"\x83\x83\\n", {932}, nullptr},              // 83 83 is one character; then \n
  };
  for (const Case& c : cases) {
    std::string file = "***messages***\r\n" + Entry(help, c.body) + "\r\n";
    std::vector<Finding> findings = CheckLanguageFile(file, {help}, c.codePages).Findings;
    bool warned = Has(findings, 2, false, "double-byte character");
    EXPECT_EQ(c.warning != nullptr, warned) << c.body << "\n" << Listing(findings);
    if (c.warning) {
      EXPECT_TRUE(Has(findings, 2, false, c.warning)) << Listing(findings);
    }
    EXPECT_FALSE(Has(findings, 2, true, "")) << "a warning, no error: " << Listing(findings);
  }
}

// Language is state shared across tests, so TearDown frees it before the machine's own teardown
// runs.
class LngToolAgreement : public MachineFixture {
 protected:
  void TearDown() override {
    Language.Free();
    MachineFixture::TearDown();
  }
};

// For each small file, the check's outcome for one text must match the case: its state, the text
// shown, and whether its line has an error. DisagreementWithProgram must also find no difference
// from the program itself.
TEST_F(LngToolAgreement, TheCheckSaysWhatTheProgramShows) {
  std::vector<SystemText> catalogue = SmallCatalogue();
  const SystemText &del = catalogue[1], &ok = catalogue[2], &help = catalogue[3];
  const std::string heading = "***messages***\r\n";
  // A 100-byte body followed by a double quote: an inner quote the program may take as the end of
  // the text.
  const std::string inner = std::string(100, 'a') + "\"";
  // A comment line of 1 + 65536 + 2 = 65539 bytes, which pushes the next entry beyond the
  // section's first 65536 bytes.
  const std::string padding = ";" + std::string(65536, 'x') + "\r\n";
  // The first two rows differ by one byte. A body of 100 + 1 + 154 = 255 bytes is cut at the inner
  // quote and shows only the 100 a's. With 153 b's, 254 bytes keep their closing quote and show
  // everything.
  struct Case {
    const char* what;
    std::string file;
    const SystemText* text;
    KeyState state;
    std::string shown;
    const char* finding;  // words of an error on the text's line, or null for none
  } cases[] = {
      {"255 bytes on a last line without line end: cut at an inner quote",
       heading + Entry(help, inner + std::string(154, 'b')), &help, KeyTranslated,
       std::string(100, 'a'), "cut at 255"},
      {"254 bytes on that line keep their closing quote",
       heading + Entry(help, inner + std::string(153, 'b')), &help, KeyTranslated,
       inner + std::string(153, 'b'), nullptr},
      {"a raw form feed ends the line for the program", heading + Entry(help, "Hil\ffe") + "\r\n",
       &help, KeyTranslated, "Hil", "no closing double quote"},
      {"%%s is a percent sign and an s, no placeholder",
       heading + Entry(del, "Loesche 100%%s") + "\r\n", &del, KeyTranslated, "Loesche 100%%s",
       "has 0 %s"},
      {"%% beside %s", heading + Entry(del, "Loesche %s (100%%)") + "\r\n", &del, KeyTranslated,
       "Loesche %s (100%%)", nullptr},
      {"an escaped line feed stays in the entry",
       heading + Entry(help, "Zeile\\nzwei \\\"drei\\\"") + "\r\n", &help, KeyTranslated,
       "Zeile\nzwei \"drei\"", nullptr},
      {"a line of the bare key hides nothing: the scan finds the entry",
       heading + ok.Key + "\r\n" + Entry(ok, "Gut") + "\r\n", &ok, KeyTranslated, "Gut", nullptr},
      {"a line of the bare key hides a later line that is no entry",
       heading + ok.Key + "\r\n" + ok.Key + "  \"Gut\"\r\n", &ok, KeyMissing, "", nullptr},
      {"the sorted index takes a line that is no entry",
       heading + ok.Key + "  \"Gut\"\r\n" + Entry(ok, "Prima") + "\r\n", &ok, KeyTranslated,
       "\"Gut", "not an entry"},
      {"a line that is no entry, longer than the destination",
       heading + del.Key + std::string(300, 'x') + "\r\n", &del, KeyTranslated,
       std::string(255, 'x'), "not an entry"},
      {"beyond the section's first 65536 bytes",
       heading + padding + Entry(ok, "Gut") + "\r\n", &ok, KeyUnreachable, "", nullptr},
      {"after a zero byte", heading + std::string(1, '\0') + Entry(ok, "Gut") + "\r\n", &ok,
       KeyUnreachable, "", nullptr},
      {"before the heading", Entry(ok, "Gut") + "\r\n" + heading, &ok, KeyUnreachable, "",
       nullptr},
      {"no entry at all", heading + Entry(help, "Hilfe") + "\r\n", &ok, KeyMissing, "", nullptr},
  };
  for (const Case& c : cases) {
    CheckReport report = CheckLanguageFile(c.file, catalogue);
    const KeyOutcome* outcome = nullptr;
    // Keeps the last outcome carrying the text's key. The ASSERT stops this case if there is none.
    for (const KeyOutcome& o : report.Keys)
      if (o.Text->Key == c.text->Key) outcome = &o;
    ASSERT_NE(nullptr, outcome) << c.what;
    EXPECT_EQ(c.state, outcome->State) << c.what;
    EXPECT_EQ(c.shown, outcome->Translation) << c.what;
    // Error must be set exactly when the case names an error, and that error must sit on the
    // outcome's own line.
    EXPECT_EQ(c.finding != nullptr, outcome->Error) << c.what << "\n" << Listing(report.Findings);
    if (c.finding) {
      EXPECT_TRUE(Has(report.Findings, outcome->Line, true, c.finding))
          << c.what << "\n" << Listing(report.Findings);
    }
    EXPECT_EQ("", DisagreementWithProgram(c.file, catalogue)) << c.what;
  }
}

// Property test with seeds from the fuzz corpus, the two sample files and the written template.
// Each seed is checked unmutated and then in mutated copies, and none may make the check disagree
// with the program.
TEST_F(LngToolAgreement, HoldsForGeneratedFiles) {
  std::vector<SystemText> catalogue = SystemCatalogueOf(ODA_SOURCE_DIR);
  std::vector<std::pair<std::string, std::string>> bases =
      LanguageFileSeeds(ODA_SOURCE_DIR, catalogue);
  // With three sample seeds, 8 seeds means at least five corpus files.
  ASSERT_GE(bases.size(), 8u) << "the fuzz corpus or the samples are missing";
  int files = 0;
  for (size_t b = 0; b < bases.size(); ++b) {
    EXPECT_EQ("", DisagreementWithProgram(bases[b].second, catalogue)) << bases[b].first;
    // The last SampleSeeds seeds are the samples and the template. They get 250 mutations each,
    // and corpus files get 20.
    bool sample = b + SampleSeeds >= bases.size();
    // Seeding with 1000 + b gives each seed the same mutations on every run, so a reported
    // mutation index can be reproduced.
    Mutator mutator(catalogue, (unsigned)(1000 + b));
    for (int i = 0; i < (sample ? 250 : 20); ++i, ++files) {
      std::string file = mutator.Mutate(bases[b].second);
      std::string disagreement = DisagreementWithProgram(file, catalogue);
      // Stops at the first disagreement and shows up to 4000 bytes of the mutated file, escaped.
      ASSERT_EQ("", disagreement) << bases[b].first << ", mutation " << i << "\n"
                                  << EscapeForEntry(file.substr(0, 4000));
    }
  }
  // The three sample seeds give 750 files, so passing needs at least three corpus seeds at 20
  // files each.
  EXPECT_GT(files, 800);
}

}  // namespace
