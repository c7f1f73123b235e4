// The application's registration for "Open with" and the default-programs
// settings: written by every set-up for every type, taken or not, and
// deleted by the removal down to the keys the set-up made.
#include "setup/Registration.h"

#include <algorithm>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Registry.h"
#include "setup/SetupDialog.h"
#include "uninstall/Uninstall.h"

namespace {

// Each test's machine has an Ondavo.exe beside the uninstaller for the registration to point at.
// SetUpWith runs ApplySetup with every option zero except one archive row, ticked or not. Machine
// concatenates the dumps of the three roots, so whole-machine snapshots can be compared before and
// after.
class RegistrationTest : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    mem::AddFile(std::string(ExeFolder) + "\\Ondavo.exe", "MZ");
  }
  static void SetUpWith(int row, uint8_t ticked) {
    SetupOptions options = NoOptions();
    options.Associate[row] = ticked;
    ApplySetup(&options, nullptr);
  }
  static std::string Machine() {
    return mem::DumpKey(HKCR, "") + mem::DumpKey(HKCU, "") + mem::DumpKey(HKLM, "");
  }
};

// Another program's entries in the extension's OpenWithProgids.
void PutOpenWith(const char* extension, const std::vector<const char*>& names) {
  // Each name becomes an empty value of type none, the same form the set-up's own entry is checked
  // to have below.
  for (const char* name : names)
    mem::PutValue(HKCR, std::string(extension) + "\\OpenWithProgids", name, SysRegNone, "");
}

TEST_F(RegistrationTest, OnlyTheApplicationsOwnValueComesAndGoes) {
  struct Case {
    const char* Name;
    const char* Extension;
    const char* Class;  // null: no key
    std::vector<const char*> OpenWith;  // another program's, before the set-up
    std::vector<const char*> OpenWithLater;  // another program's, added after it
    const char* After;  // the key after the removal; null: as before
  } cases[] = {
      {"absent", ".cab", nullptr, {}, {}, nullptr},
      {"another's class", ".cab", "CabFolder", {}, {}, nullptr},
      {"another's class and its own entries", ".cab", "CabFolder", {"CabFolder", "Viewer.cab"}, {}, nullptr},
      {"another's ZIP class and its own entry", ".zip", "OtherZip", {"OtherZip"}, {}, nullptr},
      {"Ondavo's already", ".cab", "ONDAVO", {}, {}, "[.cab]\n@=sz:\n"},
      {"absent, then another program's entry", ".cab", nullptr, {}, {"Viewer.cab"},
       "[.cab]\n[.cab\\OpenWithProgids]\nViewer.cab=hex(0):\n"},
  };
  // Every case runs both untaken and taken over, each on a reset machine. The executable file is
  // therefore added again after the reset.
  for (const Case& c : cases) {
    for (uint8_t ticked : {0, 1}) {
      SCOPED_TRACE(std::string(c.Name) + (ticked ? ", taken over" : ", not taken over"));
      mem::Reset();
      mem::AddFile(std::string(ExeFolder) + "\\Ondavo.exe", "MZ");
      if (c.Class) {
        mem::PutString(HKCR, c.Extension, "", c.Class);
        mem::PutString(HKCR, c.Class, "", "another program's class");
      }
      PutOpenWith(c.Extension, c.OpenWith);
      // The extension's key before any set-up: the removal must bring it back unless the case
      // names another result in After.
      const std::string before = mem::DumpKey(HKCR, c.Extension);
      const std::string openWith = std::string(c.Extension) + "\\OpenWithProgids";
      // ".zip" uses its own class name and the ZIP row; any other extension here goes through row
      // 2.
      const char* own = std::string(c.Extension) == ".zip" ? "Ondavo.ZIP" : "Ondavo";
      const int row = std::string(c.Extension) == ".zip" ? ZipRow : 2;

      // A first run that leaves the type, a second that may take it.
      SetUpWith(row, 0);
      SetUpWith(row, ticked);
      // When the extension had no key, "Exist" records 0.
      if (ticked && !c.Class) {
        // The registration's key says nothing of what the extension was.
        EXPECT_EQ(0u, Dword(HKLM, std::string("Software\\Ondavo\\Setup\\") + c.Extension, "Exist"));
      }
      mem::Value value;
      ASSERT_TRUE(mem::GetValue(HKCR, openWith, own, &value));
      EXPECT_EQ(SysRegNone, value.Type);
      EXPECT_EQ("", value.Data);
      for (const char* name : c.OpenWith) EXPECT_TRUE(HasValue(HKCR, openWith, name)) << name;
      // Entries another program adds after the set-up must survive. In the last case the removal
      // deletes only its own value and leaves ".cab" and its OpenWithProgids holding "Viewer.cab".
      PutOpenWith(c.Extension, c.OpenWithLater);

      RemoveIntegration();
      // For "Ondavo's already" the extension had the class ONDAVO. After the removal the key stays
      // with an empty default value, "@=sz:", rather than the earlier class.
      EXPECT_EQ(c.After ? c.After : before, mem::DumpKey(HKCR, c.Extension));
      EXPECT_FALSE(mem::KeyExists(HKLM, "Software\\Ondavo"));
    }
  }
}

TEST_F(RegistrationTest, EveryTypeIsRegisteredAndTheRemovalLeavesTheMachineAsItWas) {
  // The user's own choice, which nothing may touch.
  const std::string userChoice =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zip\\UserChoice";
  // These keys exist before the set-up and may hold other programs' data, so the removal has to
  // stop at them rather than delete upward.
  mem::PutString(HKCU, userChoice, "Progid", "OtherZip");
  mem::PutKey(HKCR, "Applications\\notepad.exe");
  mem::PutKey(HKLM, "Software\\Microsoft");
  mem::PutKey(HKCU, "Software\\Microsoft");
  const std::string before = Machine();

  SetUpWith(ZipRow, 1);
  const char* const exe = "C:\\Program Files\\Ondavo\\Ondavo.exe";
  std::vector<std::string> classes;  // ".ace=Ondavo", ...: sorted as the dump sorts
  for (const ArchiveType& type : ArchiveTypes) {
    const char* cursor = type.Extensions;
    char extension[32];
    // NextExtension copies each of the type's extensions in turn into the 32-byte buffer. Every
    // extension gets the type's class in OpenWithProgids, though only the ZIP row was ticked.
    while (NextExtension(&cursor, extension, sizeof(extension))) {
      EXPECT_EQ(std::string("[") + extension + "\\OpenWithProgids]\n" + type.ClassName + "=hex(0):\n",
                mem::DumpKey(HKCR, std::string(extension) + "\\OpenWithProgids"));
      classes.push_back(std::string(extension) + "=" + type.ClassName);
    }
  }
  // Sorted by the extension alone, as value names are. Sorting the whole string would put ".a.b=X"
  // before ".a=X", since '.' is below '=', though ".a" comes first.
  std::sort(classes.begin(), classes.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
  });
  std::string types, associations;
  for (const std::string& entry : classes) {
    size_t equals = entry.find('=');
    types += entry.substr(0, equals) + "=hex(0):\n";
    associations += entry.substr(0, equals) + "=sz:" + entry.substr(equals + 1) + "\n";
  }
  // SupportedTypes lists every extension as an empty value. FileAssociations below maps each
  // extension to its class.
  EXPECT_EQ(std::string("[Applications\\Ondavo.exe]\nFriendlyAppName=sz:Ondavo archiver\n") +
                "[Applications\\Ondavo.exe\\DefaultIcon]\n@=sz:" + exe + ",0\n" +
                "[Applications\\Ondavo.exe\\shell]\n[Applications\\Ondavo.exe\\shell\\open]\n" +
                "[Applications\\Ondavo.exe\\shell\\open\\command]\n@=sz:\"" + exe + "\" \"%1\"\n" +
                "[Applications\\Ondavo.exe\\SupportedTypes]\n" + types,
            mem::DumpKey(HKCR, "Applications\\Ondavo.exe"));
  EXPECT_EQ(std::string("[Software\\Ondavo\\Capabilities]\n") +
                "ApplicationDescription=sz:Opens, creates and extracts archives\n" +
                "ApplicationIcon=sz:" + exe + ",0\nApplicationName=sz:Ondavo archiver\n" +
                "[Software\\Ondavo\\Capabilities\\FileAssociations]\n" + associations,
            mem::DumpKey(HKLM, "Software\\Ondavo\\Capabilities"));
  EXPECT_EQ("[Software\\RegisteredApplications]\nOndavo=sz:Software\\Ondavo\\Capabilities\n",
            mem::DumpKey(HKLM, "Software\\RegisteredApplications"));
  // The user's own choice for ".zip" is left as "OtherZip" even though the ZIP row was ticked.
  EXPECT_EQ("Progid=OtherZip", "Progid=" + Str(HKCU, userChoice, "Progid"));

  RemoveIntegration();
  EXPECT_EQ(before, Machine());
  // A second removal finds nothing of the set-up left and changes nothing.
  RemoveIntegration();  // and once more: nothing left to do
  EXPECT_EQ(before, Machine());
}

TEST_F(RegistrationTest, NamesFollowTheLanguageLibrary) {
  // Strings 5101 and 5115 from the library replace the application's name and description in both
  // places they are written.
  LoadLibraryWith({{5101, "Ondavo-Packer"}, {5115, "Packt und entpackt Archive"}});
  SetUpWith(ZipRow, 0);
  EXPECT_EQ("Ondavo-Packer", Str(HKCR, "Applications\\Ondavo.exe", "FriendlyAppName"));
  EXPECT_EQ("Ondavo-Packer", Str(HKLM, "Software\\Ondavo\\Capabilities", "ApplicationName"));
  EXPECT_EQ("Packt und entpackt Archive",
            Str(HKLM, "Software\\Ondavo\\Capabilities", "ApplicationDescription"));
}

// While a value of the registration stays, so do the records of the keys the
// set-up made: a later removal finishes the work.
TEST_F(RegistrationTest, AValueThatCouldNotBeDeletedKeepsTheRecordsForALaterRemoval) {
  // Each key in turn refuses to have a value deleted during the first removal.
  for (const char* key : {"HKLM\\Software\\RegisteredApplications", "HKCR\\.arj\\OpenWithProgids"}) {
    SCOPED_TRACE(key);
    mem::Reset();
    mem::AddFile(std::string(ExeFolder) + "\\Ondavo.exe", "MZ");
    mem::PutKey(HKLM, "Software\\Microsoft");
    mem::PutKey(HKCU, "Software\\Microsoft");
    const std::string before = Machine();
    SetUpWith(ZipRow, 1);
    // Every attempt of the run: for ".arj", its restore's and the
    // registration's.
    mem::FailOnce(1, "RegDeleteValue", key);
    mem::FailOnce(2, "RegDeleteValue", key);
    RemoveIntegration();
    // With a value left behind, the record of the keys the set-up made survives. The second
    // removal, without failures, then returns the machine to its snapshot.
    EXPECT_TRUE(mem::KeyExists(HKLM, "Software\\Ondavo\\Made"));
    EXPECT_TRUE(mem::KeyExists(HKCU, "Software\\Ondavo"));
    RemoveIntegration();
    EXPECT_EQ(before, Machine());
  }
}

}  // namespace
