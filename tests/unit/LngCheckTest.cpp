// The translator's check: what it finds in a bad file, and that what it says
// the program shows for each text is what the program shows.
#include <ctype.h>
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LngCheck.h"
#include "LngToolCatalogue.h"
#include "LngWriter.h"
#include "MachineFixture.h"
#include "RcScript.h"
#include "ReaderAgreement.h"
#include "platform/Text.h"

namespace {

std::string Listing(const std::vector<Finding>& findings) {
  std::string list;
  for (const Finding& f : findings)
    list += std::to_string(f.Line) + (f.Error ? " error: " : " warning: ") + f.Message + "\n";
  return list;
}

bool Has(const std::vector<Finding>& findings, int line, bool error, const std::string& words) {
  for (const Finding& f : findings)
    if (f.Line == line && f.Error == error && f.Message.find(words) != std::string::npos)
      return true;
  return false;
}

TEST(LngToolCheck, FindsWhatTranslatorsGetWrong) {
  std::vector<SystemText> catalogue = SmallCatalogue();
  const SystemText &caption = catalogue[0], &del = catalogue[1], &ok = catalogue[2],
                   &help = catalogue[3], &scale = catalogue[4], &direction = catalogue[5];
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
  limits += Entry(scale, "120") + "\n";                                 // 3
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

TEST(LngToolCheck, CountsPlaceholdersAsFormatTextFillsThem) {
  for (const char* format : {"%s", "%%s", "%%%s", "100%% of %s", "%", "%%", "%%%%s", "%s%s",
                             "50% %s", "%d %s", "s%", ""}) {
    char out[64];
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

class LngToolAgreement : public MachineFixture {
 protected:
  void TearDown() override {
    Language.Free();
    MachineFixture::TearDown();
  }
};

TEST_F(LngToolAgreement, TheCheckSaysWhatTheProgramShows) {
  std::vector<SystemText> catalogue = SmallCatalogue();
  const SystemText &del = catalogue[1], &ok = catalogue[2], &help = catalogue[3];
  const std::string heading = "***messages***\r\n";
  const std::string inner = std::string(100, 'a') + "\"";
  const std::string padding = ";" + std::string(65536, 'x') + "\r\n";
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
    for (const KeyOutcome& o : report.Keys)
      if (o.Text->Key == c.text->Key) outcome = &o;
    ASSERT_NE(nullptr, outcome) << c.what;
    EXPECT_EQ(c.state, outcome->State) << c.what;
    EXPECT_EQ(c.shown, outcome->Translation) << c.what;
    EXPECT_EQ(c.finding != nullptr, outcome->Error) << c.what << "\n" << Listing(report.Findings);
    if (c.finding) {
      EXPECT_TRUE(Has(report.Findings, outcome->Line, true, c.finding))
          << c.what << "\n" << Listing(report.Findings);
    }
    EXPECT_EQ("", DisagreementWithProgram(c.file, catalogue)) << c.what;
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Random damage of the kinds that make the program read a file otherwise
// than its author thought: line ends, quotes, escapes, keys, lengths near
// 255 bytes and the section's 64 KiB, zero bytes, lines that only begin like
// entries.
class Mutator {
 public:
  Mutator(const std::vector<SystemText>& catalogue, unsigned seed)
      : Catalogue(catalogue), Random(seed) {}

  std::string Mutate(std::string file) {
    int count = 1 + Pick(3);
    for (int i = 0; i < count; ++i) file = Once(file);
    return file;
  }

 private:
  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(Random) : 0; }
  const SystemText& AnyText() { return Catalogue[Pick(Catalogue.size())]; }

  size_t LineStart(const std::string& file) {
    size_t at = Pick(file.size() + 1);
    while (at > 0 && file[at - 1] != '\n' && file[at - 1] != '\r') --at;
    return at;
  }

  std::string Body(size_t length) {
    static const char pieces[] = "ab \"\\nrt%s&\xe9\x83";
    std::string body;
    while (body.size() < length) body += pieces[Pick(sizeof(pieces) - 1)];
    return body;
  }

  std::string Once(std::string file) {
    static const char bytes[] = {'"', '\\', '\r', '\n', '\f', '\0', 'n', '=', ' ', ';', 'A'};
    size_t at = Pick(file.size() + 1);
    switch (Pick(11)) {
      case 0:
        return file.insert(at, 1, bytes[Pick(sizeof(bytes))]);
      case 1:
        return file.erase(at, 1 + Pick(20));
      case 2: {  // a copy of a line elsewhere
        size_t from = LineStart(file), end = file.find_first_of("\r\n", from);
        std::string line = file.substr(from, end == std::string::npos ? end : end - from);
        return file.insert(LineStart(file), line + "\r\n");
      }
      case 3: {  // a line end becomes a form feed
        size_t end = file.find_first_of("\r\n", at);
        if (end != std::string::npos) file[end] = '\f';
        return file;
      }
      case 4: {  // a last line without line end, near 255 bytes
        while (!file.empty() && (file.back() == '\r' || file.back() == '\n')) file.pop_back();
        static const size_t lengths[] = {250, 253, 254, 255, 256, 300};
        std::string body = Body(lengths[Pick(6)]);
        return file + "\r\n" + AnyText().Key + "=\"" + body + (Pick(2) ? "\"" : "");
      }
      case 5: {  // an entry meets the end of the section's 64 KiB
        size_t heading = file.find("***messages**");
        if (heading == std::string::npos) return file;
        size_t line = LineStart(file);
        if (line <= heading) return file;
        size_t shift = heading + 65536 - line - 15 + Pick(24);
        if (shift > 70000) return file;
        return file.insert(line, ";" + std::string(shift, 'x') + "\r\n");
      }
      case 6: {  // a key's digit in upper case
        size_t line = LineStart(file);
        for (size_t i = line; i < line + 8 && i < file.size(); ++i)
          if (file[i] >= 'a' && file[i] <= 'f') return file.replace(i, 1, 1, (char)toupper(file[i]));
        return file;
      }
      case 7: {  // a line that only begins like an entry
        static const char* tails[] = {"", "=", "= \"x\"", " x", "=\"", "=\"\"", "=x\"y\""};
        return file.insert(LineStart(file), AnyText().Key + tails[Pick(7)] + "\r\n");
      }
      case 8:
        return file.insert(LineStart(file), AnyText().Key + "=\"" + Body(Pick(40)) + "\"\r\n");
      case 9:
        return file.substr(0, at);
      default: {  // escapes against line ends and quotes
        static const char* pieces[] = {"\\\r", "\\\"", "\\\\\"", "\"\\", "\\\n"};
        return file.insert(at, pieces[Pick(5)]);
      }
    }
  }

  const std::vector<SystemText>& Catalogue;
  std::mt19937 Random;
};

TEST_F(LngToolAgreement, HoldsForGeneratedFiles) {
  RcScript rc;
  std::string error;
  std::vector<SystemText> catalogue;
  ASSERT_TRUE(ReadRcScript(std::string(ODA_SOURCE_DIR) + "/resources/uninstall.rc", &rc, &error));
  ASSERT_TRUE(BuildCatalogue(rc, &catalogue, &error)) << error;

  std::vector<std::pair<std::string, std::string>> bases;  // name, bytes
  std::string corpus = std::string(ODA_SOURCE_DIR) + "/tests/fuzz/corpus/language";
  if (DIR* dir = opendir(corpus.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.')
        bases.push_back({entry->d_name, ReadBytes(corpus + "/" + entry->d_name)});
    closedir(dir);
  }
  ASSERT_GE(bases.size(), 5u) << "the fuzz corpus is missing";
  std::vector<std::string> samples = {"pseudo.lng", "rtl.lng"};
  for (const std::string& name : samples)
    bases.push_back({name, ReadBytes(std::string(ODA_SOURCE_DIR) + "/resources/lang/" + name)});
  bases.push_back({"template", WriteLanguageFile(catalogue, TemplateText, true)});

  int files = 0;
  for (size_t b = 0; b < bases.size(); ++b) {
    EXPECT_EQ("", DisagreementWithProgram(bases[b].second, catalogue)) << bases[b].first;
    bool sample = b + samples.size() + 1 >= bases.size();
    Mutator mutator(catalogue, (unsigned)(1000 + b));
    for (int i = 0; i < (sample ? 250 : 20); ++i, ++files) {
      std::string file = mutator.Mutate(bases[b].second);
      std::string disagreement = DisagreementWithProgram(file, catalogue);
      ASSERT_EQ("", disagreement) << bases[b].first << ", mutation " << i << "\n"
                                  << EscapeForEntry(file.substr(0, 4000));
    }
  }
  EXPECT_GT(files, 800);
}

}  // namespace
