/*
 * Tests the completion dialog's handlers on the simulated machine from MachineFixture.
 * DoneDialogInit writes the current folder into control 5101. DoneDialogCommand maps command ids
 * to starting the program, opening help, a document or a web page, or ending the dialog. Each test
 * drives the handlers on a window from mem::NewWindow and compares mem::Calls with an exact list,
 * which checks the order and the arguments of every recorded call. The bold-font test needs no
 * fixture because BoldFontHeight only computes a number.
 */
#include "setup/DoneDialog.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

class CompletionDialog : public MachineFixture {
 protected:
  // The base SetUp runs first, then the window that every test sends its commands to is created.
  void SetUp() override {
    MachineFixture::SetUp();
    dialog = mem::NewWindow();
  }
  // Asks the simulated machine whether EndDialog was called for this window; when result is given,
  // it receives the value the dialog ended with.
  bool Ended(intptr_t* result = nullptr) { return mem::DialogEnded(dialog, result); }
  SysWindow dialog = nullptr;
};

TEST_F(CompletionDialog, ShowsTheCurrentFolder) {
  DoneDialogInit(dialog);
  EXPECT_EQ("C:\\Program Files\\Ondavo", mem::DialogControl(dialog, 5101).Text);
  mem::AddFolder("D:\\Setup Files");
  mem::SetCurrentFolder("D:\\Setup Files");
  DoneDialogInit(dialog);
  EXPECT_EQ("D:\\Setup Files", mem::DialogControl(dialog, 5101).Text);
  mem::SetCurrentFolder("D:\\");
  DoneDialogInit(dialog);
  EXPECT_EQ("D:\\", mem::DialogControl(dialog, 5101).Text);
  EXPECT_FALSE(Ended());
}

// Command 5102 passes the program's full path in quotes, so the space in the folder name cannot
// split it into C:\Program.exe. Each start is followed at once by CloseProcess, with no wait.
TEST_F(CompletionDialog, RunStartsTheQuotedProgramEachTime) {
  mem::AddFile(std::string(ExeFolder) + "\\Ondavo.exe", "MZ");
  mem::AddFile("C:\\Program.exe", "MZ");  // must never be what starts
  DoneDialogCommand(dialog, 5102);
  DoneDialogCommand(dialog, 5102);
  const std::string started =
      "CreateProcess \"C:\\Program Files\\Ondavo\\Ondavo.exe\"||C:\\Program Files\\Ondavo|-|0x0|0x0|0|-";
  // Two commands give two separate starts, so nothing is kept between them.
  std::vector<std::string> expected = {started, "CloseProcess", started, "CloseProcess"};
  EXPECT_EQ(expected, mem::Calls());
  EXPECT_FALSE(Ended());
}

// The program is looked for in the current folder. When it is missing there, the single
// CreateProcess is all that happens: no CloseProcess follows and the dialog stays open.
TEST_F(CompletionDialog, RunLooksInTheCurrentFolderAndFailsQuietly) {
  mem::AddFile("C:\\Program.exe", "MZ");
  mem::AddFolder("D:\\Setup Files");
  mem::SetCurrentFolder("D:\\Setup Files");
  DoneDialogCommand(dialog, 5102);  // no Ondavo.exe there
  std::vector<std::string> expected = {
      "CreateProcess \"D:\\Setup Files\\Ondavo.exe\"||D:\\Setup Files|-|0x0|0x0|0|-"};
  EXPECT_EQ(expected, mem::Calls());
  EXPECT_FALSE(Ended());
}

TEST_F(CompletionDialog, DocumentsHelpAndHomePage) {
  for (int id : {5103, 5104, 5105, 5106}) DoneDialogCommand(dialog, id);
  mem::SetCurrentFolder("C:\\");
  DoneDialogCommand(dialog, 5104);
  std::vector<std::string> expected = {
      "WinHelp C:\\Program Files\\Ondavo\\ondavo.hlp|0xb|0",
      "ShellExecute open|C:\\Program Files\\Ondavo\\license.txt|<null>||1",
      "ShellExecute open|C:\\Program Files\\Ondavo\\order.txt|<null>||1",
      "ShellExecute open|https://www.ondavo.com/|<null>||1",
      "ShellExecute open|C:\\license.txt|<null>||1",
  };
  EXPECT_EQ(expected, mem::Calls());
  EXPECT_FALSE(Ended());
}

// Unlike the text files, the help file's path is built from the executable's own path, so the
// current folder does not move it. With an executable path too long to take the help file's name,
// the command opens nothing rather than a cut path.
TEST_F(CompletionDialog, HelpFileByItsFullPathBesideTheExecutable) {
  mem::SetCurrentFolder("C:\\");  // an ondavo.hlp here must not be the one opened
  DoneDialogCommand(dialog, 5103);
  mem::SetExePath("D:\\" + std::string(1010, 'x') + "\\uninstall.exe");
  DoneDialogCommand(dialog, 5103);  // no room for the help file's name: nothing opened
  std::vector<std::string> expected = {"WinHelp C:\\Program Files\\Ondavo\\ondavo.hlp|0xb|0"};
  EXPECT_EQ(expected, mem::Calls());
}

TEST_F(CompletionDialog, HomePageFollowsTheLanguageLibraryOnlyToAWebAddress) {
  const struct {
    const char* Address;
    bool Opened;
  } cases[] = {
      {"https://www.ondavo.de/", true},
      {"http://www.ondavo.de/", true},
      {"HTTPS://WWW.ONDAVO.DE/", true},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"\\\\server\\share\\page.hta", false},
      {"https:/www.ondavo.de/", false},
      {" https://www.ondavo.de/", false},
      {"mailto:sales@ondavo.de", false},
  };
  for (const auto& c : cases) {
    // Each case starts with no library loaded and a cleared machine, so the compared calls are
    // only this case's.
    LanguageLibrary.Free();
    mem::Reset();
    LoadLibraryWith({{5112, c.Address}});
    DoneDialogCommand(mem::NewWindow(), 5106);
    std::vector<std::string> expected;
    if (c.Opened) expected.push_back(std::string("ShellExecute open|") + c.Address + "|<null>||1");
    EXPECT_EQ(expected, mem::Calls()) << c.Address;
  }
}

// Ids 1 and 2 both end with result 1, each on its own window so that one end cannot hide the
// other. Unknown ids, including the label's 5101, are ignored and record nothing.
TEST_F(CompletionDialog, DoneAndCancelBothEndWithOne) {
  for (int id : {1, 2}) {
    SysWindow window = mem::NewWindow();
    DoneDialogCommand(window, id);
    intptr_t result = 0;
    ASSERT_TRUE(mem::DialogEnded(window, &result)) << id;
    EXPECT_EQ(1, result) << id;
  }
  for (int id : {9, 5101, 5107, 4711}) DoneDialogCommand(dialog, id);
  EXPECT_FALSE(Ended());
  std::vector<std::string> expected = {"EndDialog 1", "EndDialog 1"};
  EXPECT_EQ(expected, mem::Calls());
}

// The height is -12 scaled by dpi/96, rounded half away from zero: at 100 DPI that is -1200/96 =
// -12.5, which becomes -13. Zero or a negative DPI falls back to 96.
TEST(BoldFont, HeightFollowsTheDisplaysDpi) {
  const struct {
    int Dpi, Height;
  } cases[] = {
      {96, -12},  {120, -15}, {144, -18}, {192, -24}, {288, -36},
      {72, -9},   {100, -13},  // -12.5 rounds away from zero, as MulDiv does
      {110, -14},             // -13.75
      {0, -12},   {-1, -12},  // the system could not tell
  };
  for (const auto& c : cases) EXPECT_EQ(c.Height, BoldFontHeight(c.Dpi)) << c.Dpi << " DPI";
}

}  // namespace

