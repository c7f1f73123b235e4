// The translator's tool: what it reads from the resource script, and that the
// files it writes translate every text in the running system.
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "LngCheck.h"
#include "LngWriter.h"
#include "MachineFixture.h"
#include "RcScript.h"
#include "localisation/DialogGeometry.h"

namespace {

const std::string Script = std::string(ODA_SOURCE_DIR) + "/resources/uninstall.rc";

// Failures are recorded, but the test goes on with whatever catalogue was built.
std::vector<SystemText> SystemCatalogue() {
  RcScript rc;
  std::string error;
  std::vector<SystemText> catalogue;
  EXPECT_TRUE(ReadRcScript(Script, &rc, &error)) << error;
  EXPECT_TRUE(BuildCatalogue(rc, &catalogue, &error)) << error;
  return catalogue;
}

// The first text with that English whose What begins with whatPrefix, or null.
const SystemText* Find(const std::vector<SystemText>& catalogue, const std::string& english,
                       const std::string& whatPrefix) {
  for (const SystemText& t : catalogue)
    if (t.English == english && t.What.compare(0, whatPrefix.size(), whatPrefix) == 0) return &t;
  return nullptr;
}

// Counts by What prefix fix how many texts each part of the script yields: 13 strings, 28 for
// SETUPDLG, 15 for CONTEXTITEMS and one direction entry.
TEST(LngToolScript, ReadsTheSystemsTextsAsItsWindowsHoldThem) {
  std::vector<SystemText> catalogue = SystemCatalogue();
  auto count = [&](const std::string& prefix) {
    return std::count_if(catalogue.begin(), catalogue.end(), [&](const SystemText& t) {
      return t.What.compare(0, prefix.size(), prefix) == 0;
    });
  };
  EXPECT_EQ(13, count("string "));
  // 28 controls, two of them without text; the caption; the scale entry.
  EXPECT_EQ(26 + 2, count("SETUPDLG "));
  EXPECT_EQ(13 + 2, count("CONTEXTITEMS "));
  EXPECT_EQ(1, count("text direction"));

  const SystemText* ok = Find(catalogue, "OK", "SETUPDLG");
  ASSERT_NE(nullptr, ok);
  EXPECT_EQ("a8604cfa", ok->Key);
  EXPECT_EQ(1024u, ok->Capacity);
  EXPECT_NE(nullptr, Find(catalogue, "&Extract to <folder\\>", "CONTEXTITEMS"));
  EXPECT_NE(nullptr, Find(catalogue, "Use \"Settings...\" command from the Ondavo \"Options\" "
                                     "menu for further customization.",
                          "DONEDLG"));
  const SystemText* description = nullptr;
  for (const SystemText& t : catalogue)
    if (t.What == "SETUPDLG CONTROL IDC_DESCRIPTION") description = &t;
  ASSERT_NE(nullptr, description);
  // The script's \r\n stays in the text as the two bytes the window holds.
  EXPECT_NE(std::string::npos, description->English.find("disable it.\r\n   Press \"Help\" button"));

  const SystemText* scale = Find(catalogue, "", "SETUPDLG scale");
  ASSERT_NE(nullptr, scale);
  EXPECT_EQ(512u, scale->Capacity);
  const SystemText* caption = Find(catalogue, "Uninstall Ondavo", "string 5104");
  ASSERT_NE(nullptr, caption);
  EXPECT_EQ(256u, caption->Capacity);
  // Each key must be unique across the catalogue, or two texts would share one entry.
  for (const SystemText& t : catalogue)
    EXPECT_EQ(1, std::count_if(catalogue.begin(), catalogue.end(),
                               [&](const SystemText& o) { return o.Key == t.Key; }))
        << t.What;
}

// Covers the syntax the reader must handle: comments and preprocessor lines, doubled quotes,
// escapes, macros for texts and ids, the hex id 0x10, braces for BEGIN/END, multi-line controls
// and controls without text.
TEST(LngToolScript, ResourceCompilerSyntax) {
  const char* text =
      "#include <windows.h>\n"
      "#define GREETING \"Hello \"\"you\"\"\"\n"
      "#define IDC_NAME 200\n"
      "// STRINGTABLE in a comment BEGIN 1 \"no\" END\n"
      "/* DLG DIALOG 0,0,1,1 */\n"
      "MAINMENU MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"E&xit\", 1\n  END\nEND\n"
      "STRINGTABLE\n{\n  7, GREETING\n  0x10 \"tab\\there\\\\ \\r\\n end\"\n}\n"
      "DLG DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP\nCAPTION \"Say \"\"hi\"\"\"\nBEGIN\n"
      "  EDITTEXT IDC_NAME, 1, 1, 50, 12\n"
      "  ICON \"APPICON\", -1, 1, 1, 20, 20\n"
      "  CONTROL \"Multi\\nline\", IDC_NAME,\n     \"Static\", SS_LEFT,\n     1, 2, 3, 4\n"
      "  LTEXT \"\", -1, 1, 1, 1, 1\n"
      "  DEFPUSHBUTTON GREETING, IDOK, 1, 1, 1, 1\n"
      "END\n";
  RcScript rc;
  std::string error;
  ASSERT_TRUE(ParseRcScript(text, "", &rc, &error)) << error;
  // Only the real STRINGTABLE counts; the menu and the commented-out parts add nothing.
  ASSERT_EQ(2u, rc.Strings.size());
  EXPECT_EQ("Hello \"you\"", rc.Strings[7]);
  // The hex id 0x10 is stored as 16.
  EXPECT_EQ("tab\there\\ \r\n end", rc.Strings[16]);
  ASSERT_EQ(1u, rc.Dialogs.size());
  const RcDialog& d = rc.Dialogs[0];
  EXPECT_EQ("DLG", d.Name);
  EXPECT_EQ("Say \"hi\"", d.Caption);
  // The five controls in script order: EDITTEXT, ICON, CONTROL, LTEXT, DEFPUSHBUTTON.
  ASSERT_EQ(5u, d.Controls.size());
  EXPECT_EQ("", d.Controls[0].Text);
  EXPECT_EQ("IDC_NAME", d.Controls[0].Id);
  EXPECT_EQ("", d.Controls[1].Text) << "an icon's resource name is no window text";
  EXPECT_EQ("Multi\nline", d.Controls[2].Text);
  EXPECT_EQ("-1", d.Controls[3].Id);
  EXPECT_EQ("Hello \"you\"", d.Controls[4].Text);
  // Ids as numbers, through the macros; IDOK comes from a header not read.
  EXPECT_TRUE(d.Controls[0].Numbered);
  EXPECT_EQ(200, d.Controls[0].Number);
  EXPECT_EQ(-1, d.Controls[3].Number);
  EXPECT_FALSE(d.Controls[4].Numbered);

  EXPECT_FALSE(ParseRcScript("STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "", &rc, &error));
  EXPECT_NE(std::string::npos, error.find(":3: unterminated")) << error;
}

class LngToolFiles : public MachineFixture {
 protected:
  void TearDown() override {
    Language.Free();
    MachineFixture::TearDown();
  }
  // Loads the file into the system and translates every text of the catalogue
  // as the system asks for it.
  static void ExpectTranslations(const std::string& file, const std::vector<SystemText>& catalogue,
                                 const std::function<std::string(const SystemText&)>& expected) {
    // Freed first, so each call loads from scratch even when one test calls this several times.
    Language.Free();
    mem::AddFile("C:\\Program Files\\Ondavo\\uninstall.lng", file);
    // Load gets only the file name; the ASSERT confirms it found the file added in this folder.
    Language.Load("uninstall.lng");
    ASSERT_TRUE(Language.IsLoaded());
    for (const SystemText& t : catalogue) {
      // Each buffer has the text's Capacity, so a translation longer than that would come back cut
      // and fail.
      std::vector<char> out(t.Capacity);
      // Strings are translated without context, and dialog texts with their dialog name.
      Language.Translate(t.English.c_str(), out.data(), out.size(),
                         t.Kind == KindString ? TextString : TextDialog,
                         t.Kind == KindString ? nullptr : t.Context.c_str());
      EXPECT_EQ(expected(t), out.data()) << t.What;
    }
    // A file the writer produced must also pass the check without a single finding.
    EXPECT_TRUE(CheckLanguageFile(file, catalogue).Findings.empty())
        << "findings in a written file";
  }
};

// Three writers in turn: template, pseudo and mirrored. Only the mirrored file switches the system
// to right to left.
TEST_F(LngToolFiles, WrittenFilesTranslateEveryTextInTheSystem) {
  std::vector<SystemText> catalogue = SystemCatalogue();
  ExpectTranslations(WriteLanguageFile(catalogue, TemplateText, true), catalogue, TemplateText);
  EXPECT_FALSE(Language.RightToLeft);
  ExpectTranslations(WriteLanguageFile(catalogue, PseudoText), catalogue, PseudoText);
  // The pseudo file's scale entries, "125*115", set 125 across and 115 down.
  EXPECT_EQ(125, GetDialogScale("SETUPDLG").Horizontal);
  EXPECT_EQ(115, GetDialogScale("DONEDLG").Vertical);
  ExpectTranslations(WriteLanguageFile(catalogue, MirroredText), catalogue, MirroredText);
  EXPECT_TRUE(Language.RightToLeft);
}

// PseudoText makes the text over a quarter longer and leaves no English word. It keeps
// placeholders and accelerator letters, and it stops at 255 bytes.
TEST(LngToolPseudo, AccentsLengthensAndKeepsWhatMustWork) {
  SystemText text{KindString, "", "", "", "You should delete %s manually", "", 256};
  std::string pseudo = PseudoText(text);
  // For the 29-byte English, 29 * 5 / 4 = 36, so the pseudo text must exceed 36 bytes.
  EXPECT_GT(pseudo.size(), text.English.size() * 5 / 4);
  EXPECT_NE(std::string::npos, pseudo.find(" %s "));
  EXPECT_EQ(std::string::npos, pseudo.find("delete"));
  text.English = "Select &all";
  EXPECT_NE(std::string::npos, PseudoText(text).find("&a")) << "the accelerator stays a";
  text.English = std::string(250, 'a');
  // 250 bytes would grow past the limit, so the result is exactly 255.
  EXPECT_EQ(255u, PseudoText(text).size());
  text.Kind = KindScale;
  EXPECT_EQ("125*115", PseudoText(text));
  // MirroredText reverses the bytes but keeps "&a" in order, so the accelerator still marks a.
  EXPECT_EQ("ll&a tceleS",
            MirroredText(SystemText{KindDialogText, "", "", "", "Select &all", "", 1024}));
}

}  // namespace
