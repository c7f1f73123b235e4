#include "setup/Associations.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Registry.h"

namespace {

struct Platform {
  const char* Name;
  uint32_t PlatformId;
  uint32_t Major;
  uint32_t Minor;
  int Volumes;        // volume names taken over with ODA
  bool TemplateFile;  // else a "Data" value
};

const Platform Platforms[] = {
    {"NT4.0", SysPlatformWin32Nt, 4, 0, 30, false},
    {"Win4.0", SysPlatformWin32Windows, 4, 0, 100, false},
    {"Win4.10", SysPlatformWin32Windows, 4, 10, 100, false},
    {"Win4.90", SysPlatformWin32Windows, 4, 90, 100, true},
    {"NT5.0", SysPlatformWin32Nt, 5, 0, 30, true},
    {"NT3.51", SysPlatformWin32Nt, 3, 51, 30, true},
};

void PrintTo(const Platform& platform, std::ostream* out) { *out << platform.Name; }

// The classes of other programs that the tests' extensions point at; a
// restore gives back only a class that exists.
void PutOtherClasses() {
  for (const char* name : {"WinThing.zip", "Prev.zip", "Other.zip", "Lha.Other", "OdaOther"}) {
    mem::PutString(SYS_HKEY_CLASSES_ROOT, name, "", "another program's class");
    mem::PutString(SYS_HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + name, "",
                   "another program's class");
  }
}

const std::string OdaBytes("Oda!\x1A\x07\x00\xCF\x90\x73\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00", 20);
const std::string ZipBytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');

class AssociationPlan : public MachineFixture, public ::testing::WithParamInterface<Platform> {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    SetVersion(GetParam().PlatformId, GetParam().Major, GetParam().Minor);
    PutOtherClasses();
  }
  static SetupOptions Only(int row, uint8_t shell = 1) {
    SetupOptions options = NoOptions();
    options.Associate[row] = 1;
    options.ShellIntegration = shell;
    return options;
  }
  static void Apply(const SetupOptions& options) { ApplyAssociations(&options); }
  static void RestoreAll() { Apply(NoOptions()); }
  static std::string Backup(const char* extension) {
    return mem::DumpKey(HKCU, std::string("Software\\Ondavo\\Setup\\") + extension);
  }
  static std::string BackupText(const char* extension, uint32_t exist, const char* type,
                                const char* content, const char* shellNew) {
    return std::string("[Software\\Ondavo\\Setup\\") + extension + "]\nContent=sz:" + content +
           "\nExist=dword:" + std::to_string(exist) + "\nShellNew=sz:" + shellNew +
           "\nType=sz:" + type + "\n";
  }
  static std::string Volume(int n) {
    char name[8] = {'.', 'o', (char)('0' + n / 10), (char)('0' + n % 10), 0};
    return name;
  }
};

// The state of an extension before the first take-over, and what it comes
// back to.
struct PriorState {
  const char* Name;
  const char* Class;        // null: no key
  const char* ContentType;  // null: none
  const char* ShellNewFileName;
  const char* NullFile;  // null: none
  bool EarlierBackup;  // a backup from an earlier take-over: Exist 1, Type BackupType
  const char* BackupType;
  // Expected:
  const char* SavedBackup;  // the backup after the take-over: "exist|type|content|shellnew"
  const char* RestoredClass;  // null: the key is gone
  const char* RestoredContent;
  const char* RestoredShellNew;  // "FileName:x", "NullFile", or ""
};

const PriorState PriorStates[] = {
    {"no key", nullptr, nullptr, nullptr, nullptr, false, nullptr, "0|||", nullptr, nullptr, ""},
    {"other class with content type", "WinThing.zip", "application/x-zip-compressed", nullptr,
     nullptr, false, nullptr, "1|WinThing.zip|application/x-zip-compressed|", "WinThing.zip",
     "application/x-zip-compressed", ""},
    {"own class in another letter case", "ondavo.ZIP", nullptr, nullptr, nullptr, true,
     "Prev.zip", "1|Prev.zip|text/prev|", "Prev.zip", "text/prev", ""},
    {"NullFile only", "Other.zip", nullptr, nullptr, "", false, nullptr, "1|Other.zip||*",
     "Other.zip", nullptr, "NullFile"},
    // Its presence counts, not what it holds.
    {"NullFile holding a long text", "Other.zip", nullptr, nullptr, "longer than its ten bytes",
     false, nullptr, "1|Other.zip||*", "Other.zip", nullptr, "NullFile"},
    {"FileName and NullFile", "Other.zip", nullptr, "C:\\t\\empty.zip", "", false, nullptr,
     "1|Other.zip||C:\\t\\empty.zip", "Other.zip", nullptr, "FileName:C:\\t\\empty.zip"},
    {"key without values", "", nullptr, nullptr, nullptr, false, nullptr, "1|||", "", nullptr, ""},
    {"backup Type of an own class", "Ondavo.ZIP", nullptr, nullptr, nullptr, true, "Ondavo.zip",
     "1|Ondavo.zip|text/prev|", "", "text/prev", ""},
    {"own class without any backup", "Ondavo.ZIP", nullptr, nullptr, nullptr, false, nullptr, "",
     "", nullptr, ""},
};

TEST_P(AssociationPlan, TakeOverAndRestoreForEachPriorState) {
  for (const PriorState& state : PriorStates) {
    SCOPED_TRACE(state.Name);
    mem::Reset();
    ResetNtMajorVersionCache();
    SetVersion(GetParam().PlatformId, GetParam().Major, GetParam().Minor);
    PutOtherClasses();
    if (state.Class) mem::PutString(HKCR, ".zip", "", state.Class);
    if (state.ContentType) mem::PutString(HKCR, ".zip", "Content Type", state.ContentType);
    if (state.ShellNewFileName)
      mem::PutString(HKCR, ".zip\\ShellNew", "FileName", state.ShellNewFileName);
    if (state.NullFile) mem::PutString(HKCR, ".zip\\ShellNew", "NullFile", state.NullFile);
    if (state.EarlierBackup) {
      SetRegDword("Setup\\.zip", "Exist", 1);
      SetRegString("Setup\\.zip", "Type", state.BackupType);
      SetRegString("Setup\\.zip", "Content", "text/prev");
      SetRegString("Setup\\.zip", "ShellNew", "");
    }

    Apply(Only(ZipRow));
    std::string saved = state.SavedBackup;
    if (saved.empty()) {
      EXPECT_EQ("", Backup(".zip"));
    } else {
      std::vector<std::string> parts;
      size_t start = 0;
      for (int i = 0; i < 4; ++i) {
        size_t bar = saved.find('|', start);
        parts.push_back(saved.substr(start, bar - start));
        start = bar + 1;
      }
      EXPECT_EQ(BackupText(".zip", std::stoul(parts[0]), parts[1].c_str(), parts[2].c_str(),
                           parts[3].c_str()),
                Backup(".zip"));
    }
    EXPECT_EQ("Ondavo.ZIP", Str(HKCR, ".zip", ""));
    EXPECT_FALSE(HasValue(HKCR, ".zip", "Content Type"));
    EXPECT_FALSE(HasValue(HKCR, ".zip\\ShellNew", "NullFile"));  // the key was replaced

    // A second take-over finds the extension its own and keeps the backup.
    std::string backup = Backup(".zip");
    mem::PutString(HKCR, ".zip", "Content Type", "added/later");
    Apply(Only(ZipRow));
    EXPECT_EQ(backup, Backup(".zip"));
    EXPECT_FALSE(HasValue(HKCR, ".zip", "Content Type"));

    RestoreAll();
    if (!state.RestoredClass) {
      EXPECT_FALSE(mem::KeyExists(HKCR, ".zip"));
      continue;
    }
    EXPECT_EQ(state.RestoredClass, Str(HKCR, ".zip", ""));
    EXPECT_EQ(state.RestoredContent ? state.RestoredContent : "<none>",
              Str(HKCR, ".zip", "Content Type"));
    std::string shellNew = state.RestoredShellNew;
    EXPECT_EQ(shellNew.compare(0, 9, "FileName:") == 0 ? shellNew.substr(9) : "<none>",
              Str(HKCR, ".zip\\ShellNew", "FileName"));
    EXPECT_EQ(shellNew == "NullFile" ? "" : "<none>", Str(HKCR, ".zip\\ShellNew", "NullFile"));
    // A "Data" value written by the take-over stays.
    EXPECT_EQ(!GetParam().TemplateFile, HasValue(HKCR, ".zip\\ShellNew", "Data"));
    EXPECT_EQ(backup, Backup(".zip")) << "restoring keeps the backup";
  }
}

TEST_P(AssociationPlan, RestoreLeavesAnotherProgramsExtensionAlone) {
  mem::PutString(HKCR, ".cab", "", "Other.cab");
  Apply(Only(2));
  mem::PutString(HKCR, ".cab", "", "Later.cab");  // another program took it since
  mem::PutString(HKCR, ".cab", "Content Type", "x/later");
  std::string before = mem::DumpKey(HKCR, ".cab");
  RestoreAll();
  EXPECT_EQ(before, mem::DumpKey(HKCR, ".cab"));
}

TEST_P(AssociationPlan, EveryExtensionOfARowHasItsOwnBackup) {
  mem::PutString(HKCR, ".lha", "", "Lha.Other");
  Apply(Only(4));
  EXPECT_EQ(BackupText(".lzh", 0, "", "", ""), Backup(".lzh"));
  EXPECT_EQ(BackupText(".lha", 1, "Lha.Other", "", ""), Backup(".lha"));
  EXPECT_EQ("Ondavo", Str(HKCR, ".lzh", ""));
  EXPECT_EQ("Ondavo", Str(HKCR, ".lha", ""));
  Apply(Only(9));  // BZ2 now, LZH given back
  for (const char* ext : {".bz2", ".tbz2", ".bz", ".tbz"}) EXPECT_EQ("Ondavo", Str(HKCR, ext, ""));
  EXPECT_FALSE(mem::KeyExists(HKCR, ".lzh"));
  EXPECT_EQ("Lha.Other", Str(HKCR, ".lha", ""));
}

TEST_P(AssociationPlan, VolumeNamesTakenOverByFamilyAndRestoredOverAHundred) {
  mem::PutString(HKCR, ".oda", "", "OdaOther");
  mem::PutString(HKCR, ".oda", "Content Type", "x/oda");
  mem::PutString(HKCR, ".o05", "Content Type", "x/old");
  Apply(Only(OdaRow, 0));
  const int volumes = GetParam().Volumes;
  for (int n = 0; n < 100; ++n)
    ASSERT_EQ(n < volumes ? "Ondavo" : "<none>", Str(HKCR, Volume(n), "")) << Volume(n);
  EXPECT_FALSE(HasValue(HKCR, ".o05", "Content Type"));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Setup\\.o00"));  // no backup

  RestoreAll();  // a backup with a class: all 100 names get it
  for (int n = 0; n < 100; ++n) {
    ASSERT_EQ("OdaOther", Str(HKCR, Volume(n), "")) << Volume(n);
    ASSERT_EQ("x/oda", Str(HKCR, Volume(n), "Content Type")) << Volume(n);
  }
}

TEST_P(AssociationPlan, VolumeNamesDeletedWhenTheBackupHasNoClass) {
  for (int n : {40, 99}) mem::PutString(HKCR, Volume(n), "", "Ondavo");
  Apply(Only(OdaRow, 0));
  RestoreAll();
  for (int n = 0; n < 100; ++n) ASSERT_FALSE(mem::KeyExists(HKCR, Volume(n))) << Volume(n);
  EXPECT_FALSE(mem::KeyExists(HKCR, ".oda"));
}

TEST_P(AssociationPlan, VolumesOfAForeignOdaAreNotTouched) {
  Apply(Only(OdaRow, 0));
  mem::PutString(HKCR, ".oda", "", "Other");  // taken by another program since
  RestoreAll();
  EXPECT_EQ("Ondavo", Str(HKCR, ".o00", ""));
}

TEST_P(AssociationPlan, NewFileTemplatesByVersion) {
  mem::PutString(HKCR, ".zip\\ShellNew", "NullFile", "");
  SetupOptions options = Only(OdaRow);
  options.Associate[ZipRow] = 1;
  Apply(options);
  const std::string oda = std::string(ExeFolder) + "\\odanew.dat";
  const std::string zip = std::string(ExeFolder) + "\\zipnew.dat";
  if (GetParam().TemplateFile) {
    EXPECT_EQ("[.oda\\ShellNew]\nFileName=sz:" + oda + "\n", mem::DumpKey(HKCR, ".oda\\ShellNew"));
    EXPECT_EQ("[.zip\\ShellNew]\nFileName=sz:" + zip + "\n", mem::DumpKey(HKCR, ".zip\\ShellNew"));
    EXPECT_EQ(OdaBytes, mem::FileContents(oda));
    EXPECT_EQ(ZipBytes, mem::FileContents(zip));
  } else {
    mem::Value data;
    ASSERT_TRUE(mem::GetValue(HKCR, ".oda\\ShellNew", "Data", &data));
    EXPECT_EQ((uint32_t)SysRegBinary, data.Type);
    EXPECT_EQ(OdaBytes, data.Data);
    ASSERT_TRUE(mem::GetValue(HKCR, ".zip\\ShellNew", "Data", &data));
    EXPECT_EQ((uint32_t)SysRegBinary, data.Type);
    EXPECT_EQ(ZipBytes, data.Data);
    EXPECT_FALSE(HasValue(HKCR, ".zip\\ShellNew", "NullFile"));
    EXPECT_FALSE(mem::Exists(oda));
    EXPECT_FALSE(mem::Exists(zip));
  }
  // Only ODA and ZIP get templates.
  Apply(Only(2));
  EXPECT_FALSE(mem::KeyExists(HKCR, ".cab\\ShellNew"));
}

TEST_P(AssociationPlan, WithoutShellIntegrationShellNewIsUntouched) {
  mem::PutString(HKCR, ".zip\\ShellNew", "FileName", "C:\\theirs.zip");
  Apply(Only(ZipRow, 0));
  EXPECT_EQ("[.zip\\ShellNew]\nFileName=sz:C:\\theirs.zip\n", mem::DumpKey(HKCR, ".zip\\ShellNew"));
  EXPECT_FALSE(mem::KeyExists(HKCR, ".oda\\ShellNew"));
  EXPECT_TRUE(mem::CallsOf("StreamOpen").empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, AssociationPlan, ::testing::ValuesIn(Platforms),
                         [](const ::testing::TestParamInfo<Platform>& info) {
                           std::string name = info.param.Name;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// The machine keeps its own copy of every backup, which users cannot change,
// and a restore prefers it. A backup under the user's key alone, as earlier
// versions left it, may have been edited by the user: it must not point
// archives at a class that runs them, or at a template on another computer.
class CraftedBackup : public MachineFixture {
 protected:
  // A class of the machine's, with one verb's command; null: no verbs.
  static void PutMachineClass(const char* name, const char* verb = nullptr,
                              const char* command = nullptr) {
    for (std::string root : {"", "Software\\Classes\\"}) {
      SysKey key = root.empty() ? HKCR : HKLM;
      mem::PutString(key, root + name, "", "a class");
      if (verb) mem::PutString(key, root + name + "\\shell\\" + verb + "\\command", "", command);
    }
  }
  // Takes ".zip" (another program's) over on a fresh machine, then leaves the
  // backups as the case says, then gives the extension back.
  static void TakeOverCraftAndRestore(int row, const char* extension, bool machineCopy,
                                      const char* type, const char* shellNew) {
    mem::Reset();
    PutMachineClass("Other.zip", "open", "\"C:\\Program Files\\Other\\other.exe\" \"%1\"");
    PutMachineClass("Before.zip");
    mem::PutString(HKCR, extension, "", "Before.zip");
    mem::PutString(HKCR, extension, "Content Type", "x/before");
    PutMachineClass("exefile", "open", "\"%1\" %*");
    PutMachineClass("htafile", "open", "C:\\Windows\\System32\\mshta.exe \"%1\" %*");
    PutMachineClass("Msi.Package");
    PutMachineClass("Console.Runner", "run", "\"%1\" %*");
    PutMachineClass("cplfile", "cplopen", "rundll32.exe shell32.dll,Control_RunDLL \"%1\",%*");
    PutMachineClass("Script.Host", "open", "%SystemRoot%\\System32\\wscript.exe \"%1\"");
    PutMachineClass("Viewer.Old", "Open", "C:\\WINDOWS\\viewer.exe %1");
    PutMachineClass("Handler.Only", "open", "");
    mem::PutString(HKCR, "Users.Own", "", "a class of the user's classes only");
    SetupOptions options = NoOptions();
    options.Associate[row] = 1;
    ApplyAssociations(&options);
    if (!machineCopy) DeleteRegTree(HKLM, "Software\\Ondavo");
    std::string backup = std::string("Setup\\") + extension;
    if (type) {
      SetRegDword(backup.c_str(), "Exist", 1);
      SetRegString(backup.c_str(), "Type", type);
      SetRegString(backup.c_str(), "Content", "");
      SetRegString(backup.c_str(), "ShellNew", shellNew);
    } else {
      DeleteRegTree(HKCU, backup.c_str());
    }
    SetupOptions none = NoOptions();
    ApplyAssociations(&none);
  }
};

TEST_F(CraftedBackup, TheMachinesCopyIsPreferredAndNothingButTheClassGoesWithoutOne) {
  const struct {
    const char* Name;
    bool MachineCopy;
    const char* UserType;  // null: no backup under the user's key
    const char* Class;
    const char* Content;
  } cases[] = {
      {"the machine's copy alone", true, nullptr, "Before.zip", "x/before"},
      {"both, the user's edited", true, "exefile", "Before.zip", "x/before"},
      {"the user's alone, of a class that runs what it opens", false, "Console.Runner", "",
       "<none>"},
      {"the user's alone, of another program", false, "Other.zip", "Other.zip", "<none>"},
      {"none at all", false, nullptr, "", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TakeOverCraftAndRestore(ZipRow, ".zip", c.MachineCopy, c.UserType, "");
    EXPECT_EQ(c.Class, Str(HKCR, ".zip", ""));
    EXPECT_EQ(c.Content, Str(HKCR, ".zip", "Content Type"));
  }
}

TEST_F(CraftedBackup, ClassesOfTheUsersBackupAloneThatRunFilesRestoreAsEmpty) {
  const struct {
    const char* Type;
    const char* Restored;
  } cases[] = {
      {"Other.zip", "Other.zip"},
      {"OTHER.ZIP", "OTHER.ZIP"},
      {"Handler.Only", "Handler.Only"},  // a verb without a command
      {"exefile", ""},
      {"ExeFile", ""},
      {"htafile", ""},
      {"Msi.Package", ""},              // refused by name
      {"batfile", ""},                  // refused by name, whether present or not
      {"Console.Runner", ""},           // runs the file itself, by any verb
      {"cplfile", ""},                  // a program found through the search path
      {"Script.Host", ""},              // a program under a system variable
      {"Viewer.Old", ""},               // a program of the Windows folder
      {"Users.Own", ""},                // not one of the machine's classes
      {"Missing.zip", ""},
      {"Other.zip\\shell", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    TakeOverCraftAndRestore(ZipRow, ".zip", false, c.Type, "");
    EXPECT_EQ(c.Restored, Str(HKCR, ".zip", ""));
  }
}

TEST_F(CraftedBackup, RefusedClassReachesNoVolumeName) {
  TakeOverCraftAndRestore(OdaRow, ".oda", false, "exefile", "");
  EXPECT_EQ("", Str(HKCR, ".oda", ""));
  for (int n = 0; n < 100; ++n) {
    char name[8] = {'.', 'o', (char)('0' + n / 10), (char)('0' + n % 10), 0};
    ASSERT_FALSE(mem::KeyExists(HKCR, name)) << name;
  }
}

TEST_F(CraftedBackup, OnlyLocalTemplatesAreRestored) {
  const struct {
    const char* Saved;
    const char* FileName;  // "<none>": no FileName
    const char* NullFile;
  } cases[] = {
      {"C:\\Templates\\empty.zip", "C:\\Templates\\empty.zip", "<none>"},
      {"empty.zip", "empty.zip", "<none>"},  // in the system's templates folder
      {"*", "<none>", ""},
      {"\\\\server\\share\\empty.zip", "<none>", "<none>"},
      {"//server/share/empty.zip", "<none>", "<none>"},
      {"\\/server/empty.zip", "<none>", "<none>"},
      {"\\??\\UNC\\server\\share\\empty.zip", "<none>", "<none>"},
      {"\\\\?\\UNC\\server\\share\\empty.zip", "<none>", "<none>"},
      {"\\\\.\\pipe\\empty", "<none>", "<none>"},
      {"\\Templates\\empty.zip", "<none>", "<none>"},  // whichever drive is current
      {"C:empty.zip", "<none>", "<none>"},
      {"C:\\Templates\\empty.zip:hidden", "<none>", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Saved);
    TakeOverCraftAndRestore(ZipRow, ".zip", false, "Other.zip", c.Saved);
    EXPECT_EQ("Other.zip", Str(HKCR, ".zip", ""));
    EXPECT_EQ(c.FileName, Str(HKCR, ".zip\\ShellNew", "FileName"));
    EXPECT_EQ(c.NullFile, Str(HKCR, ".zip\\ShellNew", "NullFile"));
  }
}

// Taken over and given back, an extension reads exactly as before: no class
// where it had none, no new-file key where it had none, and everything of
// another program's where it was.
TEST(ExactRoundTrip, AnExtensionComesBackAsItWas) {
  const struct {
    const char* Name;
    std::vector<std::vector<std::string>> Values;  // key below ".zip", value name, data
  } cases[] = {
      {"absent", {}},
      {"a content type without a class", {{"", "Content Type", "application/x-zip-compressed"}}},
      {"only a new-file entry", {{"\\ShellNew", "NullFile", ""}}},
      {"another program's class with everything",
       {{"", "", "Other.zip"},
        {"", "Content Type", "application/x-zip-compressed"},
        {"", "PerceivedType", "compressed"},
        {"\\ShellNew", "FileName", "C:\\Templates\\other.zip"},
        {"\\OpenWithProgids", "Other.zip", ""}}},
      {"another program's class alone", {{"", "", "Other.zip"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LanguageLibrary.Free();
    mem::Reset();
    LanguageLibrary.Load(mem::ExeModule(), nullptr);
    mem::PutString(HKCR, "Other.zip", "", "another program's class");
    for (const auto& v : c.Values) mem::PutString(HKCR, ".zip" + v[0], v[1], v[2]);
    const std::string before = mem::DumpKey(HKCR, ".zip");
    SetupOptions options;
    memset(&options, 0, sizeof(options));
    options.Associate[ZipRow] = options.ShellIntegration = 1;
    ApplyAssociations(&options);
    ASSERT_EQ("Ondavo.ZIP", mem::GetString(HKCR, ".zip", ""));
    SetupOptions none;
    memset(&none, 0, sizeof(none));
    EXPECT_TRUE(ApplyAssociations(&none));
    EXPECT_EQ(before, mem::DumpKey(HKCR, ".zip"));
    // The machine's copy has served: the next take-over saves anew.
    EXPECT_FALSE(mem::KeyExists(HKLM, "Software\\Ondavo\\Setup\\.zip"));
  }
  LanguageLibrary.Free();
}

// ".rev" is taken over on every set-up: its state is saved like an archive
// extension's, and the removal gives it back instead of deleting it; one that
// another program took since, or an earlier version's without a backup, is
// not another program's loss.
TEST(RecoveryVolumes, RevComesBackAsItWas) {
  const struct {
    const char* Name;
    std::vector<std::vector<std::string>> Values;  // key below ".rev", value name, data
    bool TakenSince;  // another program takes ".rev" between set-up and removal
    bool EarlierVersion;  // already the application's, with no backup anywhere
    const char* After;  // null: as before
  } cases[] = {
      {"absent", {}, false, false, nullptr},
      {"another program's, with everything",
       {{"", "", "Other.rev"},
        {"", "Content Type", "application/x-rev"},
        {"\\ShellNew", "NullFile", ""},
        {"\\OpenWithProgids", "Other.rev", ""}},
       false, false, nullptr},
      {"a content type alone", {{"", "Content Type", "application/x-rev"}}, false, false, nullptr},
      {"another program's since", {}, true, false, "[.rev]\n@=sz:Later.rev\n"},
      {"an earlier version's", {{"", "", "Ondavo.REV"}}, false, true, ""},
      {"an earlier version's, pointed at another class of the application's",
       {{"", "", "Ondavo"}}, false, true, ""},
      {"an earlier version's, with another program's value",
       {{"", "", "Ondavo.REV"}, {"", "Content Type", "application/x-rev"}}, false, true,
       "[.rev]\nContent Type=sz:application/x-rev\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LanguageLibrary.Free();
    mem::Reset();
    LanguageLibrary.Load(mem::ExeModule(), nullptr);
    for (const char* name : {"Other.rev", "Later.rev"}) {
      mem::PutString(HKCR, name, "", "another program's class");
      mem::PutString(HKLM, std::string("Software\\Classes\\") + name, "", "another program's class");
    }
    for (const auto& v : c.Values) mem::PutString(HKCR, ".rev" + v[0], v[1], v[2]);
    const std::string before = mem::DumpKey(HKCR, ".rev");
    RegisterTypes();
    RegisterTypes();  // a second set-up keeps the first backup
    EXPECT_EQ("Ondavo.REV", mem::GetString(HKCR, ".rev", ""));
    if (c.EarlierVersion) {
      DeleteRegTree(HKCU, "");
      DeleteRegTree(HKLM, "Software\\Ondavo");
    }
    if (c.TakenSince) mem::PutString(HKCR, ".rev", "", "Later.rev");
    EXPECT_TRUE(RestoreRev());
    EXPECT_EQ(c.After ? c.After : before, mem::DumpKey(HKCR, ".rev"));
    EXPECT_FALSE(mem::KeyExists(HKLM, "Software\\Ondavo\\Setup\\.rev"));
  }
  LanguageLibrary.Free();
}

// With an administrator's rights on Windows 2000 and later, the classes root
// would show the user's own ".zip" and write the take-over into the user's
// hive: the run works on the machine's classes instead, and the user's stay
// untouched. (The in-memory classes root stands for that merged view.)
TEST(ElevatedRun, TakesOverAndGivesBackTheMachinesClassesOnly) {
  mem::Reset();
  mem::SetElevated(true);
  mem::PutString(HKLM, "Software\\Classes\\OtherZip", "", "another program's class");
  mem::PutString(HKLM, "Software\\Classes\\.zip", "", "OtherZip");
  mem::PutString(HKCR, "UsersZip", "", "the user's own class");
  mem::PutString(HKCR, ".zip", "", "UsersZip");
  const std::string users = mem::DumpKey(HKCR, "");
  SetupOptions options;
  memset(&options, 0, sizeof(options));
  options.Associate[ZipRow] = 1;
  ApplyAssociations(&options);
  EXPECT_EQ("Ondavo.ZIP", mem::GetString(HKLM, "Software\\Classes\\.zip", ""));
  EXPECT_EQ("OtherZip", mem::GetString(HKLM, "Software\\Ondavo\\Setup\\.zip", "Type"));
  EXPECT_EQ("OtherZip", mem::GetString(HKCU, "Software\\Ondavo\\Setup\\.zip", "Type"));
  SetupOptions none;
  memset(&none, 0, sizeof(none));
  EXPECT_TRUE(ApplyAssociations(&none));
  EXPECT_EQ("OtherZip", mem::GetString(HKLM, "Software\\Classes\\.zip", ""));
  EXPECT_EQ(users, mem::DumpKey(HKCR, ""));
}

// A call that fails part-way must not cost another program its association:
// an extension is taken over only once its backup is stored and its state
// read the same twice, and it keeps its owner otherwise.
class FailingCalls : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    PutZipOfAnotherProgram();
  }
  static void PutZipOfAnotherProgram() {
    mem::PutString(HKCR, "OtherZip", "", "another program's archive");
    mem::PutString(HKCR, ".zip", "", "OtherZip");
    mem::PutString(HKCR, ".zip", "Content Type", "application/x-zip-compressed");
    mem::PutString(HKCR, ".zip\\ShellNew", "NullFile", "");
  }
  static void Apply(int row, bool on) {
    SetupOptions options = NoOptions();
    options.Associate[row] = on ? 1 : 0;
    options.ShellIntegration = 1;
    ApplyAssociations(&options);
  }
};

// The nth call of an operation on a key whose path holds the argument fails.
struct OneFault {
  const char* Operation;
  const char* Argument;
  int Nth;
};

void PrintTo(const OneFault& fault, std::ostream* out) {
  *out << fault.Operation << " " << fault.Argument << " #" << fault.Nth;
}

TEST_F(FailingCalls, NoTakeOverWithoutItsWholeBackup) {
  const OneFault faults[] = {
      {"RegSetValue", "Setup\\.zip", 1},   // "Exist"
      {"RegSetValue", "Setup\\.zip", 4},   // "ShellNew"
      {"RegCreateKey", "Setup\\.zip", 1},  // the backup's key
      {"RegQueryValue", "HKCR\\.zip", 3},  // the content type, first read
      {"RegQueryValue", "HKCR\\.zip", 6},  // the class, read again
      {"RegOpenKey", "HKCR\\.zip", 2},     // the key, when it is counted
  };
  const std::string owners = mem::DumpKey(HKCR, ".zip");
  for (const auto& fault : faults) {
    SCOPED_TRACE(::testing::PrintToString(fault));
    mem::Reset();
    PutZipOfAnotherProgram();
    mem::FailOnce(fault.Nth, fault.Operation, fault.Argument);
    Apply(ZipRow, true);
    EXPECT_EQ(owners, mem::DumpKey(HKCR, ".zip"));
    // Run again, it takes the extension over, and gives it back whole.
    Apply(ZipRow, true);
    EXPECT_EQ("Ondavo.ZIP", Str(HKCR, ".zip", ""));
    Apply(ZipRow, false);
    EXPECT_EQ(owners, mem::DumpKey(HKCR, ".zip"));
  }
}

TEST_F(FailingCalls, AClassThatCannotBeWrittenLeavesNoEmptyKey) {
  mem::FailOnce(1, "RegSetValue", "HKCR\\.arj");
  Apply(3, true);
  EXPECT_FALSE(mem::KeyExists(HKCR, ".arj"));
}

// A key that holds nothing, as a set-up killed between making it and writing
// its class leaves it, counts as no key: it is saved as absent, and goes.
TEST_F(FailingCalls, AnEmptyKeyCountsAsAbsent) {
  mem::PutKey(HKCR, ".arj");
  Apply(3, true);
  EXPECT_EQ(0u, Dword(HKCU, "Software\\Ondavo\\Setup\\.arj", "Exist"));
  Apply(3, false);
  EXPECT_FALSE(mem::KeyExists(HKCR, ".arj"));
  // The same key left behind by a take-over that got no further also goes.
  mem::PutKey(HKCR, ".arj");
  Apply(3, false);
  EXPECT_FALSE(mem::KeyExists(HKCR, ".arj"));
}

// The class goes back last, and only once the rest is back: until then the
// extension stays the application's, and its backup is still needed.
TEST_F(FailingCalls, ARestoreThatFailsPartWayKeepsTheExtensionAndItsBackup) {
  const OneFault faults[] = {
      {"RegSetValue", "HKCR\\.zip", 1},            // the content type
      {"RegSetValue", "HKCR\\.zip\\ShellNew", 1},  // "NullFile"
      {"RegQueryValue", "Setup\\.zip", 3},         // the class saved, first read
      {"RegQueryValue", "Setup\\.zip", 11},        // the content saved, read again
      {"RegQueryValue", "HKCR\\.zip", 1},          // whose the extension is
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(::testing::PrintToString(fault));
    mem::Reset();
    PutZipOfAnotherProgram();
    Apply(ZipRow, true);
    const std::string backup = mem::DumpKey(HKCU, "Software\\Ondavo\\Setup\\.zip");
    mem::FailOnce(fault.Nth, fault.Operation, fault.Argument);
    SetupOptions none = NoOptions();
    EXPECT_FALSE(ApplyAssociations(&none));
    EXPECT_EQ("Ondavo.ZIP", Str(HKCR, ".zip", ""));
    EXPECT_EQ(backup, mem::DumpKey(HKCU, "Software\\Ondavo\\Setup\\.zip"));
    // The next run finishes the work.
    EXPECT_TRUE(ApplyAssociations(&none));
    EXPECT_EQ("OtherZip", Str(HKCR, ".zip", ""));
    EXPECT_EQ("application/x-zip-compressed", Str(HKCR, ".zip", "Content Type"));
    EXPECT_EQ("", Str(HKCR, ".zip\\ShellNew", "NullFile"));
  }
}

class TemplateFiles : public MachineFixture {};

TEST_F(TemplateFiles, CreatedOnceAndNeverRewritten) {
  SetupOptions options = NoOptions();
  options.Associate[OdaRow] = options.Associate[ZipRow] = 1;
  options.ShellIntegration = 1;
  const std::string zip = std::string(ExeFolder) + "\\zipnew.dat";
  mem::AddFile(zip, "the user's own bytes");
  const std::string oda = std::string(ExeFolder) + "\\odanew.dat";
  ApplyAssociations(&options);
  EXPECT_EQ(OdaBytes, mem::FileContents(oda));
  mem::AddFile(oda, "changed since");
  ApplyAssociations(&options);
  EXPECT_EQ("the user's own bytes", mem::FileContents(zip));
  EXPECT_EQ("changed since", mem::FileContents(oda));
  EXPECT_EQ(zip, Str(HKCR, ".zip\\ShellNew", "FileName"));
}

// A user may plant anything at a template's name before an elevated set-up:
// nothing is written through it, and what it leads to stays as it was.
TEST_F(TemplateFiles, ANamePlantedAtATemplateIsNeitherFollowedNorFilled) {
  const std::string zip = std::string(ExeFolder) + "\\zipnew.dat";
  const std::string victim = "C:\\Windows\\victim.dat";
  struct Case {
    const char* What;
    void (*Plant)(const std::string& zip, const std::string& victim);
    const char* Victim;  // its contents after, "<none>" when it must not exist
  };
  const Case cases[] = {
      {"a link to a missing file",
       [](const std::string& z, const std::string& v) { mem::AddFileLink(z, v); }, "<none>"},
      {"a link to an empty file",
       [](const std::string& z, const std::string& v) {
         mem::AddFile(v, "");
         mem::AddFileLink(z, v);
       },
       ""},
      {"a second name of an empty file",
       [](const std::string& z, const std::string& v) {
         mem::AddFile(v, "");
         mem::AddHardLink(z, v);
       },
       ""},
      {"a folder", [](const std::string& z, const std::string&) { mem::AddFolder(z); }, "<none>"},
  };
  for (const Case& c : cases) {
    mem::Reset();
    c.Plant(zip, victim);
    SetupOptions options = NoOptions();
    options.Associate[ZipRow] = 1;
    options.ShellIntegration = 1;
    ApplyAssociations(&options);
    EXPECT_EQ(c.Victim, mem::Exists(victim) ? mem::FileContents(victim) : "<none>") << c.What;
    EXPECT_TRUE(mem::Exists(zip)) << c.What;
    EXPECT_NE(ZipBytes, mem::FileContents(zip)) << c.What;
    EXPECT_EQ(zip, Str(HKCR, ".zip\\ShellNew", "FileName")) << c.What;
  }
}

// An empty one is what a run cut short between making and filling it leaves.
TEST_F(TemplateFiles, AnEmptyFileIsFilled) {
  SetupOptions options = NoOptions();
  options.Associate[ZipRow] = 1;
  options.ShellIntegration = 1;
  const std::string zip = std::string(ExeFolder) + "\\zipnew.dat";
  mem::AddFile(zip, "");
  ApplyAssociations(&options);
  EXPECT_EQ(ZipBytes, mem::FileContents(zip));
}

TEST_F(TemplateFiles, UncreatableFileStillNamedInTheRegistry) {
  SetupOptions options = NoOptions();
  options.Associate[OdaRow] = 1;
  options.ShellIntegration = 1;
  mem::Fail("CreateFile", "odanew.dat");
  ApplyAssociations(&options);
  EXPECT_FALSE(mem::Exists(std::string(ExeFolder) + "\\odanew.dat"));
  EXPECT_EQ(std::string(ExeFolder) + "\\odanew.dat", Str(HKCR, ".oda\\ShellNew", "FileName"));
}

TEST_F(TemplateFiles, FollowTheExecutablesFolderNotTheCurrentOne) {
  mem::SetExePath("D:\\Apps\\Oda\\uninstall.exe");
  mem::AddFolder("C:\\Elsewhere");
  mem::SetCurrentFolder("C:\\Elsewhere");
  SetupOptions options = NoOptions();
  options.Associate[ZipRow] = 1;
  options.ShellIntegration = 1;
  ApplyAssociations(&options);
  EXPECT_EQ(ZipBytes, mem::FileContents("D:\\Apps\\Oda\\zipnew.dat"));
  EXPECT_EQ("D:\\Apps\\Oda\\zipnew.dat", Str(HKCR, ".zip\\ShellNew", "FileName"));
}

class ClassRegistration : public MachineFixture {};

TEST_F(ClassRegistration, RegisterTypesWritesTheThreeClassesThenNotifies) {
  mem::RecordRegistry(true);
  RegisterTypes();
  const std::string app = "C:\\Program Files\\Ondavo\\Ondavo.exe";
  const std::string open = "\"" + app + "\" \"%1\"";
  EXPECT_EQ("[Ondavo]\n@=sz:Ondavo archive\n[Ondavo\\DefaultIcon]\n@=sz:" + app +
                ",0\n[Ondavo\\shell]\n[Ondavo\\shell\\open]\n[Ondavo\\shell\\open\\command]\n@=sz:" +
                open + "\n",
            mem::DumpKey(HKCR, "Ondavo"));
  EXPECT_EQ("[Ondavo.ZIP]\n@=sz:Ondavo ZIP archive\n[Ondavo.ZIP\\DefaultIcon]\n@=sz:" + app +
                ",0\n[Ondavo.ZIP\\shell]\n[Ondavo.ZIP\\shell\\open]\n[Ondavo.ZIP\\shell\\open\\command]\n@=sz:" +
                open + "\n",
            mem::DumpKey(HKCR, "Ondavo.ZIP"));
  EXPECT_EQ("[Ondavo.REV]\n@=sz:ODA recovery volume\n[Ondavo.REV\\DefaultIcon]\n@=sz:" + app +
                ",1\n[Ondavo.REV\\shell]\n[Ondavo.REV\\shell\\open]\n[Ondavo.REV\\shell\\open\\command]\n@=sz:" +
                open + "\n",
            mem::DumpKey(HKCR, "Ondavo.REV"));
  EXPECT_EQ("[.rev]\n@=sz:Ondavo.REV\n", mem::DumpKey(HKCR, ".rev"));
  const auto& calls = mem::Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("ShChangeNotify 0x8000000|0x0", calls.back());
  EXPECT_EQ(1u, mem::CallsOf("ShChangeNotify").size());
  std::vector<std::string> writes;
  for (const std::string& call : mem::CallsOf("RegSetValue"))
    if (call.compare(0, 17, "RegSetValue HKCR\\") == 0) writes.push_back(call.substr(17));
  std::vector<std::string> order = {
      "Ondavo|", "Ondavo\\shell\\open\\command|", "Ondavo\\DefaultIcon|", "Ondavo.ZIP|",
      "Ondavo.ZIP\\shell\\open\\command|", "Ondavo.ZIP\\DefaultIcon|", ".rev|", "Ondavo.REV|",
      "Ondavo.REV\\shell\\open\\command|", "Ondavo.REV\\DefaultIcon|"};
  EXPECT_EQ(order, writes);
}

TEST_F(ClassRegistration, NamesFollowTheLanguageLibrary) {
  LoadLibraryWith({{5109, "Ondavo-Archiv"}});
  RegisterTypes();
  EXPECT_EQ("Ondavo-Archiv", Str(HKCR, "Ondavo", ""));
  EXPECT_EQ("Ondavo ZIP archive", Str(HKCR, "Ondavo.ZIP", ""));
}

TEST_F(ClassRegistration, ApplyAssociationsSendsNoNotification) {
  SetupOptions options = NoOptions();
  memset(options.Associate, 1, sizeof(options.Associate));
  ApplyAssociations(&options);
  SetupOptions none = NoOptions();
  ApplyAssociations(&none);
  EXPECT_TRUE(mem::CallsOf("ShChangeNotify").empty());
}

}  // namespace
