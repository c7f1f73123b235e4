#include <string>
#include <vector>

#include "RemovalFixture.h"
#include "resources/StringTable.h"
#include "uninstall/Uninstall.h"

namespace {

// ---- The passes ---------------------------------------------------------------

TEST_F(RemovalTest, FolderListedBeforeItsFilesGoesInTheSecondPass) {
  mem::AddFile(In("sub\\a.txt"), "a");
  mem::AddFile(In("sub\\deeper\\b.txt"), "b");
  mem::AddFile(In("readme.txt"), "r", 0x21);  // read-only
  List("sub\r\nsub\\deeper\r\nsub\\a.txt\r\nsub\\deeper\\b.txt\r\nreadme.txt\r\n");

  EXPECT_EQ(0, Remove());

  // Pass 1: the files; pass 2: "deeper"; pass 3: "sub". Nothing is left to
  // try, so there is no fourth pass, and what went is not tried again. The
  // folders and the read-only file are first tried as files that go at once.
  EXPECT_EQ(1 + 3, Tries(In("sub")));
  EXPECT_EQ(1 + 2, Tries(In("sub\\deeper")));
  EXPECT_EQ(1, Tries(In("sub\\a.txt")));
  EXPECT_EQ(1 + 1, Tries(In("readme.txt")));
  EXPECT_EQ(std::vector<std::string>({In("uninstall.exe")}), mem::ListTree(Folder));
}

TEST_F(RemovalTest, AnItemIsReadOnlyWhenItStaysAndClearedOnlyWhereAClearCounts) {
  // "docs" is listed before its files. A file that nothing stops goes at
  // once, unread; one that stays is read once and left cleared, as is any
  // item whose attributes could stop its deletion.
  mem::AddFile(In("docs\\a.txt"), "a");
  mem::AddFile(In("docs\\held.txt"), "h", 0x22);  // hidden
  mem::SetInUse(In("docs\\held.txt"), true);
  mem::AddFile(In("busy.txt"), "b");
  mem::SetInUse(In("busy.txt"), true);
  mem::AddFolder(In("locked"));
  SysSetFileAttributes(In("locked").c_str(), 0x01);  // a read-only folder
  List("docs\r\ndocs\\a.txt\r\ndocs\\held.txt\r\nbusy.txt\r\nlocked\r\nmissing.txt\r\n");
  mem::ClearCalls();

  EXPECT_EQ(0, Remove());

  struct Case {
    const char* Entry;
    int Reads, Clears, Tries;
    bool Stays;
  };
  const Case cases[] = {
      // Not empty in passes 1 and 2, as "held.txt" stays; read again as it
      // is held on the way to its files, in pass 1 and in pass 2.
      {"docs", 3, 0, 1 + 2, true},
      {"docs\\a.txt", 0, 0, 1, false},
      {"docs\\held.txt", 1, 1, 1 + 2, true},  // cleared and deleted again, as it is hidden
      {"busy.txt", 1, 1, 2, true},
      {"locked", 1, 1, 1 + 1, false},
      // Deletion and read fail, and the clear finds nothing to open: never
      // tried again.
      {"missing.txt", 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    std::string path = In(c.Entry);
    int reads = 0;
    for (const std::string& read : mem::AttributeReads()) reads += read == path;
    EXPECT_EQ(c.Reads, reads) << c.Entry;
    EXPECT_EQ(c.Clears, Clears(path)) << c.Entry;
    EXPECT_EQ(c.Tries, Tries(path)) << c.Entry;
    EXPECT_EQ(c.Stays, mem::Exists(path)) << c.Entry;
    if (c.Stays && !mem::IsFolder(path)) {
      EXPECT_EQ(0x80u, SysGetFileAttributes(path.c_str())) << c.Entry << " stays cleared";
    }
  }
}

TEST_F(RemovalTest, OnlyMissingItemsMakeExactlyOnePass) {
  List("gone.txt\r\nsub\\gone\r\n");
  EXPECT_EQ(0, Remove());
  EXPECT_EQ(1, Tries(In("gone.txt")));
  EXPECT_EQ(0, Tries(In("sub\\gone"))) << "no folder on the way, nothing to try";
}

TEST_F(RemovalTest, ItemsInUseAreRetriedInEveryPassAndLeft) {
  mem::AddFile(In("sub\\held.dll"), "x");
  mem::AddFile(In("sub\\free.txt"), "x");
  mem::SetInUse(In("sub\\held.dll"), true);
  List("sub\r\nsub\\held.dll\r\nsub\\free.txt\r\n");

  EXPECT_EQ(0, Remove());
  EXPECT_EQ(2, Tries(In("sub\\held.dll")));
  EXPECT_TRUE(mem::Exists(In("sub\\held.dll")));
  EXPECT_TRUE(mem::IsFolder(In("sub")));
  EXPECT_FALSE(mem::Exists(In("sub\\free.txt")));
  EXPECT_FALSE(mem::Exists(In("Uninstall.lst"))) << "the list goes even when items stay";
}

TEST_F(RemovalTest, WithoutMemoryForWhatThePassesLearntEveryEntryIsTriedInEveryPass) {
  mem::AddFile(In("docs\\a.txt"), "a");
  mem::AddFile(In("held.txt"), "h");
  mem::SetInUse(In("held.txt"), true);
  List("docs\r\ndocs\\a.txt\r\nheld.txt\r\n");
  mem::Fail("MemRealloc");

  EXPECT_EQ(0, Remove());

  // As without any record: pass 1 the file, pass 2 the folder, pass 3 finds
  // nothing; the file's folder being gone, nothing is there to try.
  EXPECT_EQ(std::vector<std::string>({In("held.txt"), In("uninstall.exe")}),
            mem::ListTree(Folder));
  EXPECT_EQ(1, Tries(In("docs\\a.txt")));
  EXPECT_EQ(3, Tries(In("held.txt")));
}

// A folder listed before its files, a file that stays and one that is gone:
// four passes. Returns how many of them read the list again.
int RewindsOfFourPasses() {
  mem::AddFile(Folder + "\\docs\\deeper\\a.txt", "a");
  mem::AddFile(Folder + "\\held.txt", "h");
  mem::SetInUse(Folder + "\\held.txt", true);
  mem::AddFile(Folder + "\\Uninstall.lst",
               "docs\r\ndocs\\deeper\r\ndocs\\deeper\\a.txt\r\nheld.txt\r\ngone.txt\r\n");
  mem::TracePlatformCalls(true);
  mem::AnswerMessageBoxes({SysIdYes});
  try {
    RunRemovalMode(false, false);
  } catch (const mem::ProcessExit&) {
  }
  int rewinds = 0;
  for (const std::string& call : mem::PlatformCallTrace()) rewinds += call == "StreamRewind";
  mem::TracePlatformCalls(false);
  EXPECT_EQ(std::vector<std::string>({Folder + "\\held.txt", Folder + "\\uninstall.exe"}),
            mem::ListTree(Folder));
  struct Case {
    const char* Entry;
    int Tries;
  } cases[] = {{"docs", 1 + 3}, {"docs\\deeper", 1 + 2}, {"docs\\deeper\\a.txt", 1},
               {"held.txt", 4}, {"gone.txt", 1}};
  for (const Case& c : cases) {
    std::string path = Folder + "\\" + c.Entry;
    EXPECT_EQ(c.Tries, (int)(mem::CallsOf("DeleteFileAt " + path).size() +
                             mem::CallsOf("RemoveDirectoryAt " + path).size()))
        << c.Entry;
  }
  return rewinds;
}

// The passes after the first walk the entries left to try rather than the
// whole list, to the same end.
TEST_F(RemovalTest, LaterPassesWalkWhatIsLeftWithoutReadingTheList) {
  EXPECT_EQ(0, RewindsOfFourPasses());
}

TEST_F(RemovalTest, WithoutMemoryForWhatIsLeftLaterPassesReadTheListAgain) {
  // The record's first request while "docs" is left: a few hundred bytes.
  // Once "docs" is gone, in the third pass, what is left is held again and
  // the fourth pass walks it.
  mem::Fail("MemRealloc", "267");
  EXPECT_EQ(2, RewindsOfFourPasses());
}

TEST_F(RemovalTest, ALeadingBlankNamesAnotherItem) {
  mem::AddFile(In("a.txt"), "a");
  mem::AddFile(In(" a.txt"), "blank");
  List(" a.txt \t\r\n");
  EXPECT_EQ(0, Remove());
  EXPECT_TRUE(mem::Exists(In("a.txt")));
  EXPECT_FALSE(mem::Exists(In(" a.txt")));
}

TEST_F(RemovalTest, EntriesThatLeaveTheFolderAreNeverTouchedNorCounted) {
  mem::AddFile("C:\\Program Files\\other.txt", "keep");
  mem::AddFile("C:\\secret.txt", "keep");
  mem::AddFolder("C:\\Program Files\\Shared");
  mem::AddFile(In("mine.txt"), "x");
  List("..\\other.txt\r\n..\\..\\secret.txt\r\nC:\\secret.txt\r\nC:..\\other.txt\r\n"
       "\\secret.txt\r\n/secret.txt\r\n\\\\server\\share\\x\r\nsub\\..\\..\\other.txt\r\n"
       "../Shared\r\n..\r\nmine.txt\r\n");

  EXPECT_EQ(0, Remove());

  EXPECT_TRUE(mem::Exists("C:\\Program Files\\other.txt"));
  EXPECT_TRUE(mem::Exists("C:\\secret.txt"));
  EXPECT_TRUE(mem::IsFolder("C:\\Program Files\\Shared"));
  EXPECT_FALSE(mem::Exists(In("mine.txt")));
  // Pass 1 removes mine.txt, and the skipped entries leave nothing for
  // another pass; no call named them.
  EXPECT_EQ(1, Tries(In("mine.txt")));
  for (const std::string& call : mem::Calls()) {
    EXPECT_EQ(std::string::npos, call.find("secret")) << call;
    EXPECT_EQ(std::string::npos, call.find("other")) << call;
    EXPECT_EQ(std::string::npos, call.find("Shared")) << call;
    EXPECT_EQ(std::string::npos, call.find("server")) << call;
  }
}

TEST_F(RemovalTest, AnOverLongItemPathIsSkipped) {
  std::string name(1023 - In("").size() + 1, 'n');  // one byte beyond the buffer
  List(name + "\r\nshort.txt\r\n");
  mem::AddFile(In("short.txt"), "x");
  EXPECT_EQ(0, Remove());
  EXPECT_FALSE(mem::Exists(In("short.txt")));
  for (const std::string& call : mem::Calls())
    EXPECT_EQ(std::string::npos, call.find(name.substr(0, 1000))) << "a cut path was used";
}

TEST_F(RemovalTest, HelpIndexFilesAndTheLanguageLibraryGoBeforeThePasses) {
  SysModule library = LoadLibraryWith({{5104, "Deinstallieren"}});
  mem::AddFile(In("ondavo.gid"), "g", 0x23);
  mem::AddFile(In("ondavo.fts"), "f");
  List("odalng.dll\r\n");

  EXPECT_EQ(0, Remove());

  EXPECT_FALSE(mem::LibraryLoaded(library));
  EXPECT_FALSE(LanguageLibrary.Loaded);
  EXPECT_FALSE(mem::Exists(In("ondavo.gid")));
  EXPECT_FALSE(mem::Exists(In("ondavo.fts")));
  EXPECT_FALSE(mem::Exists(In("odalng.dll")));
  EXPECT_EQ("MessageBox Deinstallieren|" ODA_STR_5107 "|0x10024", mem::CallsOf("MessageBox")[0]);
  // Each cleared, then deleted, through the installation folder's handle.
  const std::vector<int> order = {CallIndex("ShChangeNotify"),
                                  CallIndex("FreeLibrary"),
                                  CallIndex("SetFileAttributesByHandle " + In("ondavo.gid") + "|0x0"),
                                  CallIndex("DeleteFileAt " + In("ondavo.gid")),
                                  CallIndex("SetFileAttributesByHandle " + In("ondavo.fts") + "|0x0"),
                                  CallIndex("DeleteFileAt " + In("ondavo.fts")),
                                  CallIndex("DeleteFileAt " + In("odalng.dll"))};
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  EXPECT_LE(0, order[0]);
}

// ---- The early stops ------------------------------------------------------------

TEST_F(RemovalTest, NoBackslashInTheExecutablePathAsksNothing) {
  mem::SetExePath("uninstall.exe");
  mem::ClearCalls();
  EXPECT_EQ(-1, Remove());
  EXPECT_TRUE(mem::Calls().empty());
}

// What a failed call leaves in the buffer is no path at all.
TEST_F(RemovalTest, AnExecutablePathThatCannotBeReadAsksNothing) {
  InstallProduct();
  mem::Fail("GetModuleFileName");
  EXPECT_EQ(-1, Remove());
  EXPECT_TRUE(mem::Calls().empty());
}

TEST_F(RemovalTest, AnsweringNoChangesNothing) {
  InstallProduct();
  mem::AddFile(In("a.txt"), "a");
  List("a.txt\r\n");
  const std::string before = Snapshot();

  EXPECT_EQ(-1, Remove({SysIdNo}));

  EXPECT_EQ(before, Snapshot());
  // The folder, held since it was entered, is let go.
  EXPECT_EQ((std::vector<std::string>{"SetCurrentDirectory " + Folder,
                                      "MessageBox " ODA_STR_5104 "|" ODA_STR_5107 "|0x10024",
                                      "CloseHandle c:\\program files\\ondavo"}),
            mem::Calls());
}

TEST_F(RemovalTest, AMissingListIsReportedAndChangesNothing) {
  InstallProduct();
  const std::string before = Snapshot();

  EXPECT_EQ(-1, Remove());

  EXPECT_EQ(before, Snapshot());
  std::vector<std::string> boxes = mem::CallsOf("MessageBox");
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("MessageBox Uninstall Ondavo|Cannot open list file Uninstall.lst|0x10010", boxes[1]);
  EXPECT_EQ(-1, CallIndex("ShChangeNotify"));
}

// The list goes only once the script is written, so a run that could not
// write it can be run again.
TEST_F(RemovalTest, NoScriptLeavesIntegrationAndItemsGoneAndTheListForAnotherRun) {
  InstallProduct();
  mem::AddFile(In("a.txt"), "a");
  List("a.txt\r\n");
  mem::Fail("CreateOwnerOnlyFile", "Uninstall_Oda.Bat");

  EXPECT_EQ(-1, Remove());

  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
  EXPECT_FALSE(mem::Exists(In("a.txt")));
  EXPECT_TRUE(mem::Exists(In("Uninstall.lst")));
  EXPECT_TRUE(mem::Exists(In("uninstall.exe")));
  EXPECT_TRUE(mem::CallsOf("CreateProcess").empty());
  EXPECT_EQ(Folder, mem::CurrentFolder());
  EXPECT_EQ(1u, mem::CallsOf("MessageBox").size()) << "no message for a missing script";
}

// ---- Undoing the integration ------------------------------------------------------

// The backups are the only record of what the extensions pointed at: while
// one is still needed, the product key stays for a later removal.
TEST_F(RemovalTest, AnAssociationNotGivenBackKeepsTheProductKey) {
  InstallProduct();
  mem::FailOnce(1, "RegSetValue", "HKCR\\.zip");
  RemoveIntegration();
  EXPECT_EQ("Ondavo.ZIP", Str(HKCR, ".zip", ""));
  EXPECT_EQ("OtherZip", Str(HKCU, "Software\\Ondavo\\Setup\\.zip", "Type"));
  EXPECT_FALSE(mem::KeyExists(HKCR, "Ondavo.ZIP"));
  RemoveIntegration();
  EXPECT_EQ("OtherZip", Str(HKCR, ".zip", ""));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
}

TEST_F(RemovalTest, RemoveIntegrationUndoesTheSetUpInItsOrder) {
  InstallProduct();
  mem::PutString(HKCR, ".rev", "", "SomeoneElse");
  ASSERT_TRUE(mem::KeyExists(HKCR, "Ondavo.ZIP"));
  ASSERT_TRUE(mem::Exists("C:\\Users\\user\\Desktop\\Ondavo.lnk"));
  mem::RecordRegistry(true);

  RemoveIntegration();

  EXPECT_EQ("OtherZip", Str(HKCR, ".zip", ""));
  EXPECT_EQ("application/x-zip-compressed", Str(HKCR, ".zip", "Content Type"));
  EXPECT_EQ("SomeoneElse", Str(HKCR, ".rev", ""));  // another program's since
  for (const char* key : {"Ondavo", "Ondavo.ZIP", "Ondavo.REV", ".oda",
                          "CLSID\\{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}"})
    EXPECT_FALSE(mem::KeyExists(HKCR, key)) << key;
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
  EXPECT_TRUE(mem::KeyExists(HKCU, "Software"));
  EXPECT_FALSE(
      mem::KeyExists(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver"));
  EXPECT_FALSE(
      mem::KeyExists(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe"));
  EXPECT_FALSE(mem::Exists("C:\\Users\\user\\Desktop\\Ondavo.lnk"));
  EXPECT_FALSE(mem::Exists("C:\\Users\\user\\Start Menu\\Ondavo.lnk"));
  EXPECT_FALSE(mem::Exists("C:\\Users\\user\\Start Menu\\Programs\\Ondavo"));
  EXPECT_TRUE(mem::Exists(In("Ondavo.exe"))) << "files are the passes' business";

  // The backups are read before the product key goes; each step after the last.
  std::vector<int> order = {
      CallIndex("RegSetValue HKCR\\.zip|Content Type"),
      CallIndex("ShChangeNotify 0x8000000|0x1000"),
      CallIndex("RegDeleteKey HKCR\\Ondavo\\shellex\\ContextMenuHandlers\\{"),
      Exactly("RemoveDirectoryAt C:\\Users\\user\\Start Menu\\Programs\\Ondavo"),
      Exactly("RegDeleteKeyAsLink HKCR\\Ondavo"),
      Exactly("RegDeleteKeyAsLink HKCR\\Ondavo.ZIP"),
      Exactly("RegDeleteKeyAsLink HKCR\\Ondavo.REV"),
      Exactly("RegDeleteKey HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver"),
      Exactly("RegDeleteKey HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe"),
      Exactly("RegDeleteKeyAsLink HKCU\\Software\\Ondavo"),
      Exactly("RegDeleteKeyAsLink HKLM\\Software\\Ondavo"),
  };
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_GE(order[i], 0) << "step " << i;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i;
    }
  }
}

// ---- The script and the end of the process -----------------------------------------

TEST_F(RemovalTest, NtScriptStartAndEnd) {
  InstallProduct();
  List("Ondavo.exe\r\nodaext.dll\r\nodanew.dat\r\nzipnew.dat\r\n");

  EXPECT_EQ(0, Remove());

  const std::string exe = In("uninstall.exe");
  const std::string script = mem::FileContents(Script);
  EXPECT_EQ(NtScript(exe, Folder, Script), script);
  EXPECT_EQ(
      "\"C:\\Program Files\\Ondavo\\uninstall.exe\" /wait\r\n"
      "del \"C:\\Program Files\\Ondavo\\uninstall.exe\"\r\n"
      "rd \"C:\\Program Files\\Ondavo\"\r\n"
      "if not exist \"C:\\Program Files\\Ondavo\\uninstall.exe\" goto done\r\n",
      script.substr(0, script.find("done\r\n") + 6));
  EXPECT_EQ(
      ":done\r\n"
      "if exist \"C:\\Program Files\\Ondavo\\uninstall.exe\" "
      "\"C:\\Program Files\\Ondavo\\uninstall.exe\" /warning\r\n"
      "del \"C:\\Windows\\Temp\\Uninstall_Oda.Bat\"",
      script.substr(script.rfind(":done")));
  size_t lines = 1;
  for (size_t at = script.find("\r\n"); at != std::string::npos; at = script.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(19u, lines);

  // The name is cleared, then the script made as a new file that only the
  // administrators and the user may change; the list goes once the script is
  // whole; the interpreter is the system's.
  const std::vector<std::string> ending = {
      "DeleteFile " + Script,
      "CreateOwnerOnlyFile " + Script + "|0x1",
      "CloseHandle c:\\windows\\temp\\uninstall_oda.bat",
      "DeleteFile Uninstall.lst",
      "SetCurrentDirectory ..",
      "CreateProcess " + NtCommand(Script) + "||C:\\Program Files|inherit|0x0|0x1|0|-",
      "ExitProcess 0"};
  const auto& calls = mem::Calls();
  ASSERT_GE(calls.size(), ending.size());
  EXPECT_EQ(ending, std::vector<std::string>(calls.end() - ending.size(), calls.end()));
  EXPECT_EQ("C:\\Program Files", mem::CurrentFolder());
  EXPECT_TRUE(mem::CallsOf("CreateFile").empty()) << "no NUL device on NT";
  EXPECT_EQ(std::vector<std::string>({In("uninstall.exe")}), mem::ListTree(Folder));
}

TEST_F(RemovalTest, NineXScriptStartsDetachedWithNulHandles) {
  for (uint32_t minor : {0u, 10u, 90u}) {
    mem::Reset();
    SetVersion(SysPlatformWin32Windows, 4, minor);
    List("");
    mem::ClearCalls();

    EXPECT_EQ(0, Remove());

    const std::string exe = In("uninstall.exe");
    std::string expected = NtScript(exe, Folder, Script);
    expected.replace(0, expected.find("\r\n"), "start /wait \"" + exe + "\" /wait");
    EXPECT_EQ(expected, mem::FileContents(Script));
    // No security descriptors on the 9x family.
    EXPECT_EQ(1u, mem::CallsOf("CreateFile " + Script + "|0x1").size());
    EXPECT_TRUE(mem::CallsOf("CreateOwnerOnlyFile").empty());
    EXPECT_EQ(std::vector<std::string>({"CreateProcess " + Cmd + " /c \"" + Script +
                                        "\"||C:\\Program Files|inherit|0x8|0x100|0|nul"}),
              mem::CallsOf("CreateProcess"));
    const auto& calls = mem::Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ("CreateProcess", calls[calls.size() - 3].substr(0, 13));
    EXPECT_EQ("CloseHandle nul", calls[calls.size() - 2]);
    EXPECT_EQ("ExitProcess 0", calls.back());
    EXPECT_EQ(0, mem::OpenFileCount());
  }
}

TEST_F(RemovalTest, ExecutableInADriveRootUsesTheRoot) {
  mem::SetExePath("C:\\uninstall.exe");
  mem::AddFile("C:\\Uninstall.lst", "a.txt\r\n");
  mem::AddFile("C:\\a.txt", "a");
  mem::ClearCalls();

  EXPECT_EQ(0, Remove());

  EXPECT_EQ("SetCurrentDirectory C:\\", mem::Calls()[0]);
  EXPECT_EQ(1u, mem::CallsOf("DeleteFileAt C:\\a.txt").size()) << "gone, and not tried again";
  EXPECT_FALSE(mem::Exists("C:\\a.txt"));
  EXPECT_FALSE(mem::Exists("C:\\Uninstall.lst"));
  EXPECT_EQ(NtScript("C:\\uninstall.exe", "C:\\", Script), mem::FileContents(Script));
  EXPECT_EQ("C:\\", mem::CurrentFolder()) << "a root has no parent to move to";
}

TEST_F(RemovalTest, PathsWithBlanksStandBetweenQuotes) {
  const std::string temp = "C:\\Documents and Settings\\A User\\Local Settings\\Temp\\";
  const std::string folder = "C:\\Program Files\\Ondavo Archiver 2";
  mem::AddFolder(temp);
  mem::SetTempFolder(temp);
  mem::SetExePath(folder + "\\uninstall.exe");
  mem::AddFile(folder + "\\Uninstall.lst", "");

  EXPECT_EQ(0, Remove());

  const std::string script = temp + "Uninstall_Oda.Bat";
  EXPECT_EQ(NtScript(folder + "\\uninstall.exe", folder, script), mem::FileContents(script));
  EXPECT_EQ("CreateProcess " + NtCommand(script),
            mem::CallsOf("CreateProcess")[0].substr(0, mem::CallsOf("CreateProcess")[0].find('|')));
}

TEST_F(RemovalTest, PercentInTheExecutablesPathIsDoubledInTheScript) {
  const std::string folder = "C:\\Tools\\100% Ondavo";
  mem::SetExePath(folder + "\\un%1%install.exe");
  mem::AddFile(folder + "\\Uninstall.lst", "");

  EXPECT_EQ(0, Remove());

  EXPECT_EQ(NtScript("C:\\Tools\\100%% Ondavo\\un%%1%%install.exe", "C:\\Tools\\100%% Ondavo",
                     Script),
            mem::FileContents(Script));
}

TEST_F(RemovalTest, TheInterpreterIsTheSystemsOnNtAndComspecOn9x) {
  struct Case {
    const char* What;
    bool Nt;
    const char* Comspec;  // null: unset
    const char* Failing;  // the call that fails, or null
    std::string Command;  // "": nothing is started
  };
  const std::string quoted = "\"" + Script + "\"";
  const Case cases[] = {
      {"NT, whatever COMSPEC says", true, "C:\\x.exe", nullptr, NtCommand(Script)},
      {"NT without COMSPEC", true, nullptr, nullptr, NtCommand(Script)},
      {"NT, no system folder", true, nullptr, "GetSystemDirectory", ""},
      {"9x", false, "C:\\WINDOWS\\COMMAND.COM", nullptr, "C:\\WINDOWS\\COMMAND.COM /c " + quoted},
      {"9x, a blank in COMSPEC", false, "C:\\Program Files\\Shell\\cmd.exe", nullptr,
       "\"C:\\Program Files\\Shell\\cmd.exe\" /c " + quoted},
      {"9x without COMSPEC", false, nullptr, nullptr, ""},
      {"9x with an empty COMSPEC", false, "", nullptr, ""},
      {"9x, COMSPEC cannot be read", false, "C:\\WINDOWS\\COMMAND.COM", "GetEnvironmentVariable",
       ""},
  };
  for (const Case& c : cases) {
    mem::Reset();
    if (!c.Nt) SetVersion(SysPlatformWin32Windows, 4, 10);
    mem::SetEnvironment("COMSPEC", c.Comspec);
    if (c.Comspec && *c.Comspec) mem::AddFile(c.Comspec, "MZ");
    if (c.Failing) mem::Fail(c.Failing);
    List("");
    mem::ClearCalls();

    // Without an interpreter the script stays; the run still ends.
    EXPECT_EQ(0, Remove()) << c.What;
    EXPECT_TRUE(mem::Exists(Script)) << c.What;
    std::vector<std::string> starts = mem::CallsOf("CreateProcess");
    if (c.Command.empty()) {
      EXPECT_TRUE(starts.empty()) << c.What;
    } else {
      ASSERT_EQ(1u, starts.size()) << c.What;
      EXPECT_EQ("CreateProcess " + c.Command, starts[0].substr(0, starts[0].find('|')))
          << c.What;
    }
  }
}

// ---- "/uninstall": exit codes and the quiet run ------------------------------------

TEST_F(RemovalTest, ExitCodesWithoutASwitchWithUninstallAndQuiet) {
  struct Case {
    const char* What;
    void (*Arrange)();
    std::vector<int> Answers;
    const char* NoSwitch;
    const char* Uninstall;
    const char* Quiet;  // asks nothing, so goes on where the others stop at No
  };
  const Case cases[] = {
      {"removed, the script started", [] { List(""); }, {SysIdYes},
       "ended 0", "ended 0", "ended 0"},
      {"answered No", [] { List(""); }, {SysIdNo}, "returned 0", "returned 1", "ended 0"},
      {"no list file", [] {}, {SysIdYes, SysIdOk}, "returned 0", "returned 1", "returned 1"},
      {"no folder in the executable's path", [] { mem::SetExePath("uninstall.exe"); }, {},
       "returned 0", "returned 1", "returned 1"},
      {"script not creatable",
       [] {
         List("");
         mem::Fail("CreateOwnerOnlyFile", "Uninstall_Oda.Bat");
       },
       {SysIdYes}, "returned 0", "returned 2", "returned 2"},
      {"interpreter not started",
       [] {
         List("");
         mem::Fail("CreateProcess");
       },
       {SysIdYes}, "ended 0", "returned 2", "returned 2"},
  };
  for (const Case& c : cases) {
    const char* const expected[] = {c.NoSwitch, c.Uninstall, c.Quiet};
    for (int run = 0; run < 3; ++run) {
      mem::Reset();
      c.Arrange();
      mem::ClearCalls();
      EXPECT_EQ(expected[run], Run(run > 0, run == 2, c.Answers)) << c.What << ", run " << run;
      if (run == 2) {
        EXPECT_TRUE(mem::CallsOf("MessageBox").empty()) << c.What;
      }
    }
  }
}

TEST_F(RemovalTest, QuietRunAsksNothingAndItsScriptWarnsNobody) {
  for (bool nt : {true, false}) {
    mem::Reset();
    if (!nt) SetVersion(SysPlatformWin32Windows, 4, 10);
    InstallProduct();
    mem::AddFile(In("a.txt"), "a");
    List("a.txt\r\nOndavo.exe\r\nodaext.dll\r\nodanew.dat\r\nzipnew.dat\r\n");

    EXPECT_EQ("ended 0", Run(true, true, {}));

    EXPECT_TRUE(mem::CallsOf("MessageBox").empty());
    EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
    EXPECT_EQ("OtherZip", Str(HKCR, ".zip", ""));
    EXPECT_EQ(std::vector<std::string>({In("uninstall.exe")}), mem::ListTree(Folder));
    // The same script but for the warning line: 18 lines.
    const std::string exe = In("uninstall.exe");
    std::string expected = NtScript(exe, Folder, Script);
    if (!nt) expected.replace(0, expected.find("\r\n"), "start /wait \"" + exe + "\" /wait");
    expected.replace(expected.find("if exist"), expected.find("del", expected.find("if exist")) -
                                                     expected.find("if exist"), "");
    EXPECT_EQ(expected, mem::FileContents(Script)) << (nt ? "NT" : "9x");
    EXPECT_EQ(std::string::npos, expected.find("/warning"));
    // The interpreter starts without a window, as for every removal.
    EXPECT_EQ(std::vector<std::string>(
                  {"CreateProcess " + (nt ? NtCommand(Script) : Cmd + " /c \"" + Script + "\"") +
                   "||C:\\Program Files|inherit|" + (nt ? "0x0|0x1|0|-" : "0x8|0x100|0|nul")}),
              mem::CallsOf("CreateProcess"));
  }
}

struct NoScriptCase {
  const char* What;
  void (*Arrange)();
};

void UseTemp(const std::string& temp) {
  mem::AddFolder(temp);
  mem::SetTempFolder(temp);
}

// The executable in another folder, with the list there.
void UseFolder(const std::string& folder) {
  mem::SetExePath(folder + "\\uninstall.exe");
  mem::AddFile(folder + "\\Uninstall.lst", "a.txt\r\n");
  mem::AddFile(folder + "\\a.txt", "a");
}

// Only what the run could finish goes: a script with a cut path, or with a
// name that the interpreter reads as more than a name, could run anything.
TEST_F(RemovalTest, NoScriptAtAllWhenAValueDoesNotFitOrCouldCarryACommand) {
  const NoScriptCase cases[] = {
      {"script not creatable", [] { mem::Fail("CreateOwnerOnlyFile", "Uninstall_Oda.Bat"); }},
      {"write fails", [] { mem::Fail("WriteFile", "Uninstall_Oda.Bat"); }},
      {"write fails later", [] { mem::FailFrom(3, "WriteFile", "Uninstall_Oda.Bat"); }},
      {"no temporary folder", [] { mem::Fail("GetTempPath"); }},
      {"temporary folder too long for the script's name",
       [] { UseTemp("C:\\" + std::string(1004, 't') + "\\"); }},
      {"command line beyond 512 bytes", [] { UseTemp("C:\\" + std::string(470, 't') + "\\"); }},
      {"piece beyond 1024 bytes",
       [] {
         // The exe's path appears twice in a piece, doubled for "%": 4 x 300 bytes.
         UseFolder("C:\\" + std::string(280, '%'));
       }},
      {"system folder beyond 1023 bytes",
       [] { mem::SetSystemFolder("C:\\" + std::string(1030, 's')); }},
      {"9x: interpreter path beyond 1023 bytes",
       [] {
         SetVersion(SysPlatformWin32Windows, 4, 10);
         mem::SetEnvironment("COMSPEC", std::string(1030, 'c').c_str());
       }},
      // The script's path stands on the command line too, where no variable
      // can be escaped.
      {"temporary folder with a variable", [] { UseTemp("C:\\Temp\\%USERNAME%\\"); }},
      {"temporary folder with delayed expansion", [] { UseTemp("C:\\Temp\\a!b!\\"); }},
      {"temporary folder with a quote", [] { UseTemp("C:\\Temp\\a\"&x&\"\\"); }},
      {"executable name with a quote",
       [] { mem::SetExePath(Folder + "\\un\"&mkdir x&\"install.exe"); }},
      {"installation folder with a control byte", [] { UseFolder("C:\\Program Files\\On\x1b" "davo"); }},
      {"a folder name the OEM page lacks, and no short name",
       [] {
         mem::SetOemCodePage({{0x93, '"'}}, {});
         UseFolder("C:\\Program Files\\\x93&mkdir x&\x93");
       }},
  };
  for (const NoScriptCase& c : cases) {
    mem::Reset();
    List("a.txt\r\n");
    mem::AddFile(In("a.txt"), "a");
    c.Arrange();
    mem::ClearCalls();
    EXPECT_EQ(-1, Remove()) << c.What;
    EXPECT_TRUE(mem::CallsOf("CreateProcess").empty()) << c.What;
    for (const std::string& path : mem::ListTree("C:\\"))
      EXPECT_EQ(std::string::npos, path.find("Uninstall_Oda.Bat")) << c.What;
    char item[1024];
    ASSERT_TRUE(ExeSiblingPath(item, sizeof(item), "a.txt"));
    EXPECT_FALSE(mem::Exists(item)) << c.What << ": the removal itself went on";
    EXPECT_EQ(0, mem::OpenFileCount()) << c.What;
  }
}

}  // namespace
