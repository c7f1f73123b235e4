// The translator's tool: what it reads from the resource script, that the
// files it writes translate every text in the running system, and what its
// check finds in a bad file.
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "LngFile.h"
#include "MachineFixture.h"
#include "RcScript.h"
#include "localisation/DialogGeometry.h"

namespace {

const std::string Script = std::string(ODA_SOURCE_DIR) + "/resources/uninstall.rc";

std::vector<SystemText> SystemCatalogue() {
  RcScript rc;
  std::string error;
  std::vector<SystemText> catalogue;
  EXPECT_TRUE(ReadRcScript(Script, &rc, &error)) << error;
  EXPECT_TRUE(BuildCatalogue(rc, &catalogue, &error)) << error;
  return catalogue;
}

const SystemText* Find(const std::vector<SystemText>& catalogue, const std::string& english,
                       const std::string& whatPrefix) {
  for (const SystemText& t : catalogue)
    if (t.English == english && t.What.compare(0, whatPrefix.size(), whatPrefix) == 0) return &t;
  return nullptr;
}

TEST(LngToolScript, ReadsTheSystemsTextsAsItsWindowsHoldThem) {
  std::vector<SystemText> catalogue = SystemCatalogue();
  auto count = [&](const std::string& prefix) {
    return std::count_if(catalogue.begin(), catalogue.end(), [&](const SystemText& t) {
      return t.What.compare(0, prefix.size(), prefix) == 0;
    });
  };
  EXPECT_EQ(12, count("string "));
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
  EXPECT_NE(std::string::npos, description->English.find("disable it.\r\n   Press \"Help\" button"));

  const SystemText* scale = Find(catalogue, "", "SETUPDLG scale");
  ASSERT_NE(nullptr, scale);
  EXPECT_EQ(512u, scale->Capacity);
  const SystemText* caption = Find(catalogue, "Uninstall Ondavo", "string 5104");
  ASSERT_NE(nullptr, caption);
  EXPECT_EQ(256u, caption->Capacity);
  for (const SystemText& t : catalogue)
    EXPECT_EQ(1, std::count_if(catalogue.begin(), catalogue.end(),
                               [&](const SystemText& o) { return o.Key == t.Key; }))
        << t.What;
}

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
  ASSERT_EQ(2u, rc.Strings.size());
  EXPECT_EQ("Hello \"you\"", rc.Strings[7]);
  EXPECT_EQ("tab\there\\ \r\n end", rc.Strings[16]);
  ASSERT_EQ(1u, rc.Dialogs.size());
  const RcDialog& d = rc.Dialogs[0];
  EXPECT_EQ("DLG", d.Name);
  EXPECT_EQ("Say \"hi\"", d.Caption);
  ASSERT_EQ(5u, d.Controls.size());
  EXPECT_EQ("", d.Controls[0].Text);
  EXPECT_EQ("IDC_NAME", d.Controls[0].Id);
  EXPECT_EQ("", d.Controls[1].Text) << "an icon's resource name is no window text";
  EXPECT_EQ("Multi\nline", d.Controls[2].Text);
  EXPECT_EQ("-1", d.Controls[3].Id);
  EXPECT_EQ("Hello \"you\"", d.Controls[4].Text);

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
    Language.Free();
    mem::AddFile("C:\\Program Files\\Ondavo\\uninstall.lng", file);
    Language.Load("uninstall.lng");
    ASSERT_TRUE(Language.IsLoaded());
    for (const SystemText& t : catalogue) {
      std::vector<char> out(t.Capacity);
      std::string context = t.What.substr(0, t.What.find(' '));
      if (t.Kind == KindDirection) context = "LTR";
      Language.Translate(t.English.c_str(), out.data(), out.size(),
                         t.Kind == KindString ? TextString : TextDialog,
                         t.Kind == KindString ? nullptr : context.c_str());
      EXPECT_EQ(expected(t), out.data()) << t.What;
    }
    EXPECT_TRUE(CheckLanguageFile(file, catalogue).empty()) << "findings in a written file";
  }
};

TEST_F(LngToolFiles, WrittenFilesTranslateEveryTextInTheSystem) {
  std::vector<SystemText> catalogue = SystemCatalogue();
  ExpectTranslations(WriteLanguageFile(catalogue, TemplateText), catalogue, TemplateText);
  EXPECT_FALSE(Language.RightToLeft);
  ExpectTranslations(WriteLanguageFile(catalogue, PseudoText), catalogue, PseudoText);
  EXPECT_EQ(125, GetDialogScale("SETUPDLG").Horizontal);
  EXPECT_EQ(115, GetDialogScale("DONEDLG").Vertical);
  ExpectTranslations(WriteLanguageFile(catalogue, MirroredText), catalogue, MirroredText);
  EXPECT_TRUE(Language.RightToLeft);
}

TEST(LngToolPseudo, AccentsLengthensAndKeepsWhatMustWork) {
  SystemText text{KindString, "", "", "You should delete %s manually", "", 256};
  std::string pseudo = PseudoText(text);
  EXPECT_GT(pseudo.size(), text.English.size() * 5 / 4);
  EXPECT_NE(std::string::npos, pseudo.find(" %s "));
  EXPECT_EQ(std::string::npos, pseudo.find("delete"));
  text.English = "Select &all";
  EXPECT_NE(std::string::npos, PseudoText(text).find("&a")) << "the accelerator stays a";
  text.English = std::string(250, 'a');
  EXPECT_EQ(255u, PseudoText(text).size());
  text.Kind = KindScale;
  EXPECT_EQ("125*115", PseudoText(text));
  EXPECT_EQ("ll&a tceleS", MirroredText(SystemText{KindDialogText, "", "", "Select &all", "", 1024}));
}

TEST(LngToolCheck, FindsWhatTranslatorsGetWrong) {
  std::vector<SystemText> catalogue = {
      {KindString, KeyOf('s', "", "Uninstall Ondavo"), "string 5104", "Uninstall Ondavo", "", 256},
      {KindString, KeyOf('s', "", "Delete %s"), "string 5106", "Delete %s", "", 256},
      {KindDialogText, KeyOf('$', "SETUPDLG", "OK"), "SETUPDLG OK", "OK", "", 1024},
      {KindDialogText, KeyOf('$', "SETUPDLG", "Help"), "SETUPDLG Help", "Help", "", 1024},
      {KindScale, KeyOf('$', "SETUPDLG", ""), "SETUPDLG scale", "", "", 512},
      {KindDirection, KeyOf('$', "LTR", "LTR"), "direction", "LTR", "", 1024},
  };
  const std::string caption = KeyOf('s', "", "Uninstall Ondavo");
  std::string upper = KeyOf('s', "", "Delete %s");
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const std::string file =
      "before the heading: anything\r\n"             // 1
      "***messages***\r\n"                           // 2
      "; a comment\r\n"                              // 3
      + caption + "=\"Entfernen\"\r\n"               // 4
      + caption + "=\"Nochmal\"\r\n"                 // 5 duplicate
      + upper + "=\"Loeschen %s\"\r\n"               // 6 upper case
      "0badc0de=\"nothing of the system\"\r\n"       // 7 matches nothing
      "free text\r\n"                                // 8 warning only
      + KeyOf('$', "SETUPDLG", "OK") + " = \"Gut\"\r\n"  // 9 not an entry
      + KeyOf('$', "SETUPDLG", "Help") + "=\"Hilfe\r\n"   // 10 no closing quote
      + KeyOf('$', "SETUPDLG", "") + "=\"" + std::string(600, '1') + "*110\"\n"  // 11 too long
      + KeyOf('$', "LTR", "LTR") + "=\"rtl\"\r";     // 12 direction warning
  std::vector<Finding> findings = CheckLanguageFile(file, catalogue);
  auto at = [&](int line, bool error, const char* words) {
    for (const Finding& f : findings)
      if (f.Line == line && f.Error == error && f.Message.find(words) != std::string::npos)
        return true;
    return false;
  };
  auto all = [&]() {
    std::string list;
    for (const Finding& f : findings)
      list += std::to_string(f.Line) + (f.Error ? " error: " : " warning: ") + f.Message + "\n";
    return list;
  };
  EXPECT_TRUE(at(5, true, "duplicate key")) << all();
  EXPECT_TRUE(at(6, true, "upper case")) << all();
  EXPECT_TRUE(at(7, true, "matches no text")) << all();
  EXPECT_TRUE(at(8, false, "not an entry")) << all();
  EXPECT_TRUE(at(9, true, "not an entry")) << all();
  EXPECT_TRUE(at(10, true, "no closing double quote")) << all();
  EXPECT_TRUE(at(11, true, "holds 511")) << all();
  EXPECT_TRUE(at(12, false, "only RTL")) << all();
  EXPECT_TRUE(at(0, false, "string 5106")) << all();
  EXPECT_TRUE(at(0, false, "SETUPDLG OK")) << all();
  EXPECT_FALSE(at(3, false, "")) << "comments are no findings";
  EXPECT_FALSE(at(4, true, "")) << "a good entry";
  EXPECT_EQ(10u, findings.size());

  // Placeholders, a bad scale, the section's limit.
  std::string limits = "***messages***\n";                                  // 1
  limits += KeyOf('s', "", "Delete %s") + "=\"Loeschen\"\n";                // 2
  limits += KeyOf('$', "SETUPDLG", "") + "=\"120\"\n";                      // 3
  limits += std::string(65536 - limits.size() - 10, ';') + "\n";            // 4
  limits += KeyOf('$', "SETUPDLG", "OK") + "=\"Gut\"\n";  // 5: across the limit
  limits += KeyOf('$', "SETUPDLG", "Help") + "=\"Hilfe\"\n";                // 6
  findings = CheckLanguageFile(limits, catalogue);
  EXPECT_TRUE(at(2, true, "%s")) << all();
  EXPECT_TRUE(at(3, false, "without an asterisk")) << all();
  EXPECT_TRUE(at(5, true, "cut by the end")) << all();
  EXPECT_TRUE(at(6, true, "beyond the first 65536 bytes")) << all();

  std::string unended = "***messages***\n" + KeyOf('$', "SETUPDLG", "Help") + "=\"" +
                        std::string(300, 'h') + "\"";
  findings = CheckLanguageFile(unended, catalogue);
  EXPECT_TRUE(at(2, true, "cut at 255")) << all();
  findings = CheckLanguageFile(std::string(200000, ' ') + "***messages***\n", catalogue);
  EXPECT_TRUE(at(1, true, "beyond the first 130,832 bytes")) << all();
  findings = CheckLanguageFile("no heading at all, only text", catalogue);
  EXPECT_TRUE(at(0, true, "no heading")) << all();
}

}  // namespace
