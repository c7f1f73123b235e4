/*
 * Tests WriteUninstallEntry, which fills the machine-wide uninstall key that Windows' list of
 * installed software reads. The values describing the installation, such as location, icon,
 * version and size, come from the current folder and the program found there. The command lines
 * name uninstall.exe by its quoted path beside the running executable. Each test arranges the
 * in-memory machine, often with a stale value already in the key, runs the writer and reads values
 * back. The checks on OpenFileCount show that every file and version block opened along the way is
 * released.
 */
#include "setup/UninstallEntry.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

// The key name stays the same even when DisplayName is translated.
const std::string EntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver";
// Where the writer finds the program for its version and icon, as long as no test moves the
// current folder away from ExeFolder.
const std::string Program = std::string(ExeFolder) + "\\Ondavo.exe";

// Language in the low word, code page in the high word, as the resource stores them.
const uint32_t German = 0x04E40407, English = 0x04B00409;

// German comes first in the translation list, so its block is the one read. A block is named by
// the language and then the code page in hex, so German = 0x04E40407 gives 0407 followed by 04e4.
mem::VersionInfo TwoLanguages() {
  return {{German, English},
          {{"\\StringFileInfo\\040704e4\\ProductVersion", "5.1 (de)"},
           {"\\StringFileInfo\\040904B0\\ProductVersion", "5.1 (en)"}}};
}

class UninstallEntry : public MachineFixture {
 protected:
  static std::string Value(const std::string& name) { return Str(HKLM, EntryKey, name); }
  static uint32_t Size() { return Dword(HKLM, EntryKey, "EstimatedSize"); }
};

// The program is 3000 bytes and uninstall.exe 2 bytes; 3002 / 1024 is about 2.93, which rounds up
// to 3 KiB.
TEST_F(UninstallEntry, EveryValueForTheListOfInstalledSoftware) {
  mem::AddFile(Program, std::string(3000, 'x'));
  mem::SetVersionInfo(Program, TwoLanguages());
  WriteUninstallEntry();
  const std::string exe = "\"C:\\Program Files\\Ondavo\\uninstall.exe\"";
  EXPECT_EQ("[" + EntryKey + "]\n"
            "DisplayIcon=sz:C:\\Program Files\\Ondavo\\Ondavo.exe,0\n"
            "DisplayName=sz:Ondavo archiver\n"
            "DisplayVersion=sz:5.1 (de)\n"
            "EstimatedSize=dword:3\n"  // 3000 + 2 bytes of uninstall.exe
            "InstallLocation=sz:C:\\Program Files\\Ondavo\n"
            "ModifyPath=sz:" + exe + " /modify\n"
            "NoRepair=dword:1\n"
            "QuietUninstallString=sz:" + exe + " /uninstall /s\n"
            "UninstallString=sz:" + exe + "\n"
            "URLInfoAbout=sz:https://www.ondavo.com/\n",
            mem::DumpKey(HKLM, EntryKey));
  EXPECT_EQ(0, mem::OpenFileCount()) << "the version block was not freed";
}

TEST_F(UninstallEntry, QuotedCommandsNameThisExecutableWhenRun) {
  WriteUninstallEntry();
  // Run as command lines, the quoted path names this executable even when
  // C:\Program.exe exists.
  mem::AddFile("C:\\Program.exe", "MZ");
  mem::ClearCalls();
  for (const char* name : {"UninstallString", "QuietUninstallString", "ModifyPath"})
    RunProgram(Value(name).c_str(), nullptr, 0);
  // Each recorded start carries the whole quoted uninstall.exe path followed by that value's
  // arguments, and rest is the same tail for all three.
  const std::string started = "CreateProcess \"C:\\Program Files\\Ondavo\\uninstall.exe\"";
  const std::string rest = "||C:\\Program Files\\Ondavo|-|0x0|0x0|0|-";
  EXPECT_EQ(std::vector<std::string>({started + rest, started + " /uninstall /s" + rest,
                                      started + " /modify" + rest}),
            mem::CallsOf("CreateProcess"));
  EXPECT_EQ(3u, mem::CallsOf("CloseProcess").size()) << "each started: the quoted path exists";
}

// The program, its version and the install location are taken from D:\, the current folder, yet
// ModifyPath still names uninstall.exe beside the running executable.
TEST_F(UninstallEntry, FolderValuesFollowTheCurrentFolderCommandsTheExecutable) {
  mem::AddFile("D:\\Ondavo.exe", "MZ");
  mem::SetVersionInfo("D:\\Ondavo.exe", TwoLanguages());
  mem::SetCurrentFolder("D:\\");
  WriteUninstallEntry();
  EXPECT_EQ("D:\\", Value("InstallLocation"));
  EXPECT_EQ("D:\\Ondavo.exe,0", Value("DisplayIcon"));
  EXPECT_EQ("5.1 (de)", Value("DisplayVersion"));
  // Only the 2-byte program lies under D:\, which rounds up to 1 KiB.
  EXPECT_EQ(1u, Size());
  EXPECT_EQ("\"C:\\Program Files\\Ondavo\\uninstall.exe\" /modify", Value("ModifyPath"));
}

// Only the ProductVersion of the first listed language counts. With no list, no such string, an
// empty string or one of 256 characters, the earlier DisplayVersion does not survive.
TEST_F(UninstallEntry, DisplayVersionOnlyFromTheFirstLanguagesProductVersion) {
  struct Case {
    const char* What;
    mem::VersionInfo Info;
    const char* Expected;
  };
  // A 255-character version is kept whole, while the 256-character one is dropped rather than cut.
  const std::string tooLong(256, '9');
  const std::string english = "\\StringFileInfo\\040904b0\\";
  const Case cases[] = {
      {"first block", TwoLanguages(), "5.1 (de)"},
      {"no translation list", {{}, TwoLanguages().Values}, "<none>"},
      {"first block without the string", {{German, English}, {{english + "ProductVersion", "5.1"}}},
       "<none>"},
      {"another string only", {{English}, {{english + "FileVersion", "5.1"}}}, "<none>"},
      {"empty string", {{English}, {{english + "ProductVersion", ""}}}, "<none>"},
      {"longest that fits", {{English}, {{english + "ProductVersion", tooLong.substr(1)}}},
       tooLong.c_str() + 1},
      {"too long to keep whole", {{English}, {{english + "ProductVersion", tooLong}}}, "<none>"},
  };
  for (const Case& c : cases) {
    mem::Reset();
    mem::AddFile(Program, "MZ");
    mem::SetVersionInfo(Program, c.Info);
    mem::PutString(HKLM, EntryKey, "DisplayVersion", "4.0 from before");
    WriteUninstallEntry();
    EXPECT_EQ(c.Expected, Value("DisplayVersion")) << c.What;
    EXPECT_EQ(0, mem::OpenFileCount()) << c.What;
  }
  // No version resource, and no program at all.
  mem::Reset();
  mem::AddFile(Program, "MZ");
  mem::PutString(HKLM, EntryKey, "DisplayVersion", "4.0 from before");
  WriteUninstallEntry();
  EXPECT_EQ("<none>", Value("DisplayVersion"));
  mem::Reset();
  // Even with no program at all, DisplayIcon is still written from the expected program path.
  WriteUninstallEntry();
  EXPECT_EQ("<none>", Value("DisplayVersion"));
  EXPECT_EQ(std::string(ExeFolder) + "\\Ondavo.exe,0", Value("DisplayIcon"));
}

// The size sums every file in the tree and rounds up to whole KiB. So 1024 bytes stay 1 KiB and
// 1025 bytes make 2. 5 GiB gives 5 << 20 KiB. Two files of 2^42 bytes make 2^33 KiB, which is held
// at the DWORD's maximum.
TEST_F(UninstallEntry, EstimatedSizeIsEveryFileInTheTreeInKiBRoundedUp) {
  struct Case {
    const char* What;
    void (*Arrange)();
    uint32_t KiB;
  };
  const Case cases[] = {
      {"the executable alone", [] {}, 1},
      {"exactly one KiB", [] { mem::SetFileSize(ExePath, 1024); }, 1},
      {"one byte more, deep down",
       [] {
         mem::SetFileSize(ExePath, 1024);
         mem::AddFile(std::string(ExeFolder) + "\\docs\\examples\\a.oda", "1");
         mem::AddFolder(std::string(ExeFolder) + "\\empty");
       },
       2},
      {"beyond 4 GiB",
       [] { mem::SetFileSize(ExePath, 5ull << 30); },
       5u << 20},
      {"beyond what a DWORD holds",
       [] {
         mem::SetFileSize(ExePath, 1ull << 42);
         mem::AddFile(std::string(ExeFolder) + "\\big.dat", "");
         mem::SetFileSize(std::string(ExeFolder) + "\\big.dat", 1ull << 42);
       },
       0xFFFFFFFFu},
      {"a junction out of the folder is not entered",
       [] {
         mem::AddFile("C:\\Windows\\big.dll", "");
         mem::SetFileSize("C:\\Windows\\big.dll", 10u << 20);
         // The junction leads to C:\Windows; the FindFirstFile check below shows that no search
         // ever entered it.
         mem::AddJunction(std::string(ExeFolder) + "\\system", "C:\\Windows");
       },
       1},
      {"a folder whose path does not fit is not entered",
       [] {
         // The folder name makes the path too long to walk, so its 5000 bytes are not counted and
         // the size stays at 1 KiB.
         mem::AddFile(std::string(ExeFolder) + "\\" + std::string(1000, 'd') + "\\f.dat",
                      std::string(5000, 'x'));
       },
       1},
  };
  for (const Case& c : cases) {
    mem::Reset();
    c.Arrange();
    mem::ClearCalls();
    WriteUninstallEntry();
    EXPECT_EQ(c.KiB, Size()) << c.What;
    EXPECT_EQ(0, mem::OpenFileCount()) << c.What;
    for (const std::string& call : mem::CallsOf("FindFirstFile"))
      EXPECT_EQ(std::string::npos, call.find("system")) << c.What << ": " << call;
  }
}

// A folder path of 1013 characters still fits as InstallLocation and in the size walk, but not
// with the program's name added. So DisplayIcon is dropped, while the commands, which name the
// executable, are unaffected.
TEST_F(UninstallEntry, AnOverLongFolderKeepsTheValuesThatFit) {
  const std::string folder = "C:\\" + std::string(1010, 'f');  // no room for "\Ondavo.exe"
  mem::AddFile(folder + "\\Ondavo.exe", "MZ");
  mem::SetCurrentFolder(folder);
  WriteUninstallEntry();
  EXPECT_EQ(folder, Value("InstallLocation"));
  EXPECT_EQ(1u, Size());
  EXPECT_EQ("<none>", Value("DisplayIcon"));
  EXPECT_EQ("\"C:\\Program Files\\Ondavo\\uninstall.exe\"", Value("UninstallString"));
}

// Strings 5101 and 5112 of the language library replace the display name and the home page.
TEST_F(UninstallEntry, DisplayNameAndHomePageFollowTheLanguageKeyNameStays) {
  LoadLibraryWith({{5101, "Ondavo-Packer"}, {5112, "https://www.ondavo.de/"}});
  WriteUninstallEntry();
  EXPECT_EQ("Ondavo-Packer", Value("DisplayName"));
  EXPECT_EQ("https://www.ondavo.de/", Value("URLInfoAbout"));
  EXPECT_EQ("\"C:\\Program Files\\Ondavo\\uninstall.exe\"", Value("UninstallString"));
}

// The entry is the machine's, and the list of installed software opens the
// address: it gets what the completion dialog's button would open, or nothing.
TEST_F(UninstallEntry, HomePageOnlyAsAWebAddress) {
  const struct {
    const char* Address;
    bool Written;
  } cases[] = {
      {"https://www.ondavo.de/", true},
      {"HTTP://www.ondavo.de/", true},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"\\\\server\\share\\page.hta", false},
      {" https://www.ondavo.de/", false},
  };
  for (const auto& c : cases) {
    // The library from the previous case is freed, so each case loads only its own string.
    LanguageLibrary.Free();
    mem::Reset();
    // A value left by an earlier set-up, which must go when the new address is refused.
    mem::PutString(HKLM, EntryKey, "URLInfoAbout", "https://from.an.earlier.set-up/");
    LoadLibraryWith({{5112, c.Address}});
    WriteUninstallEntry();
    EXPECT_EQ(c.Written ? c.Address : "<none>", Value("URLInfoAbout")) << c.Address;
    EXPECT_EQ("Ondavo archiver", Value("DisplayName")) << c.Address;
  }
}

// A value of the wrong type is replaced too: NoRepair starts as a string and must end as the DWORD
// 1.
TEST_F(UninstallEntry, OverwritesAnEarlierEntry) {
  mem::PutString(HKLM, EntryKey, "UninstallString", "C:\\old\\uninstall.exe /x");
  mem::PutString(HKLM, EntryKey, "InstallLocation", "C:\\old");
  mem::PutValue(HKLM, EntryKey, "NoRepair", SysRegSz, std::string("0", 2));
  WriteUninstallEntry();
  EXPECT_EQ("\"C:\\Program Files\\Ondavo\\uninstall.exe\"", Value("UninstallString"));
  EXPECT_EQ(ExeFolder, Value("InstallLocation"));
  EXPECT_EQ(1u, Dword(HKLM, EntryKey, "NoRepair"));
}

}  // namespace
