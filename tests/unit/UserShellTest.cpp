// What the set-up opens for the user: through the shell's handler lookup when
// it runs with the user's own rights, through the user's unelevated shell
// when elevated, and nothing when no such shell runs.
#include "platform/UserShell.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "localisation/DialogHelp.h"
#include "platform/Text.h"
#include "setup/DoneDialog.h"
#include "setup/SetupRun.h"

namespace {

// SetUp and every reset add this file, so that a hand-over can find the shell program.
const char* const Explorer = "C:\\Windows\\explorer.exe";

class UserShellTest : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    mem::AddFile(Explorer, "MZ");
  }

  // The calls of a start of explorer.exe by its full path with target.
  static std::vector<std::string> HandedOver(const std::string& target) {
    // Both paths are quoted, and the process handle is closed right after the start.
    return {"CreateProcess \"" + std::string(Explorer) + "\" \"" + target + "\"||" + ExeFolder +
                "|-|0x0|0x0|0|-",
            "CloseProcess"};
  }
  static std::vector<std::string> ShellExecuted(const std::string& target) {
    // The record when the set-up runs with the user's rights and passes the target to the shell's
    // open verb itself.
    return {"ShellExecute open|" + target + "|<null>||1"};
  }
};

// Only a run known to be unelevated opens the target itself; an elevated one hands it to a shell
// that runs unelevated. A failed elevation check, a shell whose elevation cannot be told, or a
// missing Windows folder all end with no call at all.
TEST_F(UserShellTest, ElevatedRunsOpenOnlyThroughAnUnelevatedShell) {
  const std::string license = std::string(ExeFolder) + "\\license.txt";
  const struct {
    const char* What;
    bool Elevated;
    mem::ShellState Shell;
    const char* Failing;  // a call made to fail, or null
    std::vector<std::string> Calls;
  } cases[] = {
      {"not elevated, as the user would", false, mem::UnelevatedShell, nullptr,
       ShellExecuted(license)},
      {"not elevated, without a shell all the same", false, mem::NoShell, nullptr,
       ShellExecuted(license)},
      {"elevated, with the user's shell", true, mem::UnelevatedShell, nullptr, HandedOver(license)},
      {"elevated, without a shell", true, mem::NoShell, nullptr, {}},
      {"elevated, and so is the shell", true, mem::ElevatedShell, nullptr, {}},
      {"elevation unknown counts as elevated", false, mem::NoShell, "IsElevated", {}},
      {"the shell's elevation unknown", true, mem::UnelevatedShell, "IsWindowProcessElevated", {}},
      {"no Windows folder", true, mem::UnelevatedShell, "GetWindowsDirectory", {}},
  };
  for (const auto& c : cases) {
    mem::Reset();
    mem::AddFile(Explorer, "MZ");
    mem::SetElevated(c.Elevated);
    mem::SetShell(c.Shell);
    // A failing call stands for an answer the set-up cannot get.
    if (c.Failing) mem::Fail(c.Failing);
    mem::ClearCalls();
    OpenForUser(license.c_str());
    EXPECT_EQ(c.Calls, mem::Calls()) << c.What;
  }
}

// A target is handed over only if, quoted, it reaches explorer.exe as one whole argument: it must
// not be empty, hold a quote, or end in a backslash that would escape the closing quote.
TEST_F(UserShellTest, OnlyANameThatTravelsWholeIsHandedOver) {
  mem::SetElevated(true);
  const struct {
    const char* Target;
    bool HandedOver;
  } cases[] = {
      {"C:\\Program Files\\Ondavo\\order.txt", true},
      {"https://www.ondavo.com/", true},
      {"C:\\Ondavo\" /root,C:\\elsewhere", false},
      {"C:\\Program Files\\Ondavo\\", false},  // the backslash would take the quote with it
      {"\\\\server\\share\\", false},
      {"", false},
  };
  for (const auto& c : cases) {
    mem::ClearCalls();
    EXPECT_EQ(c.HandedOver, OpenInUserShell(c.Target)) << c.Target;
    EXPECT_EQ(c.HandedOver ? HandedOver(c.Target) : std::vector<std::string>{}, mem::Calls())
        << c.Target;
  }
  // In a double-byte code page a backslash can be the second byte of a
  // character, and then it is none.
  mem::SetCodePage(2, {0x81});
  InitLeadByteTable(&LeadByteTable);
  // Here the final backslash is the second byte of the character led by 0x81, so the name ends in
  // no backslash; one more backslash after it is a real one.
  EXPECT_TRUE(OpenInUserShell("C:\\Ondavo\\\x81\\"));
  EXPECT_FALSE(OpenInUserShell("C:\\Ondavo\\\x81\\\\"));
  // A Windows folder in a drive's root ends in its own backslash.
  mem::SetWindowsFolder("D:\\");
  mem::AddFile("D:\\explorer.exe", "MZ");
  mem::ClearCalls();
  // The start uses D:\explorer.exe, joined with a single backslash.
  EXPECT_TRUE(OpenInUserShell("C:\\x.txt"));
  EXPECT_EQ("CreateProcess \"D:\\explorer.exe\" \"C:\\x.txt\"||C:\\Program Files\\Ondavo|-|0x0|0x0|0|-",
            mem::Calls().at(0));
}

// Elevated, each of the five buttons opens its target through the user's shell, in button order:
// the program, the help file, the license, the order form and the home page.
TEST_F(UserShellTest, ElevatedCompletionDialogHandsEveryButtonToTheUsersShell) {
  mem::SetElevated(true);
  SysWindow dialog = mem::NewWindow();
  for (int id : {5102, 5103, 5104, 5105, 5106}) DoneDialogCommand(dialog, id);
  std::vector<std::string> expected;
  for (const std::string& target :
       {std::string(ExeFolder) + "\\Ondavo.exe", std::string(ExeFolder) + "\\ondavo.hlp",
        std::string(ExeFolder) + "\\license.txt", std::string(ExeFolder) + "\\order.txt",
        std::string("https://www.ondavo.com/")})
    for (const std::string& call : HandedOver(target)) expected.push_back(call);
  EXPECT_EQ(expected, mem::Calls());

  // Nothing opens, and nothing starts, without the user's own shell.
  for (mem::ShellState shell : {mem::NoShell, mem::ElevatedShell}) {
    mem::SetShell(shell);
    mem::ClearCalls();
    for (int id : {5102, 5103, 5104, 5105, 5106}) DoneDialogCommand(dialog, id);
    EXPECT_EQ(std::vector<std::string>{}, mem::Calls()) << shell;
  }
  // Only the first round started processes; without the user's own shell the later rounds started
  // none.
  EXPECT_EQ(5u, mem::StartedProcesses().size()) << "explorer.exe, once per button";
}

// The help key hands the help file over, and opens nothing without the user's shell.
TEST_F(UserShellTest, ElevatedHelpKeyOpensTheHelpFileAtItsContentsOrNothing) {
  mem::SetElevated(true);
  SysWindow dialog = mem::NewWindow();
  DialogHelp(dialog, SysWmHelp, 0, 0, 268, false);
  EXPECT_EQ(HandedOver(std::string(ExeFolder) + "\\ondavo.hlp"), mem::Calls());
  mem::SetShell(mem::NoShell);
  mem::ClearCalls();
  DialogHelp(dialog, SysWmHelp, 0, 0, 268, false);
  EXPECT_EQ(std::vector<std::string>{}, mem::Calls());
}

// The group folder opens only when its path is a real folder, not a file, a program beside a
// missing folder, or a junction. Elevated runs hand it over, others use the shell directly.
TEST_F(UserShellTest, TheGroupFolderOpensOnlyAsThePlainFolderTheSetUpMade) {
  const std::string programs = "C:\\Users\\user\\Start Menu\\Programs";
  const std::string group = programs + "\\Ondavo";
  const struct {
    const char* What;
    void (*Arrange)(const std::string& group);
    bool Opened;
  } cases[] = {
      {"a plain folder", [](const std::string& g) { mem::AddFolder(g); }, true},
      // The shell would run "Ondavo.exe" for the name "Ondavo".
      {"none, with a program of that name beside it",
       [](const std::string& g) { mem::AddFile(g + ".exe", "MZ"); }, false},
      {"a file of that name", [](const std::string& g) { mem::AddFile(g, "MZ"); }, false},
      {"a link to another folder",
       [](const std::string& g) {
         mem::AddFolder("C:\\Windows\\System32");
         mem::AddJunction(g, "C:\\Windows\\System32");
       },
       false},
  };
  for (bool elevated : {false, true})
    for (const auto& c : cases) {
      mem::Reset();
      mem::AddFile(Explorer, "MZ");
      mem::SetElevated(elevated);
      c.Arrange(group);
      // OpenGroupFolder reads the path from GroupFolderPath.
      CopyText(GroupFolderPath, sizeof(GroupFolderPath), group.c_str());
      mem::ClearCalls();
      OpenGroupFolder();
      std::vector<std::string> expected;
      if (c.Opened) expected = elevated ? HandedOver(group) : ShellExecuted(group);
      EXPECT_EQ(expected, mem::Calls()) << c.What << (elevated ? ", elevated" : "");
    }
  // An empty path, as before any group is made, opens nothing.
  GroupFolderPath[0] = 0;
  mem::ClearCalls();
  OpenGroupFolder();
  EXPECT_EQ(std::vector<std::string>{}, mem::Calls()) << "no group made";
}

}  // namespace
