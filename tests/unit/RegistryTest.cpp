/*
 * Tests the registry layer against the in-memory machine of MachineFixture. The functions under
 * test write and read the registry, and the mem helpers plant keys, values, links and failures.
 * The tests then compare the stored tree, dumped as bracketed key lines followed by sorted
 * "name=type:data" lines, or compare the recorded calls. Under HKCU, paths are mapped below
 * "Software\\Ondavo" unless they start with a backslash. On the NT family, tree deletion runs in
 * passes that open keys as links and delete them, while on 9x it is one RegDeleteKey call. The
 * case loops that plant keys call mem::Reset between cases.
 */
#include "platform/Registry.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

// Adds two helpers to the machine fixture: one plants a uniform tree to delete, and the other
// counts how often the deletion reopened a given key.
class RegistryLayer : public MachineFixture {
 protected:
  // A tree of three levels below path, three children per level.
  static void PutTree(SysKey root, const std::string& path) {
    // 3 × 3 × 3 gives 27 leaf keys, each holding "v"="x", above 3 + 9 intermediate keys, so 39
    // keys in all below path.
    for (const char* a : {"a1", "a2", "a3"})
      for (const char* b : {"b1", "b2", "b3"})
        for (const char* c : {"c1", "c2", "c3"})
          mem::PutString(root, path + "\\" + a + "\\" + b + "\\" + c, "v", "x");
  }
  // Each pass of the NT tree deletion opens the tree's own key as a link, so the number of exact
  // matches is the number of passes. The tests turn recording on with mem::RecordRegistry(true)
  // before the deletion, so there are calls to count.
  static int PassesOver(const std::string& fullPath) {
    int passes = 0;
    // A recorded call reads as the call name, a space, the root's short name and the full path.
    // The comparison is exact, so opens of subkeys below fullPath are not counted.
    for (const std::string& call : mem::CallsOf("RegOpenKeyAsLink"))
      if (call == "RegOpenKeyAsLink " + fullPath) ++passes;
    return passes;
  }
};

// Under HKCU a relative path goes below "Software\\Ondavo" and an empty one names that key itself.
// A leading backslash drops both the prefix and the backslash. The other roots take the path as
// given, even one that starts with a backslash.
TEST_F(RegistryLayer, ProductKeyPath) {
  struct Case {
    SysKey Root;
    const char* Path;
    const char* Mapped;
  } cases[] = {
      {HKCU, "", "Software\\Ondavo"},
      {HKCU, "Setup", "Software\\Ondavo\\Setup"},
      {HKCU, "Setup\\Links", "Software\\Ondavo\\Setup\\Links"},
      {HKCU, "\\Software\\Classes", "Software\\Classes"},
      {HKLM, "Setup", "Setup"},
      {HKLM, "", ""},
      {HKCR, "\\x", "\\x"},
  };
  for (const Case& c : cases) {
    char out[256];
    // Called without a size, and the 256-byte buffer holds every mapped path in the table.
    EXPECT_TRUE(ProductKeyPath(c.Root, c.Path, out));
    EXPECT_STREQ(c.Mapped, out) << "path \"" << c.Path << "\"";
  }
  char small[16];
  // "Software\\Ondavo\\Setup" is 21 characters and needs 22 bytes, so 16 is too few.
  // "Software\\Ondavo" is 15 characters plus the terminator, 16 bytes, so it fits exactly.
  EXPECT_FALSE(ProductKeyPath(HKCU, "Setup", small, sizeof(small)));  // "Software\Ondavo\Setup"
  EXPECT_TRUE(ProductKeyPath(HKCU, "", small, sizeof(small)));
}

// Each writer stores its own type: strings with their terminator, DWORDs shown in decimal in the
// dump (0x01020304 is 16909060), and binary data at the length given.
TEST_F(RegistryLayer, WritesStoreTypesAndSizes) {
  SetRegString(HKLM, "Soft\\Key", "empty", "");
  SetRegString(HKLM, "Soft\\Key", "text", "abc");
  SetRegDword(HKLM, "Soft\\Key", "number", 0x01020304);
  const char bytes[] = {1, 0, 2};
  SetRegBinary(HKLM, "Soft\\Key", "bytes", bytes, 3);
  EXPECT_EQ(
      "[Soft\\Key]\nbytes=hex(3):01,00,02\nempty=sz:\nnumber=dword:16909060\ntext=sz:abc\n",
      mem::DumpKey(HKLM, "Soft\\Key"));
  mem::Value value;
  ASSERT_TRUE(mem::GetValue(HKLM, "Soft\\Key", "empty", &value));
  // An empty string is still stored as one byte.
  EXPECT_EQ(std::string(1, '\0'), value.Data);  // the terminator alone
  ASSERT_TRUE(mem::GetValue(HKLM, "Soft\\Key", "text", &value));
  // Three characters are stored as four bytes, because the terminator is part of the data.
  EXPECT_EQ(std::string("abc", 4), value.Data);

  SetRegString(HKLM, "Soft\\Key", "TEXT", "replaced");  // names ignore letter case
  EXPECT_EQ("replaced", Str(HKLM, "Soft\\Key", "text"));
}

// The two-argument writers target the product key under HKCU and create every missing parent on
// the way down.
TEST_F(RegistryLayer, PerUserWriteCreatesTheProductKeyAndParents) {
  SetRegString("Setup\\Links", "Name", "value");
  EXPECT_TRUE(mem::KeyExists(HKCU, "Software\\Ondavo"));
  EXPECT_TRUE(mem::KeyExists(HKCU, "Software\\Ondavo\\Setup"));
  EXPECT_EQ("value", Str(HKCU, "Software\\Ondavo\\Setup\\Links", "Name"));
  SetRegDword("\\Software\\Other", "n", 7);  // a leading backslash leaves the product key
  EXPECT_EQ(7u, Dword(HKCU, "Software\\Other", "n"));
  char buffer[16];
  // Both the key path and the value name match without regard to letter case on the way back.
  EXPECT_TRUE(GetRegString("Setup\\links", "name", buffer, "d", sizeof(buffer)));
  EXPECT_STREQ("value", buffer);
  EXPECT_EQ(7u, GetRegDword("\\Software\\Other", "n", 0));
}

// GetRegString returns true only when the stored text plus a terminator fits the buffer. On a
// missing key, a missing value or a value too long, it copies the default and returns false.
TEST_F(RegistryLayer, GetRegStringFallsBackToTheDefault) {
  mem::PutString(HKCU, "Software\\Ondavo\\S", "twenty", "12345678901234567890");
  mem::PutString(HKCU, "Software\\Ondavo\\S", "empty", "");
  mem::PutValue(HKCU, "Software\\Ondavo\\S", "bare", SysRegSz, "abcde");  // no terminator
  char buffer[10];
  // Twenty characters need 21 bytes against a buffer of 10.
  EXPECT_FALSE(GetRegString("S", "twenty", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("dflt", buffer);
  EXPECT_FALSE(GetRegString("Missing", "twenty", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("dflt", buffer);
  EXPECT_FALSE(GetRegString("S", "nothing", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("dflt", buffer);
  EXPECT_TRUE(GetRegString("S", "empty", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("", buffer);
  // Five stored bytes without a terminator still fit in 10, and the reader adds the terminator
  // itself.
  EXPECT_TRUE(GetRegString("S", "bare", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("abcde", buffer);
  mem::PutString(HKCU, "Software\\Ondavo\\S", "nine", "123456789");  // ten bytes: an exact fit
  EXPECT_TRUE(GetRegString("S", "nine", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("123456789", buffer);
  // Stored without its terminator and filling the buffer exactly: it does not fit.
  char five[5];
  EXPECT_FALSE(GetRegString("S", "bare", five, "d", sizeof(five)));
  EXPECT_STREQ("d", five);
  // A default longer than the buffer is cut, not written past it.
  char three[3];
  EXPECT_FALSE(GetRegString("S", "nothing", three, "long default", sizeof(three)));
  // The default is cut to two characters and a terminator, the 3 bytes given.
  EXPECT_STREQ("lo", three);
}

// Only values of at most four bytes are read as a number, low byte first. The eight-byte value of
// type 11 gives the default, as do a missing value and a missing key.
TEST_F(RegistryLayer, GetRegDwordFallsBackToTheDefault) {
  mem::PutValue(HKCU, "Software\\Ondavo\\S", "four", SysRegDword, std::string("\x05\x00\x00\x80", 4));
  mem::PutValue(HKCU, "Software\\Ondavo\\S", "eight", 11, std::string(8, '\x01'));
  mem::PutValue(HKCU, "Software\\Ondavo\\S", "two", SysRegBinary, std::string("\x02\x01", 2));
  // The bytes 05 00 00 80 read low byte first give 0x80000005, and the high bit comes back
  // unchanged.
  EXPECT_EQ(0x80000005u, GetRegDword("S", "four", 9));
  EXPECT_EQ(9u, GetRegDword("S", "eight", 9));
  EXPECT_EQ(9u, GetRegDword("S", "missing", 9));
  EXPECT_EQ(9u, GetRegDword("Missing", "four", 9));
  // A binary value is read as well: 02 01 gives 0x0102.
  EXPECT_EQ(0x0102u, GetRegDword("S", "two", 9));  // a short value fills the low bytes
}

// DeleteRegValue never creates the key it is given, keeps the key when the value is absent, and
// finds the value name without regard to case. In the dump, the unnamed default value shows as
// "@".
TEST_F(RegistryLayer, DeleteRegValueAndRegKeyPresent) {
  DeleteRegValue(HKCR, ".none", "Content Type");
  EXPECT_FALSE(mem::KeyExists(HKCR, ".none"));
  mem::PutKey(HKCR, ".empty");
  EXPECT_TRUE(RegKeyPresent(HKCR, ".empty"));
  // Key names are looked up without regard to case.
  EXPECT_TRUE(RegKeyPresent(HKCR, ".EMPTY"));
  EXPECT_FALSE(RegKeyPresent(HKCR, ".none"));
  DeleteRegValue(HKCR, ".empty", "missing");
  EXPECT_TRUE(mem::KeyExists(HKCR, ".empty"));
  mem::PutString(HKCR, ".zip", "", "Other");
  mem::PutString(HKCR, ".zip", "Content Type", "application/zip");
  DeleteRegValue(HKCR, ".zip", "content type");
  EXPECT_EQ("[.zip]\n@=sz:Other\n", mem::DumpKey(HKCR, ".zip"));
}

// Presence does not depend on size, type or content: a 3000-byte string, an empty string, a zero
// DWORD and a zero-length binary all count. Only a missing value or a missing key gives false.
TEST_F(RegistryLayer, RegValuePresentWhateverItHolds) {
  mem::PutString(HKCR, ".zip\\ShellNew", "long", std::string(3000, 'x'));
  mem::PutString(HKCR, ".zip\\ShellNew", "empty", "");
  mem::PutValue(HKCR, ".zip\\ShellNew", "number", SysRegDword, std::string(4, '\0'));
  mem::PutValue(HKCR, ".zip\\ShellNew", "nothing", SysRegBinary, "");
  const struct {
    const char* Path;
    const char* Name;
    bool Present;
  } cases[] = {
      {".zip\\ShellNew", "long", true},    {".zip\\ShellNew", "EMPTY", true},
      {".zip\\ShellNew", "number", true},  {".zip\\ShellNew", "nothing", true},
      {".zip\\ShellNew", "missing", false}, {".none\\ShellNew", "long", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Present, RegValuePresent(HKCR, c.Path, c.Name)) << c.Path << " " << c.Name;
}

// DeleteRegKey removes a single key. On NT, the fixture's platform until SetVersion changes it, a
// key that still has subkeys is refused, while on 9x version 4.10 the subkeys go with it.
TEST_F(RegistryLayer, DeleteRegKeyFollowsTheFamily) {
  mem::PutString(HKCR, "Cls\\Sub", "", "x");
  DeleteRegKey(HKCR, "Cls");  // NT: a key with subkeys stays
  EXPECT_TRUE(mem::KeyExists(HKCR, "Cls\\Sub"));
  DeleteRegKey(HKCR, "Cls\\Sub");
  DeleteRegKey(HKCR, "Cls");
  EXPECT_FALSE(mem::KeyExists(HKCR, "Cls"));

  SetVersion(SysPlatformWin32Windows, 4, 10);
  mem::PutString(HKCR, "Cls\\Sub", "", "x");
  DeleteRegKey(HKCR, "Cls");  // 9x: subkeys go with it
  EXPECT_FALSE(mem::KeyExists(HKCR, "Cls"));
}

TEST_F(RegistryLayer, DeleteRegTreeOnNtTakesPassesUntilTheTreeIsGone) {
  PutTree(HKCU, "Software\\Ondavo\\Tree");
  mem::PutString(HKCU, "Software\\Ondavo\\Keep", "v", "x");
  mem::RecordRegistry(true);
  DeleteRegTree(HKCU, "Tree");
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Tree"));
  // The sibling key shows that the passes stay within the tree they were given.
  EXPECT_TRUE(mem::KeyExists(HKCU, "Software\\Ondavo\\Keep"));
  // Children move down into indexes already visited: one pass is not enough,
  // and the last pass finds the tree gone.
  EXPECT_GT(PassesOver("HKCU\\Software\\Ondavo\\Tree"), 2);
}

// A missing tree costs one failed open, makes no deletion call and is not created by the attempt.
TEST_F(RegistryLayer, DeleteRegTreeOnMissingKeyMakesOnePass) {
  mem::RecordRegistry(true);
  DeleteRegTree(HKCU, "Missing");
  EXPECT_EQ(1, PassesOver("HKCU\\Software\\Ondavo\\Missing"));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Missing"));
  EXPECT_TRUE(mem::CallsOf("RegDeleteKeyAsLink").empty());
}

TEST_F(RegistryLayer, DeleteRegTreeStopsAtKeysItMayNotDelete) {
  PutTree(HKCU, "Software\\Ondavo\\Tree");
  // With this one deletion made to fail, every other leaf and every emptied parent goes, while the
  // refused leaf keeps its ancestors. The passes still come to an end.
  mem::Fail("RegDeleteKeyAsLink", "Tree\\a2\\b2\\c2");
  DeleteRegTree(HKCU, "Tree");
  // The refused key and its ancestors stay; everything else is gone.
  EXPECT_EQ(
      "[Software\\Ondavo\\Tree]\n[Software\\Ondavo\\Tree\\a2]\n[Software\\Ondavo\\Tree\\a2\\b2]\n"
      "[Software\\Ondavo\\Tree\\a2\\b2\\c2]\nv=sz:x\n",
      mem::DumpKey(HKCU, "Software\\Ondavo\\Tree"));
}

// An empty path deletes the product key itself together with its own values, but leaves its
// sibling under Software.
TEST_F(RegistryLayer, DeleteRegTreeOfTheWholeProductKey) {
  PutTree(HKCU, "Software\\Ondavo");
  mem::PutString(HKCU, "Software\\Ondavo", "top", "x");
  mem::PutString(HKCU, "Software\\Other", "v", "x");
  DeleteRegTree(HKCU, "");
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
  EXPECT_TRUE(mem::KeyExists(HKCU, "Software\\Other"));
}

TEST_F(RegistryLayer, DeleteRegTreeTakesNamesUpToThePlatformsLongest) {
  // 255 bytes is the longest name the platform makes; a name of double-byte
  // characters can be longer in the ANSI code page, and is passed over.
  const std::string longest(255, 'n'), tooLong(300, 'd');
  // "a" and "z" sort on either side of the long names, so the keys around a skipped name are shown
  // to go as well.
  for (const std::string& name : {std::string("a"), longest, tooLong, std::string("z")})
    mem::PutString(HKCU, "Software\\Ondavo\\Setup\\" + name + "\\below", "v", "x");
  DeleteRegTree(HKCU, "");
  EXPECT_EQ("[Software\\Ondavo]\n[Software\\Ondavo\\Setup]\n[Software\\Ondavo\\Setup\\" + tooLong +
                "]\n[Software\\Ondavo\\Setup\\" + tooLong + "\\below]\nv=sz:x\n",
            mem::DumpKey(HKCU, "Software\\Ondavo"));
}

// With an empty path under HKLM the tree is the root itself. On both families no delete call of
// either kind is made at all.
TEST_F(RegistryLayer, DeleteRegTreeNeverDeletesARoot) {
  for (uint32_t platform : {SysPlatformWin32Nt, SysPlatformWin32Windows}) {
    SetVersion(platform, platform == SysPlatformWin32Nt ? 5 : 4, 10);
    mem::PutString(HKLM, "Software\\Vendor", "v", "x");
    mem::RecordRegistry(true);
    // Calls are cleared so that the second platform's checks see only its own run.
    mem::ClearCalls();
    DeleteRegTree(HKLM, "");
    EXPECT_TRUE(mem::KeyExists(HKLM, "Software\\Vendor")) << "platform " << platform;
    EXPECT_TRUE(mem::CallsOf("RegDeleteKey").empty()) << "platform " << platform;
    EXPECT_TRUE(mem::CallsOf("RegDeleteKeyAsLink").empty()) << "platform " << platform;
  }
}

// A registry link that a user made inside the product key leads into the
// machine's keys: the tree goes with the link itself, never with what it
// leads to, wherever the link stands.
TEST_F(RegistryLayer, DeleteRegTreeDeletesALinkAsItself) {
  // The link stands deep inside the product key in the first case and is the product key itself in
  // the second.
  for (const char* link : {"Software\\Ondavo\\Setup\\Trap", "Software\\Ondavo"}) {
    SCOPED_TRACE(link);
    mem::Reset();
    PutTree(HKLM, "Software\\Victim");
    // The target's dump is taken before deletion, so equality afterwards shows that nothing below
    // the target was removed.
    const std::string victim = mem::DumpKey(HKLM, "Software\\Victim");
    mem::PutString(HKCU, "Software\\Ondavo\\Setup\\.zip", "Type", "x");
    mem::PutLink(HKCU, link, HKLM, "Software\\Victim");
    DeleteRegTree(HKCU, "");
    EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
    // Only "Software" remains under HKCU, with no subkeys.
    EXPECT_EQ("[Software]\n", mem::DumpKey(HKCU, "Software"));
    EXPECT_EQ(victim, mem::DumpKey(HKLM, "Software\\Victim"));
  }
}

// With an administrator's rights on Windows 2000 and later, the classes are
// the machine's own key: the user's classes, which that root would show and
// write through, are not reached. 9x and NT 4.0 have one classes key.
TEST_F(RegistryLayer, ClassesOfAnElevatedRunAreTheMachines) {
  // Machine is expected only on the NT family from major version 5 upward when elevated.
  const struct {
    uint32_t Platform, Major;
    bool Elevated;
    bool Machine;
  } cases[] = {
      {SysPlatformWin32Nt, 5, true, true},       {SysPlatformWin32Nt, 6, true, true},
      {SysPlatformWin32Nt, 6, false, false},     {SysPlatformWin32Nt, 4, true, false},
      {SysPlatformWin32Windows, 4, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Platform << "/" << c.Major << (c.Elevated ? " elevated" : ""));
    mem::Reset();
    mem::SetElevated(c.Elevated);
    SetVersion(c.Platform, c.Major, 0);
    mem::PutString(HKCR, ".zip", "", "UsersZip");
    mem::PutString(HKLM, "Software\\Classes\\.zip", "", "MachinesZip");
    char read[32];
    // Under an elevated run, reads through HKCR come from HKLM "Software\\Classes".
    GetRegString(HKCR, ".zip", "", read, "", sizeof(read));
    EXPECT_STREQ(c.Machine ? "MachinesZip" : "UsersZip", read);
    // Writes follow the same choice: exactly one of the two places receives the key.
    SetRegString(HKCR, "Ondavo\\shell", "", "x");
    EXPECT_EQ(c.Machine, mem::KeyExists(HKLM, "Software\\Classes\\Ondavo\\shell"));
    EXPECT_EQ(!c.Machine, mem::KeyExists(HKCR, "Ondavo\\shell"));
    DeleteRegTree(HKCR, "Ondavo");
    // An empty path under HKCR deletes nothing of the root, so ".zip" stays on both sides.
    DeleteRegTree(HKCR, "");
    EXPECT_FALSE(mem::KeyExists(HKLM, "Software\\Classes\\Ondavo"));
    EXPECT_FALSE(mem::KeyExists(HKCR, "Ondavo"));
    EXPECT_TRUE(mem::KeyExists(HKLM, "Software\\Classes\\.zip"));
    EXPECT_TRUE(mem::KeyExists(HKCR, ".zip"));
  }
}

// On 9x the whole tree goes with one RegDeleteKey call, and it is the only recorded call.
TEST_F(RegistryLayer, DeleteRegTreeOn9xIsOneCall) {
  SetVersion(SysPlatformWin32Windows, 4, 10);
  PutTree(HKCR, "Ondavo");
  mem::RecordRegistry(true);
  DeleteRegTree(HKCR, "Ondavo");
  EXPECT_FALSE(mem::KeyExists(HKCR, "Ondavo"));
  std::vector<std::string> expected = {"RegDeleteKey HKCR\\Ondavo"};
  EXPECT_EQ(expected, mem::Calls());
}

TEST_F(RegistryLayer, DeleteRegTreeOn9xEndsWhenDeletionIsRefused) {
  SetVersion(SysPlatformWin32Windows, 4, 10);
  PutTree(HKCR, "Ondavo");
  // RegDeleteKeyA, whether called once for the tree or for each key.
  mem::Fail("RegDeleteKey", "HKCR\\Ondavo");
  mem::Fail("RegDeleteKeyAsLink", "HKCR\\Ondavo");
  DeleteRegTree(HKCR, "Ondavo");  // the single call fails, then one pass deletes nothing
  // A leaf still stands, so neither the single call nor the pass that follows it deleted anything.
  EXPECT_TRUE(mem::KeyExists(HKCR, "Ondavo\\a1\\b1\\c1"));
}

// A path longer than 255 characters is refused whole rather than shortened. "S\\" plus 253
// characters is exactly 255.
TEST_F(RegistryLayer, OverlongPathsNameNoKey) {
  const std::string longest = "S\\" + std::string(253, 'k');  // 255 characters: the most that fit
  SetRegString(HKLM, longest.c_str(), "v", "x");
  EXPECT_TRUE(mem::KeyExists(HKLM, longest));
  SetRegString(HKLM, (longest + "k").c_str(), "w", "cut");  // must not land in a shortened key
  EXPECT_FALSE(mem::KeyExists(HKLM, longest + "k"));
  EXPECT_EQ("[" + longest + "]\nv=sz:x\n", mem::DumpKey(HKLM, longest));
  std::string path = "Software\\" + std::string(300, 'k');
  SetRegString(HKLM, path.c_str(), "v", "x");
  SetRegDword(path.c_str(), "v", 1);
  // An empty dump shows that neither the over-long key nor its "Software" parent was created.
  EXPECT_EQ("", mem::DumpKey(HKLM, "Software"));
  // The product key's prefix comes first, so the 309-character path stays too long and nothing
  // under HKCU is made.
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
  mem::PutString(HKLM, "Software\\" + std::string(250, 'k'), "v", "x");
  char buffer[8];
  EXPECT_FALSE(GetRegString(HKLM, path.c_str(), "v", buffer, "d", sizeof(buffer)));
  // Under the product key the prefix makes a 250-byte path too long.
  std::string near = std::string(250, 'k');
  SetRegString(near.c_str(), "v", "x");
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
  DeleteRegTree(HKLM, ("Software\\" + std::string(250, 'k')).c_str());  // beyond the tree's 199
  EXPECT_TRUE(mem::KeyExists(HKLM, "Software\\" + std::string(250, 'k')));
}

}  // namespace

namespace {

// A key opened once serves every value, under the same mapped path; when it
// cannot be opened, every write reports so and every read gives its default.
TEST_F(RegistryLayer, OneKeyForSeveralValues) {
  // The writer block checks that one RegCreateKey serves every value write and the value deletion,
  // in call order. The reader block checks that one RegOpenKey serves every query.
  mem::RecordRegistry(true);
  {
    RegKeyWriter key(HKCU, "Setup\\Links");
    EXPECT_TRUE(key.SetString("s", "text"));
    EXPECT_TRUE(key.SetDword("d", 7));
    EXPECT_TRUE(key.SetBinary("b", "\x01", 1));
    key.DeleteValue("b");
  }
  const std::string links = "HKCU\\Software\\Ondavo\\Setup\\Links";
  // The change log holds modifications only, in the order they were made, all under the one mapped
  // path.
  const std::vector<std::string> oneCreate = {
      "RegCreateKey " + links, "RegSetValue " + links + "|s", "RegSetValue " + links + "|d",
      "RegSetValue " + links + "|b", "RegDeleteValue " + links + "|b"};
  EXPECT_EQ(oneCreate, mem::Changes());
  EXPECT_EQ("[Software\\Ondavo\\Setup\\Links]\nd=dword:7\ns=sz:text\n",
            mem::DumpKey(HKCU, "Software\\Ondavo\\Setup\\Links"));
  {
    RegKeyReader key(HKCU, "Setup\\Links");
    char buffer[8];
    EXPECT_TRUE(key.GetString("s", buffer, "d", sizeof(buffer)));
    EXPECT_STREQ("text", buffer);
    EXPECT_EQ(7u, key.GetDword("d", 0));
    EXPECT_TRUE(key.ValuePresent("d"));
    EXPECT_FALSE(key.ValuePresent("b"));
    EXPECT_TRUE(key.InUse());
  }
  // Four queries through the reader cost a single open.
  EXPECT_EQ(1u, mem::CallsOf("RegOpenKey").size());

  // The first attempt to create "Other" fails, so the writer holds no key and each of its writes
  // returns false.
  mem::FailOnce(1, "RegCreateKey", "Other");
  RegKeyWriter failed(HKCU, "Other");
  EXPECT_FALSE(failed.SetString("s", "text"));
  EXPECT_FALSE(failed.SetDword("d", 7));
  EXPECT_FALSE(failed.SetBinary("b", "\x01", 1));
  // The failed create left no key, so every read gives its default and InUse reports that no key
  // is held.
  RegKeyReader missing(HKCU, "Other");
  char buffer[8];
  EXPECT_FALSE(missing.GetString("s", buffer, "dflt", sizeof(buffer)));
  EXPECT_STREQ("dflt", buffer);
  EXPECT_EQ(5u, missing.GetDword("d", 5));
  EXPECT_FALSE(missing.ValuePresent("s"));
  EXPECT_FALSE(missing.InUse());
}

}  // namespace
