/*
 * Tests loading and saving SetupOptions against the fake registry. LoadSetupOptions fills every
 * field from each type's "Set" value and the Setup and Links keys, and uses defaults where nothing
 * is stored. SaveSetupOptions writes every choice back as 0 or 1, except ISO, whose stored value
 * is written only when it is 1. An ISO with no stored choice starts ticked unless another class
 * claims .iso, which IsOwnAssociation decides by the class name under HKCR. The ArchiveTypes
 * table's extensions, classes, templates and volume prefixes are pinned here as well.
 */
#include "setup/SetupOptions.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Registry.h"

namespace {

class IntegrationSettings : public MachineFixture {
 protected:
  static SetupOptions Loaded() {
    SetupOptions options;
    // A field that loading skipped would keep 0xAA and fail comparisons against 0 or 1.
    memset(&options, 0xAA, sizeof(options));  // every field must be written
    LoadSetupOptions(&options);
    return options;
  }
  static std::vector<int> Types(const SetupOptions& options) {
    // The type choices are the first ArchiveTypeCount entries of Associate.
    return std::vector<int>(options.Associate, options.Associate + ArchiveTypeCount);
  }
  static std::string SetKey(const char* extension) {
    return std::string("Software\\Ondavo\\Setup\\") + extension;
  }
};

TEST_F(IntegrationSettings, TableOfArchiveTypes) {
  std::vector<std::string> all;
  for (const ArchiveType& type : ArchiveTypes) {
    const char* cursor = type.Extensions;
    char extension[32];
    bool first = true;
    // NextExtension advances cursor through the type's extension list, copying one extension per
    // call. The first one must be the type's primary extension.
    while (NextExtension(&cursor, extension, sizeof(extension))) {
      if (first) {
        EXPECT_STREQ(type.PrimaryExtension, extension);
      }
      first = false;
      all.push_back(extension);
    }
  }
  // Nineteen extensions spread over the twelve types, with several types listing more than one.
  std::vector<std::string> expected = {".oda", ".zip", ".cab", ".arj", ".lzh", ".lha",
                                       ".ace", ".tar", ".gz",  ".tgz", ".uue", ".xxe",
                                       ".uu",  ".bz2", ".tbz2", ".bz", ".tbz", ".jar", ".iso"};
  EXPECT_EQ(expected, all);
  // Only ZIP has a class of its own; only ODA and ZIP have new-file
  // templates, only ODA volume names; only ISO's choice is not stored.
  std::string classes, templates, volumes, unstored;
  for (const ArchiveType& type : ArchiveTypes) {
    if (std::string(type.ClassName) != "Ondavo") classes += type.PrimaryExtension + std::string("=") + type.ClassName;
    if (type.Template) templates += type.PrimaryExtension + std::string("=") + type.Template->FileName + " ";
    if (type.VolumePrefix) volumes += type.PrimaryExtension + std::string("=") + type.VolumePrefix;
    if (!type.ChoiceStored) unstored += type.PrimaryExtension;
  }
  EXPECT_EQ(".zip=Ondavo.ZIP", classes);
  EXPECT_EQ(".oda=odanew.dat .zip=zipnew.dat ", templates);
  EXPECT_EQ(".oda=.o", volumes);
  EXPECT_EQ(".iso", unstored);
}

// On an empty machine ISO is unclaimed, so all twelve types start ticked. The other defaults are
// ProgramGroup, ShellIntegration and MenuIcons on.
TEST_F(IntegrationSettings, DefaultsForAUserWithoutAProductKey) {
  SetupOptions options = Loaded();
  EXPECT_EQ(std::vector<int>(12, 1), Types(options));
  EXPECT_EQ(0, options.Desktop);
  EXPECT_EQ(0, options.StartMenu);
  EXPECT_EQ(1, options.ProgramGroup);
  EXPECT_EQ(1, options.ShellIntegration);
  EXPECT_EQ(0, options.CascadedMenus);
  EXPECT_EQ(1, options.MenuIcons);
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));  // loading writes nothing
}

TEST_F(IntegrationSettings, AnyNonZeroNumberIsTickedAndSavesBackAsOne) {
  // Raw little-endian DWORDs: 2, all bits set, zero, and only the top bit set. Each nonzero value,
  // including the top-bit one, must read as ticked.
  mem::PutValue(HKCU, SetKey(".zip"), "Set", SysRegDword, std::string("\x02\0\0\0", 4));
  mem::PutValue(HKCU, SetKey(".cab"), "Set", SysRegDword, std::string(4, '\xFF'));
  mem::PutValue(HKCU, SetKey(".arj"), "Set", SysRegDword, std::string(4, '\0'));
  mem::PutValue(HKCU, "Software\\Ondavo\\Setup\\Links", "Desktop", SysRegDword,
                std::string("\0\0\0\x80", 4));
  mem::PutValue(HKCU, "Software\\Ondavo\\Setup", "MenuIcons", SysRegDword, std::string(4, '\0'));
  SetupOptions options = Loaded();
  // Associate[1], [2] and [3] are ZIP, CAB and ARJ.
  EXPECT_EQ(1, options.Associate[1]);
  EXPECT_EQ(1, options.Associate[2]);
  EXPECT_EQ(0, options.Associate[3]);
  EXPECT_EQ(1, options.Desktop);
  EXPECT_EQ(0, options.MenuIcons);

  // Saving writes the normalised 1, not the original raw number.
  SaveSetupOptions(&options);
  EXPECT_EQ(1u, Dword(HKCU, SetKey(".zip"), "Set"));
  EXPECT_EQ(1u, Dword(HKCU, SetKey(".cab"), "Set"));
  EXPECT_EQ(0u, Dword(HKCU, SetKey(".arj"), "Set"));
  EXPECT_EQ(1u, Dword(HKCU, "Software\\Ondavo\\Setup\\Links", "Desktop"));
}

TEST_F(IntegrationSettings, SaveWritesEveryChoiceButIso) {
  SetupOptions options = NoOptions();
  // Rows 0 and 10 are ODA and JAR. The ISO row is set too but must not be written.
  options.Associate[0] = 1;
  options.Associate[10] = 1;
  options.Associate[IsoRow] = 1;
  options.StartMenu = 1;
  options.ShellIntegration = 1;
  options.CascadedMenus = 1;
  SaveSetupOptions(&options);
  // The stored names differ from the field names, for example CascadedMenu and ShellExt. Programs
  // holds the ProgramGroup choice.
  std::string expected = "[Software\\Ondavo]\n[Software\\Ondavo\\Setup]\n"
                         "CascadedMenu=dword:1\nMenuIcons=dword:0\nShellExt=dword:1\n";
  const char* rows[] = {".ace", ".arj", ".bz2", ".cab", ".gz", ".jar", ".lzh", ".oda", ".tar",
                        ".uue", ".zip"};  // sorted as the dump sorts them
  for (const char* row : rows)
    expected += std::string("[Software\\Ondavo\\Setup\\") + row + "]\nSet=dword:" +
                (std::string(row) == ".oda" || std::string(row) == ".jar" ? "1" : "0") + "\n";
  expected += "[Software\\Ondavo\\Setup\\Links]\nDesktop=dword:0\nPrograms=dword:0\nStartMenu=dword:1\n";
  EXPECT_EQ(expected, mem::DumpKey(HKCU, "Software\\Ondavo"));

  // Round trip.
  SetupOptions loaded = Loaded();
  // The round trip holds for ISO only because, with nothing stored and no claim, it loads as
  // ticked again.
  options.Associate[IsoRow] = 1;  // not stored: the default stands
  EXPECT_EQ(0, memcmp(&options, &loaded, sizeof(options)));
}

// Each row gives the .iso class, any stored value and the expected tick. Another program's class
// forces 0 even when 1 is stored. No key, an empty class or the program's own class, matched
// without regard to case, lets a stored value decide, with 1 as the default.
TEST_F(IntegrationSettings, IsoClaimedByAnotherProgramStartsUnticked) {
  struct Case {
    const char* IsoClass;  // null: no key
    uint32_t StoredSet;    // 99: nothing stored
    uint8_t Ticked;
  } cases[] = {
      {"Burner.iso", 99, 0},  {"Burner.iso", 1, 0}, {nullptr, 99, 1},   {nullptr, 0, 0},
      {"", 99, 1},            {"", 0, 0},           {"Ondavo", 99, 1},  {"ONDAVO", 0, 0},
      {"ondavo.zip", 1, 1},   {"Ondavo.REV", 1, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty machine, so values from earlier cases cannot leak in.
    mem::Reset();
    if (c.IsoClass) mem::PutString(HKCR, ".iso", "", c.IsoClass);
    if (c.StoredSet != 99) SetRegDword("Setup\\.iso", "Set", c.StoredSet);
    EXPECT_EQ(c.Ticked, Loaded().Associate[IsoRow])
        << "class " << (c.IsoClass ? c.IsoClass : "<no key>") << ", stored " << c.StoredSet;
  }
}

TEST_F(IntegrationSettings, UntickedIsoIsNotStored) {
  SetupOptions options = Loaded();
  options.Associate[IsoRow] = 0;
  SaveSetupOptions(&options);
  // A 0 for ISO is not written at all, so the unticked choice is not remembered.
  EXPECT_FALSE(mem::KeyExists(HKCU, SetKey(".iso")));
  EXPECT_EQ(1, Loaded().Associate[IsoRow]);  // unclaimed: ticked again next time
}

// Own means an exact match of the program's two class names, ignoring case only. Surrounding
// spaces, an empty value, no key and any other suffix all count as not own.
TEST_F(IntegrationSettings, IsOwnAssociation) {
  struct Case {
    const char* ClassName;  // null: no key
    bool Own;
  } cases[] = {
      {"Ondavo", true},      {"Ondavo.ZIP", true},   {"ONDAVO", true},
      {"ondavo.zip", true},  {"OnDaVo.ZiP", true},   {"Ondavo.REV", false},
      {"Ondavo ", false},    {" Ondavo", false},     {"Ondavo.ZIP ", false},
      {"", false},           {nullptr, false},       {"Other", false},
  };
  for (const Case& c : cases) {
    mem::Reset();
    if (c.ClassName) mem::PutString(HKCR, ".ext", "", c.ClassName);
    EXPECT_EQ(c.Own, IsOwnAssociation(".ext")) << (c.ClassName ? c.ClassName : "<no key>");
  }
  // 80 characters and more do not fit the 80-byte buffer: they read as "".
  mem::PutString(HKCR, ".long", "", "Ondavo" + std::string(80, ' '));
  EXPECT_FALSE(IsOwnAssociation(".long"));
  // 79 characters fit the buffer but do not match either name.
  mem::PutString(HKCR, ".long", "", std::string(79, 'x'));
  EXPECT_FALSE(IsOwnAssociation(".long"));
  // A key with no default value is not own.
  mem::PutKey(HKCR, ".novalue");
  EXPECT_FALSE(IsOwnAssociation(".novalue"));
  // Each key opened during the checks must have been closed again.
  EXPECT_EQ(0, mem::OpenKeyCount());
}

}  // namespace
