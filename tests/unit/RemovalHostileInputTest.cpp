// The removal run usually runs elevated: what a user could plant in the
// installation folder, the temporary folder or a name must not steer it.
#include <string>
#include <vector>

#include "RemovalFixture.h"
#include "uninstall/Uninstall.h"

namespace {

using HostileRemovalTest = RemovalTest;

TEST_F(HostileRemovalTest, AnExecutablePathThatLeadsNowhereStopsBeforeTheQuestion) {
  struct Case {
    const char* What;
    void (*Arrange)();
  };
  const Case cases[] = {
      // A name the ANSI code page cannot hold comes back with look-alikes.
      {"the path names no file",
       [] {
         mem::SetExePath(Folder + "\\uninstall.exe");
         SysDeleteFile((Folder + "\\uninstall.exe").c_str());
       }},
      {"the path names a folder",
       [] {
         mem::SetExePath(Folder + "\\sub");
         SysDeleteFile((Folder + "\\sub").c_str());
         mem::AddFolder(Folder + "\\sub");
       }},
      // The real folder's name begins with a fullwidth O; the ANSI path names
      // its look-alike, a folder anybody may make.
      {"the ANSI path is a look-alike of the real one",
       [] { mem::SetExeWidePath(u"C:\\Program Files\\\uff2fndavo\\uninstall.exe"); }},
      {"the folder cannot be entered", [] { mem::Fail("SetCurrentDirectory", Folder); }},
      {"the folder cannot be held", [] { mem::Fail("CreateFile", Folder); }},
      {"the path fills its buffer",
       [] { mem::SetExePath("C:\\" + std::string(1030, 'x') + "\\uninstall.exe"); }},
  };
  for (const Case& c : cases) {
    mem::Reset();
    InstallProduct();
    mem::AddFile(In("a.txt"), "a");
    List("a.txt\r\n");
    c.Arrange();
    const std::string before = Snapshot();
    mem::ClearCalls();

    EXPECT_EQ("returned 1", Run(true, false, {SysIdYes})) << c.What;

    EXPECT_TRUE(mem::CallsOf("MessageBox").empty()) << c.What;
    EXPECT_EQ(before, Snapshot()) << c.What;
  }
}

TEST_F(HostileRemovalTest, ALinkedSubfolderIsNotFollowedAndAListedLinkGoesAlone) {
  const std::string outside = "C:\\Outside";
  mem::AddFile(outside + "\\data.txt", "keep");
  mem::AddFile(outside + "\\sub\\deeper.txt", "keep");
  mem::AddFile(outside + "\\target.txt", "keep", 0x21);  // read-only
  mem::AddFile(In("docs\\manual.txt"), "m");
  mem::AddJunction(In("linked"), outside);
  mem::AddJunction(In("docs\\nested"), outside);
  mem::AddFileLink(In("readme.txt"), outside + "\\target.txt");
  List("linked\\data.txt\r\nlinked\\sub\\deeper.txt\r\nlinked\\sub\r\ndocs\\nested\\data.txt\r\n"
       "docs\\manual.txt\r\ndocs\\nested\r\ndocs\r\nreadme.txt\r\nlinked\r\n");

  EXPECT_EQ(0, Remove());

  EXPECT_EQ(std::vector<std::string>(
                {outside + "\\data.txt", outside + "\\sub", outside + "\\sub\\deeper.txt",
                 outside + "\\target.txt"}),
            mem::ListTree(outside));
  EXPECT_EQ(0x21u, SysGetFileAttributes((outside + "\\target.txt").c_str()))
      << "the link's attributes are its target's: they stay";
  // The links themselves are listed, and only they go.
  EXPECT_EQ(std::vector<std::string>({In("uninstall.exe")}), mem::ListTree(Folder));
  // Nothing went through the link while it stood.
  int gone = CallIndex("RemoveDirectoryAt " + In("linked"));
  ASSERT_LT(0, gone);
  for (int i = 0; i < gone; ++i)
    EXPECT_EQ(std::string::npos, mem::Calls()[i].find("\\linked\\")) << mem::Calls()[i];
  EXPECT_EQ(0, Clears(In("readme.txt")));
}

// A user who may change the installation folder watches a listed file go,
// then puts a link to a folder of the administrators' in the place of its
// folder: the entries after it must not reach that folder.
TEST_F(HostileRemovalTest, AFolderSwappedForALinkDuringTheRunLeadsNowhere) {
  struct Case {
    const char* What;
    bool Nt;
    bool IgnoringSharing;  // the racer: a process outside the system's sharing rules
    bool AfterCheck;       // it swaps as soon as "sub" is checked, else once first.txt is gone
    bool Swapped;
    bool TheirsStays;
  };
  const Case cases[] = {
      // The folder is held open against renaming from the start.
      {"NT, a racer bound by sharing", true, false, false, false, true},
      // The swap happens, but the items go through the folder held, now
      // under its new name.
      {"NT, a racer beyond sharing", true, true, false, true, true},
      {"NT, a racer beyond sharing, between check and deletion", true, true, true, true, true},
      // By name, as the 9x family keeps it (it has no links): fooled.
      {"9x, by name", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    mem::Reset();
    if (!c.Nt) SetVersion(SysPlatformWin32Windows, 4, 10);
    mem::AddFile("C:\\Admins\\later.txt", "theirs");
    mem::AddFile(In("sub\\first.txt"), "1");
    mem::AddFile(In("sub\\later.txt"), "2");
    List("sub\\first.txt\r\nsub\\later.txt\r\nsub\r\n");
    const bool ignoring = c.IgnoringSharing;
    auto swap = [ignoring] {
      if (mem::Rename(In("sub"), In("sub.old"), ignoring)) mem::AddJunction(In("sub"), "C:\\Admins");
    };
    // The installation folder is checked first, then the four link places
    // as the integration is undone, then "sub".
    if (c.AfterCheck)
      mem::AfterCall("GetFileInformationByHandle", 6, swap);
    else
      mem::WhenGone(In("sub\\first.txt"), swap);
    mem::ClearCalls();

    EXPECT_EQ(0, Remove()) << c.What;

    EXPECT_EQ(c.Swapped, mem::Exists(In("sub.old"))) << c.What;
    EXPECT_EQ(c.TheirsStays, mem::Exists("C:\\Admins\\later.txt")) << c.What;
    EXPECT_TRUE(mem::IsFolder("C:\\Admins")) << c.What << ": the link goes as itself";
    if (c.Nt) {
      EXPECT_FALSE(mem::Exists(In("sub\\later.txt")) || mem::Exists(In("sub.old\\later.txt")))
          << c.What << ": the product's own file went";
      for (const std::string& call : mem::CallsOf("DeleteFile"))
        EXPECT_EQ(std::string::npos, call.find("sub")) << c.What << ": by name " << call;
    } else {
      EXPECT_TRUE(mem::CallsOf("DeleteFileAt").empty()) << c.What;
    }
  }
}

// Names that the removal does not own can be second names of files it must
// not change: their attributes stay as they are, whatever a clear could do.
TEST_F(HostileRemovalTest, AClearNeverReachesAFileThatOtherNamesShare) {
  struct Case {
    const char* What;
    const char* Entry;  // a second name of C:\Admins\data.dat
    uint32_t Attributes;
    bool InUse;
    bool NameStays;
  };
  const Case cases[] = {
      {"read-only: not cleared, so not deleted", "ro.dat", 0x21, false, true},
      {"in use, plain: left as it is", "busy.dat", 0x20, true, true},
      {"hidden: the name goes at once", "hidden.dat", 0x22, false, false},
      {"a help index file, read-only and system", "ondavo.gid", 0x25, false, true},
  };
  for (const Case& c : cases) {
    mem::Reset();
    mem::AddFile("C:\\Admins\\data.dat", "theirs", c.Attributes);
    mem::AddHardLink(In(c.Entry), "C:\\Admins\\data.dat");
    mem::SetInUse("C:\\Admins\\data.dat", c.InUse);
    List(std::string(c.Entry) + "\r\n");
    mem::ClearCalls();

    EXPECT_EQ(0, Remove()) << c.What;

    EXPECT_EQ(c.Attributes, SysGetFileAttributes("C:\\Admins\\data.dat")) << c.What;
    EXPECT_EQ("theirs", mem::FileContents("C:\\Admins\\data.dat")) << c.What;
    EXPECT_EQ(c.NameStays, mem::Exists(In(c.Entry))) << c.What;
    EXPECT_TRUE(mem::CallsOf("SetFileAttributesByHandle").empty()) << c.What;
  }
}

TEST_F(HostileRemovalTest, WhateverHoldsTheScriptsNameGoesBeforeANewFileIsMade) {
  struct Case {
    const char* What;
    void (*Arrange)();
    const char* Outcome;  // of "/uninstall"
  };
  const Case cases[] = {
      {"a script left from before", [] { mem::AddFile(Script, "echo old\r\n"); }, "ended 0"},
      {"a link to another file", [] { mem::AddFileLink(Script, "C:\\victim.txt"); }, "ended 0"},
      {"a read-only file", [] { mem::AddFile(Script, "echo old\r\n", 0x21); }, "returned 2"},
      {"a folder", [] { mem::AddFolder(Script); }, "returned 2"},
      // Created again between deletion and creation: no script rather than theirs.
      {"a file that comes back",
       [] {
         mem::AddFile(Script, "echo theirs\r\n");
         mem::SetRespawning(Script, 1);
       },
       "returned 2"},
  };
  for (const Case& c : cases) {
    mem::Reset();
    mem::AddFile("C:\\victim.txt", "precious");
    List("");
    c.Arrange();
    mem::ClearCalls();

    EXPECT_EQ(c.Outcome, Run(true, false, {SysIdYes})) << c.What;

    EXPECT_EQ("precious", mem::FileContents("C:\\victim.txt")) << c.What;
    bool written = std::string(c.Outcome) == "ended 0";
    if (written) {
      EXPECT_EQ(NtScript(In("uninstall.exe"), Folder, Script), mem::FileContents(Script))
          << c.What;
      EXPECT_EQ(0x20u, SysGetFileAttributes(Script.c_str())) << c.What << ": a file of its own";
    } else {
      EXPECT_TRUE(mem::CallsOf("CreateProcess").empty()) << c.What;
      EXPECT_EQ(std::string::npos, mem::FileContents(Script).find("/wait")) << c.What;
    }
    EXPECT_EQ(1u, mem::CallsOf("CreateOwnerOnlyFile " + Script + "|0x1").size()) << c.What;
  }
}

TEST_F(HostileRemovalTest, AnItemThatKeepsComingBackEndsThePassesAtEntriesPlusOneAtMost) {
  // An item once removed is not tried again, so nothing can keep the passes
  // going; without memory for what they learnt, the passes stop after
  // entries + 1.
  const struct {
    bool Memory;
    int Tries;
  } cases[] = {{true, 1}, {false, 3}};
  for (const auto& c : cases) {
    mem::Reset();
    mem::AddFile(In("a.txt"), "a");
    mem::AddFile(In("b.txt"), "b");
    mem::SetRespawning(In("a.txt"), 50);
    List("a.txt\r\nb.txt\r\n");
    if (!c.Memory) mem::Fail("MemRealloc");

    EXPECT_EQ(0, Remove());

    EXPECT_EQ(c.Tries, Tries(In("a.txt"))) << c.Memory;
    EXPECT_FALSE(mem::Exists(In("b.txt"))) << c.Memory;
    EXPECT_EQ(1u, mem::CallsOf("CreateProcess").size()) << "the run goes on to its script";
  }
}

TEST_F(HostileRemovalTest, TheScriptHoldsNamesInTheInterpretersCodePage) {
  // As 1252 and 437: "é" has an OEM form; the curly quote becomes a straight one.
  struct Case {
    const char* What;
    std::string Folder;
    std::string ScriptFolder;  // F, as the script holds it
    std::string ScriptExe;     // E
  };
  const Case cases[] = {
      {"converted", "C:\\Program Files\\Ondavo \xe9t\xe9", "C:\\Program Files\\Ondavo \x82t\x82",
       "C:\\Program Files\\Ondavo \x82t\x82\\uninstall.exe"},
      {"short", "C:\\Program Files\\Ondavo \x93&mkdir x&\x93", "C:\\PROGRA~1\\ONDAVO~1",
       "C:\\PROGRA~1\\ONDAVO~1\\UNINST~1.EXE"},
  };
  for (const Case& c : cases) {
    mem::Reset();
    mem::SetOemCodePage({{0xe9, 0x82}, {0x93, '"'}}, {{0x82, 0xe9}});
    mem::SetExePath(c.Folder + "\\uninstall.exe");
    mem::AddFile(c.Folder + "\\Uninstall.lst", "");
    mem::SetShortName(c.Folder, "C:\\PROGRA~1\\ONDAVO~1");
    mem::SetShortName(c.Folder + "\\uninstall.exe", "C:\\PROGRA~1\\ONDAVO~1\\UNINST~1.EXE");
    mem::ClearCalls();

    EXPECT_EQ(0, Remove()) << c.What;

    EXPECT_EQ(NtScript(c.ScriptExe, c.ScriptFolder, Script), mem::FileContents(Script)) << c.What;
    // The command line is read in the ANSI code page.
    EXPECT_LE(0, CallIndex("CreateProcess " + NtCommand(Script) + "|")) << c.What;
  }
}

}  // namespace
