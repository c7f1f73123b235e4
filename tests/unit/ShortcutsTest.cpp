/*
 * Exercises UpdateShortcuts against the in-memory machine of MachineFixture: the desktop link, the
 * start menu link, and the user and common program groups. Without SetVersion the fixture runs as
 * the NT family. There each link is first cleared with DeleteFileAt and then made with
 * CreateShellLinkAt. On the 9x family links are written by path with CreateShellLink, and only the
 * user's group is made. The tests check the recorded calls or changes in order, the files left
 * behind and what lands in the optional output buffer. They also check that clearing flags undoes
 * exactly what set-up made. RemoveFolder, CreateShortcut and DesktopFolderPath are checked on
 * their own at the end.
 */
#include "setup/Shortcuts.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Text.h"

namespace {

const std::string Desktop = "C:\\Users\\user\\Desktop";
const std::string StartMenu = "C:\\Users\\user\\Start Menu";
const std::string UserGroup = "C:\\Users\\user\\Start Menu\\Programs\\Ondavo";
const std::string CommonGroup = "C:\\ProgramData\\Start Menu\\Programs\\Ondavo";
const std::string App = "C:\\Program Files\\Ondavo\\Ondavo.exe";

class LinkPlan : public MachineFixture {
 protected:
  // Builds options with only the three link flags set; the tests pass 0 or 1 and later compare
  // each flag against 1.
  static SetupOptions Links(uint8_t desktop, uint8_t startMenu, uint8_t group) {
    SetupOptions options = NoOptions();
    options.Desktop = desktop;
    options.StartMenu = startMenu;
    options.ProgramGroup = group;
    return options;
  }
  // The output buffer is optional: when the user group is made it receives that group's path, and
  // otherwise it keeps what it held before the call.
  static void Update(const SetupOptions& options, char* output = nullptr) {
    UpdateShortcuts(&options, output);
  }
  static std::string Link(const std::string& target) {
    // The in-memory machine stores a link as "link:" followed by the target, a bar and the
    // description, so this gives the expected contents of a link to a file in the install folder.
    return "link:C:\\Program Files\\Ondavo\\" + target + "|Ondavo";
  }
  // What the set-up changes to fill a group on the NT family: each link's
  // name is cleared (whatever held it goes as itself), then the link is made new.
  static std::vector<std::string> GroupChanges(const std::string& group) {
    // The order matters because the result is compared as a whole against mem::Changes: the folder
    // comes first and each deletion precedes its creation.
    std::vector<std::string> changes = {"CreateDirectory " + group};
    for (const char* name : {"Ondavo.lnk", "Ondavo help.lnk", "Console ODA manual.lnk"}) {
      changes.push_back("DeleteFileAt " + group + "\\" + name);
      changes.push_back("CreateShellLinkAt " + group + "\\" + name);
    }
    return changes;
  }
  // The three group links point at the executable, the help file and the console manual, all with
  // the same description.
  static void ExpectGroup(const std::string& group) {
    EXPECT_EQ(Link("Ondavo.exe"), mem::FileContents(group + "\\Ondavo.lnk"));
    EXPECT_EQ(Link("Ondavo.hlp"), mem::FileContents(group + "\\Ondavo help.lnk"));
    EXPECT_EQ(Link("Oda.txt"), mem::FileContents(group + "\\Console ODA manual.lnk"));
  }
};

// The expected changes run desktop, start menu, user group, common group; the output receives the
// user group's path, never the common group's.
TEST_F(LinkPlan, EveryLinkOnNtFamily) {
  char output[1024];
  // Drops whatever the fixture recorded so that only this run's changes are compared.
  mem::ClearChanges();
  Update(Links(1, 1, 1), output);
  std::vector<std::string> expected = {
      "DeleteFileAt " + Desktop + "\\Ondavo.lnk", "CreateShellLinkAt " + Desktop + "\\Ondavo.lnk",
      "DeleteFileAt " + StartMenu + "\\Ondavo.lnk", "CreateShellLinkAt " + StartMenu + "\\Ondavo.lnk"};
  for (const std::string& change : GroupChanges(UserGroup)) expected.push_back(change);
  for (const std::string& change : GroupChanges(CommonGroup)) expected.push_back(change);
  EXPECT_EQ(expected, mem::Changes());
  EXPECT_STREQ(UserGroup.c_str(), output);
  EXPECT_EQ(Link("Ondavo.exe"), mem::FileContents(Desktop + "\\Ondavo.lnk"));
  EXPECT_EQ(Link("Ondavo.exe"), mem::FileContents(StartMenu + "\\Ondavo.lnk"));
  ExpectGroup(UserGroup);
  ExpectGroup(CommonGroup);
}

// On 9x no deletion precedes a link, each link is made from its target and full path, and the
// common group is never created.
TEST_F(LinkPlan, The9xFamilyWritesByPath) {
  SetVersion(SysPlatformWin32Windows, 4, 10);
  Update(Links(1, 1, 1));
  std::vector<std::string> expected = {
      "CreateShellLink " + App + "|" + Desktop + "\\Ondavo.lnk|Ondavo",
      "CreateShellLink " + App + "|" + StartMenu + "\\Ondavo.lnk|Ondavo",
      "CreateDirectory " + UserGroup,
      "CreateShellLink " + App + "|" + UserGroup + "\\Ondavo.lnk|Ondavo",
      "CreateShellLink C:\\Program Files\\Ondavo\\Ondavo.hlp|" + UserGroup + "\\Ondavo help.lnk|Ondavo",
      "CreateShellLink C:\\Program Files\\Ondavo\\Oda.txt|" + UserGroup +
          "\\Console ODA manual.lnk|Ondavo"};
  EXPECT_EQ(expected, mem::Calls());
  ExpectGroup(UserGroup);
}

// A link already lying in the common group survives both set-up and removal on 9x, which shows the
// common group is left alone there.
TEST_F(LinkPlan, Only9xUsersGroup) {
  SetVersion(SysPlatformWin32Windows, 4, 10);
  mem::AddFile(CommonGroup + "\\Old.lnk", "link");
  Update(Links(0, 0, 1));
  ExpectGroup(UserGroup);
  EXPECT_EQ(std::vector<std::string>{CommonGroup + "\\Old.lnk"}, mem::ListTree(CommonGroup));
  // Clearing the group flag removes the whole user group folder.
  Update(Links(0, 0, 0));
  EXPECT_FALSE(mem::Exists(UserGroup));
  EXPECT_TRUE(mem::Exists(CommonGroup + "\\Old.lnk"));
}

// Each case starts from a full set-up and clears one flag. The user's own file in the group, and
// on NT a link added by hand to the common group, show two things: a kept group is not emptied,
// and a cleared group goes as a whole.
TEST_F(LinkPlan, EachFlagClearedUndoesOnlyItsOwnPlace) {
  struct Case {
    const char* Name;
    SetupOptions Options;
  } cases[] = {{"desktop", Links(0, 1, 1)}, {"start menu", Links(1, 0, 1)}, {"group", Links(1, 1, 0)}};
  for (uint32_t platform : {SysPlatformWin32Nt, SysPlatformWin32Windows}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (platform == SysPlatformWin32Nt ? " on NT" : " on 9x"));
      // Reset before each case so that files from the previous case do not count.
      mem::Reset();
      // Major version 5 stands for NT and 4 for 9x; SetVersion decides which branch
      // UpdateShortcuts takes.
      SetVersion(platform, platform == SysPlatformWin32Nt ? 5 : 4, 10);
      bool nt = platform == SysPlatformWin32Nt;
      Update(Links(1, 1, 1));
      mem::AddFile(UserGroup + "\\notes.txt", "the user's own file");
      if (nt) mem::AddFile(CommonGroup + "\\Extra.lnk", "added by hand");
      char output[1024];
      // Prefilled so that the check at the end can tell an untouched buffer from a written one.
      CopyText(output, sizeof(output), "untouched");
      Update(c.Options, output);
      EXPECT_EQ(c.Options.Desktop == 1, mem::Exists(Desktop + "\\Ondavo.lnk"));
      EXPECT_EQ(c.Options.StartMenu == 1, mem::Exists(StartMenu + "\\Ondavo.lnk"));
      EXPECT_EQ(c.Options.ProgramGroup == 1, mem::Exists(UserGroup));
      // The common group exists only on NT, and only while the group flag is set.
      EXPECT_EQ(c.Options.ProgramGroup == 1 && nt, mem::Exists(CommonGroup));
      EXPECT_STREQ(c.Options.ProgramGroup ? UserGroup.c_str() : "untouched", output);
      if (c.Options.ProgramGroup) {
        EXPECT_EQ("the user's own file", mem::FileContents(UserGroup + "\\notes.txt"));
        ExpectGroup(UserGroup);
      }
    }
  }
}

// Removal passes no output buffer. It must still clear a group that holds a read-only file in a
// subfolder, and it must leave the Programs folder above the groups.
TEST_F(LinkPlan, RemovalClearsEverythingAndNeedsNoBuffer) {
  for (bool nt : {true, false}) {
    SCOPED_TRACE(nt ? "NT" : "9x");
    mem::Reset();
    if (!nt) SetVersion(SysPlatformWin32Windows, 4, 10);
    Update(Links(1, 1, 1));
    mem::AddFile(UserGroup + "\\Sub\\deep.txt", "x", SysFileAttributeReadOnly);
    mem::ClearCalls();
    Update(NoOptions());
    EXPECT_FALSE(mem::Exists(Desktop + "\\Ondavo.lnk"));
    EXPECT_FALSE(mem::Exists(StartMenu + "\\Ondavo.lnk"));
    EXPECT_FALSE(mem::Exists(UserGroup));
    EXPECT_FALSE(mem::Exists(CommonGroup));
    EXPECT_TRUE(mem::IsFolder("C:\\Users\\user\\Start Menu\\Programs"));
    // The NT family deletes the groups' trees itself, through held folders.
    std::vector<std::string> shell;
    // Only on 9x is the shell asked to delete, once, for the user group.
    if (!nt) shell = {"ShFileDelete " + UserGroup + "|0x14"};
    EXPECT_EQ(shell, mem::CallsOf("ShFileDelete"));

    // Again, with nothing left: the deletions fail quietly and nothing else happens.
    mem::ClearChanges();
    Update(NoOptions());
    // Only the two single-link deletions are still attempted; the absent groups cause no change at
    // all.
    std::vector<std::string> expected = {
        (nt ? "DeleteFileAt " : "DeleteFile ") + Desktop + "\\Ondavo.lnk",
        (nt ? "DeleteFileAt " : "DeleteFile ") + StartMenu + "\\Ondavo.lnk"};
    EXPECT_EQ(expected, mem::Changes());
  }
}

// A special-folder lookup returning null skips just the step that needs that folder. The output
// stays untouched only when the Programs folder, which holds the user group, cannot be found.
TEST_F(LinkPlan, FailedFolderLookupSkipsItsStep) {
  struct Case {
    int Csidl;
    const char* Missing;  // what is not created
  } cases[] = {{SysCsidlDesktopDirectory, "desktop"},
               {SysCsidlStartMenu, "start menu"},
               {SysCsidlPrograms, "user group"},
               {SysCsidlCommonPrograms, "common group"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Missing);
    mem::Reset();
    // A null path makes the lookup of this one folder fail.
    mem::SetSpecialFolder(c.Csidl, nullptr);
    char output[1024];
    CopyText(output, sizeof(output), "untouched");
    Update(Links(1, 1, 1), output);
    EXPECT_EQ(c.Csidl != SysCsidlDesktopDirectory, mem::Exists(Desktop + "\\Ondavo.lnk"));
    EXPECT_EQ(c.Csidl != SysCsidlStartMenu, mem::Exists(StartMenu + "\\Ondavo.lnk"));
    EXPECT_EQ(c.Csidl != SysCsidlPrograms, mem::Exists(UserGroup + "\\Ondavo.lnk"));
    EXPECT_EQ(c.Csidl != SysCsidlCommonPrograms, mem::Exists(CommonGroup + "\\Ondavo.lnk"));
    EXPECT_STREQ(c.Csidl == SysCsidlPrograms ? "untouched" : UserGroup.c_str(), output);
    // Removal skips the same step.
    Update(NoOptions());
    // These hold whichever lookup failed, since a skipped step made nothing that removal would
    // need to find.
    EXPECT_FALSE(mem::Exists(Desktop + "\\Ondavo.lnk"));
    EXPECT_FALSE(mem::Exists(UserGroup));
    EXPECT_FALSE(mem::Exists(CommonGroup));
  }
}

// Fail matches calls by a piece of their path: "Desktop" hits the desktop link and "help" the help
// link in both groups, while every other link is still made.
TEST_F(LinkPlan, FailedLinksAndFoldersDoNotStopTheRest) {
  mem::Fail("CreateShellLinkAt", "Desktop");
  mem::Fail("CreateShellLinkAt", "help");
  Update(Links(1, 1, 1));
  EXPECT_FALSE(mem::Exists(Desktop + "\\Ondavo.lnk"));
  EXPECT_TRUE(mem::Exists(StartMenu + "\\Ondavo.lnk"));
  EXPECT_TRUE(mem::Exists(UserGroup + "\\Console ODA manual.lnk"));
  EXPECT_TRUE(mem::Exists(CommonGroup + "\\Ondavo.lnk"));
}

// Strings 5102 and 5103 of the language library rename the help and manual links; the main link
// keeps its name.
TEST_F(LinkPlan, TranslatedNamesForTheHelpAndManualLinks) {
  LoadLibraryWith({{5102, "Ondavo-Hilfe"}, {5103, "Handbuch der Konsole"}});
  Update(Links(0, 0, 1));
  std::vector<std::string> expected = {UserGroup + "\\Handbuch der Konsole.lnk",
                                       UserGroup + "\\Ondavo-Hilfe.lnk", UserGroup + "\\Ondavo.lnk"};
  EXPECT_EQ(expected, mem::ListTree(UserGroup));
}

TEST_F(LinkPlan, TranslatedNamesThatAreNoPlainFileNamesGiveWayToEnglish) {
  // Translations holding separators, a drive, a share, a wildcard, dots alone or nothing at all.
  // Each must leave the help link under its English name, while the manual's usable translation is
  // still taken.
  const char* hostile[] = {"..\\..\\..\\Desktop\\Evil", "C:\\Evil", "sub/Evil", "", "..", ". .",
                           "Ondavo*", "\\\\server\\share\\Evil"};
  for (const char* name : hostile) {
    SCOPED_TRACE(std::string("translation [") + name + "]");
    mem::Reset();
    LoadLibraryWith({{5102, name}, {5103, "Handbuch der Konsole"}});
    Update(Links(0, 0, 1));
    std::vector<std::string> expected = {UserGroup + "\\Handbuch der Konsole.lnk",
                                         UserGroup + "\\Ondavo help.lnk", UserGroup + "\\Ondavo.lnk"};
    EXPECT_EQ(expected, mem::ListTree(UserGroup));
    // Every link lies directly in one of the two groups.
    std::vector<std::string> made = mem::CallsOf("CreateShellLinkAt");
    // Three links in each of the two groups on NT.
    EXPECT_EQ(6u, made.size());
    for (const std::string& call : made) {
      // A call reads "CreateShellLinkAt target|link|description", so the link path lies between
      // the first two bars and its folder ends at the last backslash.
      std::string link = call.substr(call.find('|') + 1);
      link = link.substr(0, link.find('|'));
      std::string folder = link.substr(0, link.rfind('\\'));
      EXPECT_TRUE(folder == UserGroup || folder == CommonGroup) << call;
    }
    // Removal finds every link where set-up put it.
    Update(NoOptions());
    EXPECT_FALSE(mem::Exists(UserGroup));
    EXPECT_FALSE(mem::Exists(CommonGroup));
  }
}

// A link holding other contents is rewritten on a second run, and a file kept in the group beside
// the links is left as it was.
TEST_F(LinkPlan, SecondRunRewritesLinksInPlace) {
  Update(Links(0, 0, 1));
  mem::AddFile(UserGroup + "\\Ondavo.lnk", "stale");
  mem::AddFile(UserGroup + "\\readme.txt", "mine");
  Update(Links(0, 0, 1));
  ExpectGroup(UserGroup);
  EXPECT_EQ("mine", mem::FileContents(UserGroup + "\\readme.txt"));
}

// A desktop folder at a drive root already ends in a backslash, and the link path must join it
// without adding another, on NT and on 9x alike.
TEST_F(LinkPlan, DesktopPathHasNoDoubleBackslash) {
  mem::SetSpecialFolder(SysCsidlDesktopDirectory, "D:\\");
  Update(Links(1, 0, 0));
  EXPECT_TRUE(mem::Exists("D:\\Ondavo.lnk"));
  EXPECT_EQ("CreateShellLinkAt " + App + "|D:\\Ondavo.lnk|Ondavo", mem::CallsOf("CreateShellLinkAt").at(0));
  mem::Reset();
  SetVersion(SysPlatformWin32Windows, 4, 10);
  mem::SetSpecialFolder(SysCsidlDesktopDirectory, "D:\\");
  Update(Links(1, 0, 0));
  EXPECT_EQ("CreateShellLink " + App + "|D:\\Ondavo.lnk|Ondavo", mem::CallsOf("CreateShellLink").at(0));
}

class FolderRemoval : public MachineFixture {};

TEST_F(FolderRemoval, RemoveFolder) {
  char path[64];
  // Filling the buffer with 'x' first means the zero at path[8] can only come from RemoveFolder:
  // it writes a second terminator right after the first one, which ends the seven characters of
  // C:\Gone.
  memset(path, 'x', sizeof(path));
  CopyText(path, sizeof(path), "C:\\Gone");
  EXPECT_FALSE(RemoveFolder(path));  // missing: the shell is not asked
  EXPECT_TRUE(mem::Calls().empty());

  // A read-only file two levels down does not stop the removal.
  mem::AddFile("C:\\Gone\\a\\b.txt", "x", SysFileAttributeReadOnly);
  memset(path, 'x', sizeof(path));
  CopyText(path, sizeof(path), "C:\\Gone");
  EXPECT_TRUE(RemoveFolder(path));
  EXPECT_EQ(0, path[8]);  // a double-terminated list
  EXPECT_FALSE(mem::Exists("C:\\Gone"));
  std::vector<std::string> expected = {"ShFileDelete C:\\Gone|0x14"};
  EXPECT_EQ(expected, mem::Calls());

  // When the shell's deletion fails, RemoveFolder reports false and the folder stays.
  mem::AddFolder("C:\\Held");
  mem::Fail("ShFileDelete", "Held");
  CopyText(path, sizeof(path), "C:\\Held");
  EXPECT_FALSE(RemoveFolder(path));
  EXPECT_TRUE(mem::Exists("C:\\Held"));
}

TEST_F(FolderRemoval, CreateShortcutAndDesktopFolderPath) {
  // CreateShortcut writes the link in the machine's "link:" form, and it fails when the link's
  // folder does not exist.
  EXPECT_TRUE(CreateShortcut("C:\\t.exe", "C:\\x.lnk", "Desc"));
  EXPECT_EQ("link:C:\\t.exe|Desc", mem::FileContents("C:\\x.lnk"));
  EXPECT_FALSE(CreateShortcut("C:\\t.exe", "C:\\NoFolder\\x.lnk", "Desc"));
  char buffer[260];
  // DesktopFolderPath fills a buffer of 260 characters with the desktop folder the fixture sets
  // up.
  EXPECT_TRUE(DesktopFolderPath(buffer));
  EXPECT_STREQ(Desktop.c_str(), buffer);
}

}  // namespace
