/*
 * Checks how the program reads its command line: the run mode and silent flag chosen from the
 * tail, the bounded copy of the switch text, the tail left after the program's name, entering the
 * executable's folder and the two-line warning. The plain tests feed literal inputs to one
 * function each. The MachineFixture tests set the executable path, current folder, failing calls
 * and a loaded language library through mem:: before making the call.
 */
#include "app/RunMode.h"

#include <string.h>

#include <string>

#include "MachineFixture.h"
#include "app/CommandTail.h"
#include "platform/Text.h"

namespace {

// One row: a command tail, the mode expected from it and the silent flag expected.
struct SwitchCase {
  const char* Tail;
  RunMode Mode;
  bool Silent;
};

// A switch matches any word it begins, in any case, so "/SeTuPx" is setup, while "/set" or "/w"
// are too short and give RunNothing. Example: "/uninstall /s /norestart" loses "/norestart",
// leaving "/uninstall /s"; "/s" is last and exact, so the mode comes from "/uninstall" and silent
// is set.
const SwitchCase SwitchCases[] = {
    {"", RunRemoval, false},
    {"word", RunRemoval, false},
    {"  two words ", RunRemoval, false},
    {"/setup", RunSetup, false},
    {"/SETUP", RunSetup, false},
    {"/SeTuPx", RunSetup, false},
    {"/setupextra", RunSetup, false},
    {"/setup /s", RunSetup, true},
    {"/setup/s", RunSetup, true},
    {"/setup /S", RunSetup, true},
    {"/s /setup", RunSetup, false},
    {"/setup /s ", RunSetup, true},  // blanks and tabs after the last switch do not count
    {"/setup /s \t \t", RunSetup, true},
    {"/s", RunNothing, true},
    {"/S", RunNothing, true},
    {"/s ", RunNothing, true},
    {"/s x", RunNothing, false},
    {"/wait", RunWait, false},
    {"/WAITING", RunWait, false},
    {"/wait /s", RunWait, true},
    {"/warning", RunWarning, false},
    {"/Warning now", RunWarning, false},
    {"/x", RunNothing, false},
    {"/w", RunNothing, false},
    {"/war", RunNothing, false},
    {"/set", RunNothing, false},
    {"/", RunNothing, false},
    {"/setup /wait", RunWait, false},
    {"/wait /setup /s", RunWait, true},
    {"/sx", RunNothing, false},
    {"word /setup", RunSetup, false},
    {"/uninstall", RunUninstallSwitch, false},
    {"/UnInstall", RunUninstallSwitch, false},
    {"/uninstallation", RunUninstallSwitch, false},
    {"/uninstall /s", RunUninstallSwitch, true},
    {"/uninstall/S", RunUninstallSwitch, true},
    {"/s /uninstall", RunUninstallSwitch, false},
    {"/uninstall /s ", RunUninstallSwitch, true},
    {"/uninstall /s\t", RunUninstallSwitch, true},
    {"/uninstall /s x", RunNothing, false},
    {"/uninstal", RunNothing, false},
    {"/u", RunNothing, false},
    {"/setup /uninstall", RunUninstallSwitch, false},
    {"/uninstall /setup /s", RunUninstallSwitch, true},
    {"/modify", RunModify, false},
    {"/MODIFYING", RunModify, false},
    {"/modify /s", RunModify, true},
    {"/modif", RunNothing, false},
    {"/m", RunNothing, false},
    {"/uninstall /modify", RunModify, false},
    // "/norestart" is taken out wherever it stands, before the rules apply.
    {"/uninstall /s /norestart", RunUninstallSwitch, true},
    {"/uninstall /NoRestart /s", RunUninstallSwitch, true},
    {"/norestart /uninstall /s", RunUninstallSwitch, true},
    {"/uninstall /s/norestart", RunUninstallSwitch, true},
    {"/uninstall /norestart/s", RunUninstallSwitch, true},
    {"/setup /s /norestart /norestart ", RunSetup, true},
    {"/uninstall /s /norestart x", RunNothing, false},
    {"/norestart", RunRemoval, false},
    {"word /norestart", RunRemoval, false},
    {"/norestart /s", RunNothing, true},
    {"/norestartx", RunNothing, false},  // another word, not the modifier
    {"/uninstall /norestarting", RunNothing, false},
    {"/norestar", RunNothing, false},
};

TEST(RunModeSwitches, LastSwitchDecidesUnlessItIsExactlySilent) {
  for (const SwitchCase& c : SwitchCases) {
    // Reset for each row, so a flag set by one row cannot carry into the next.
    bool silent = false;
    EXPECT_EQ(c.Mode, ChooseRunMode(c.Tail, &silent)) << "tail \"" << c.Tail << "\"";
    EXPECT_EQ(c.Silent, silent) << "tail \"" << c.Tail << "\"";
  }
}

TEST(RunModeSwitches, SwitchTextStaysWithinItsBuffer) {
  char out[16];
  memset(out, 'Z', sizeof(out));
  // With a size of 4, "/s" and its terminator fit once "/norestart" and the trailing blanks are
  // dropped.
  EXPECT_TRUE(SwitchText("/s /norestart \t", out, 4));
  EXPECT_STREQ("/s", out);
  // "/setup" needs 7 bytes with its terminator, so a size of 6 fails.
  EXPECT_FALSE(SwitchText("/setup", out, 6)) << "no room for the terminator";
  EXPECT_FALSE(SwitchText("", out, 0));
  // Bytes from index 6 on keep their 'Z', so the failed copies wrote nothing past the size they
  // were given.
  for (size_t i = 6; i < sizeof(out); ++i) ASSERT_EQ('Z', out[i]) << "written at " << i;
  // Both "/norestart" words go whatever their case, so one byte is enough for the empty result.
  EXPECT_TRUE(SwitchText("/norestart/NORESTART ", out, 1));
  EXPECT_STREQ("", out);
}

class ExeFolderAsCurrent : public MachineFixture {};

// Success moves to the executable's folder. A path with no backslash, or a refused
// SetCurrentDirectory, returns false and leaves the current folder as it was.
TEST_F(ExeFolderAsCurrent, FromAnyFolderToTheExecutables) {
  mem::SetCurrentFolder("C:\\Windows");
  EXPECT_TRUE(EnterExeFolder());
  EXPECT_EQ(ExeFolder, mem::CurrentFolder());

  mem::SetExePath("D:\\uninstall.exe");
  EXPECT_TRUE(EnterExeFolder());
  EXPECT_EQ("D:\\", mem::CurrentFolder()) << "a drive root keeps its backslash";

  mem::SetCurrentFolder("C:\\Windows");
  mem::SetExePath("uninstall.exe");
  EXPECT_FALSE(EnterExeFolder());
  mem::SetExePath("C:\\Gone\\uninstall.exe");
  mem::Fail("SetCurrentDirectory");
  EXPECT_FALSE(EnterExeFolder());
  EXPECT_EQ("C:\\Windows", mem::CurrentFolder());
}

struct TailCase {
  const char* CommandLine;
  const char* Tail;
};

// A quoted name ends at its closing quote, and the tail starts right after it even with no blank.
// With no closing quote the tail is empty. An unquoted name ends at the first blank or tab. Blanks
// and tabs before the tail are skipped, but those after it are kept.
const TailCase TailCases[] = {
    {R"("C:\Program Files\Ondavo\uninstall.exe" /setup)", "/setup"},
    {R"("C:\Program Files\Ondavo\uninstall.exe"/setup)", "/setup"},
    {R"("C:\Program Files\Ondavo\uninstall.exe"/wait /s)", "/wait /s"},
    {R"("C:\Program Files\Ondavo\uninstall.exe")", ""},
    {"\"C:\\Ondavo\\uninstall.exe\" \t \t/setup /s ", "/setup /s "},
    {R"("C:\a b\uninstall.exe"x /setup)", "x /setup"},
    {R"(""/setup)", "/setup"},
    {R"("C:\no closing quote\uninstall.exe /setup)", ""},
    {R"(C:\Ondavo\uninstall.exe /setup)", "/setup"},
    {"C:\\Ondavo\\uninstall.exe\t/wait", "/wait"},
    {R"(C:\Ondavo\uninstall.exe)", ""},
    {"uninstall.exe \t ", ""},
    {R"(C:\Ondavo\uninstall.exe/setup)", ""},  // an unquoted name runs to the first blank
    {R"(C:\On"da vo\uninstall.exe /x)", R"(vo\uninstall.exe /x)"},
    {"", ""},
    {" /setup", "/setup"},  // an empty name
};

TEST(RunModeTail, NameQuotedOrNotThenBlanksAndTabs) {
  for (const TailCase& c : TailCases)
    EXPECT_STREQ(c.Tail, CommandTail(c.CommandLine)) << "command line [" << c.CommandLine << "]";
}

class RunModeWarning : public MachineFixture {};

TEST_F(RunModeWarning, TwoLinesNamingTheExecutable) {
  char message[512];
  ComposeWarning(message, sizeof(message), ExePath);
  EXPECT_STREQ(
      "Uninstall completed\nYou should delete C:\\Program Files\\Ondavo\\uninstall.exe manually",
      message);
}

// The 600-byte buffer is passed as 512, so the 'Z' bytes from 512 on prove the 1023-byte path was
// cut within the given size.
TEST_F(RunModeWarning, LongestPathStaysWithinTheBuffer) {
  std::string path = "C:\\" + std::string(1020, 'p');  // 1023 bytes, the most a path holds
  char buffer[600];
  memset(buffer, 'Z', sizeof(buffer));
  ComposeWarning(buffer, 512, path.c_str());
  size_t length = strlen(buffer);
  EXPECT_LT(length, 512u);
  EXPECT_EQ(0, strncmp(buffer, "Uninstall completed\nYou should delete C:\\ppp", 44));
  for (size_t i = 512; i < sizeof(buffer); ++i) ASSERT_EQ('Z', buffer[i]) << "written at " << i;
}

// Only the second line receives the path. The first line's "%s" stays literal, and in the second
// line the extra "%s" comes out empty while "%d" stays as written.
TEST_F(RunModeWarning, TranslatedFormatsCannotReadPastThePath) {
  // A library whose second line carries more placeholders than arguments.
  LoadLibraryWith({{5105, "Fertig %s"}, {5106, "%s und %s und %d"}});
  char message[512];
  ComposeWarning(message, sizeof(message), "C:\\x.exe");
  EXPECT_STREQ("Fertig %s\nC:\\x.exe und  und %d", message);
}

}  // namespace
