/*
 * Tests RegisterShellExtension. With ShellIntegration 1 it writes the handler keys in HandlerKeys
 * order and the Approved value, and writes the COM class only when the library exists in the
 * executable's folder. With ShellIntegration 0 it deletes what it owns, empties the shared handler
 * keys and leaves other programs' entries alone. The tests pin the write and removal order, how
 * keys with subkeys behave on each platform family, and that repeated runs change nothing. They
 * also check that the keys the set-up had to create are recorded and later removed by
 * DeleteShellExtensionKeys once empty. RegisterAppPath is checked for the paths it stores.
 */
#include "setup/ShellExtension.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Registry.h"

namespace {

const std::string Clsid = "{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}";
const std::string ClassKey = "CLSID\\" + Clsid;
const std::string Approved = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// The handler keys in the order they are written and removed; the first
// seven are deleted on unregistering, the others only emptied.
const std::vector<std::string> HandlerKeys = {
    "Ondavo\\shellex\\ContextMenuHandlers\\" + Clsid,
    "Ondavo\\shellex\\PropertySheetHandlers\\" + Clsid,
    "Ondavo.ZIP\\shellex\\ContextMenuHandlers\\" + Clsid,
    "Ondavo.ZIP\\shellex\\PropertySheetHandlers\\" + Clsid,
    "exefile\\shellex\\PropertySheetHandlers\\" + Clsid,
    "Ondavo\\shellex\\DropHandler",
    "Ondavo.ZIP\\shellex\\DropHandler",
    "*\\shellex\\ContextMenuHandlers\\Ondavo",
    "Folder\\shellex\\ContextMenuHandlers\\Ondavo",
    "Folder\\shellex\\DragDropHandlers\\Ondavo",
    "Drive\\shellex\\DragDropHandlers\\Ondavo",
    "Directory\\shellex\\ContextMenuHandlers\\Ondavo",
    "Directory\\shellex\\DragDropHandlers\\Ondavo",
};

class ShellExtensionTest : public MachineFixture {
 protected:
  // Every other option is zero, so only shell integration decides whether handlers are registered
  // or removed.
  static void Register(uint8_t shell) {
    SetupOptions options = NoOptions();
    options.ShellIntegration = shell;
    RegisterShellExtension(&options);
  }
  // Only the file's existence matters; its content is a minimal placeholder.
  static void AddLibraryFile() { mem::AddFile(std::string(ExeFolder) + "\\odaext.dll", "MZ"); }
  static void ExpectHandlersRegistered() {
    for (size_t i = 0; i < HandlerKeys.size(); ++i)
      EXPECT_EQ(i < 5 ? "" : Clsid, Str(HKCR, HandlerKeys[i], "")) << HandlerKeys[i];
    EXPECT_EQ("Ondavo shell extension", Str(HKLM, Approved, Clsid));
  }
};

TEST_F(ShellExtensionTest, RegisteringWithoutTheLibraryWritesNoClass) {
  mem::RecordRegistry(true);
  Register(1);
  EXPECT_FALSE(mem::KeyExists(HKCR, "CLSID"));
  ExpectHandlersRegistered();
  std::vector<std::string> writes;
  for (const std::string& call : mem::CallsOf("RegSetValue"))
    if (call.find("Software\\Ondavo\\Made") == std::string::npos) writes.push_back(call);
  ASSERT_EQ(14u, writes.size());
  for (size_t i = 0; i < HandlerKeys.size(); ++i)
    EXPECT_EQ("RegSetValue HKCR\\" + HandlerKeys[i] + "|", writes[i]);
  EXPECT_EQ("RegSetValue HKLM\\" + Approved + "|" + Clsid, writes[13]);
}

TEST_F(ShellExtensionTest, LibraryPathIsInTheExecutablesFolder) {
  AddLibraryFile();
  mem::AddFolder("D:\\Other");
  mem::SetCurrentFolder("D:\\Other");
  mem::AddFile("D:\\Other\\odaext.dll", "MZ");
  Register(1);
  // The server path comes from ExeFolder, not from the current folder, even though that folder
  // holds a file of the same name.
  EXPECT_EQ("[" + ClassKey + "]\n@=sz:Ondavo\n[" + ClassKey +
                "\\InProcServer32]\n@=sz:C:\\Program Files\\Ondavo\\odaext.dll\n"
                "ThreadingModel=sz:Apartment\n",
            mem::DumpKey(HKCR, ClassKey));
  ExpectHandlersRegistered();

  std::string once = mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, "");
  // Registering again leaves both hives identical, so a repeated set-up adds nothing.
  Register(1);
  EXPECT_EQ(once, mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, ""));
}

TEST_F(ShellExtensionTest, UnregisteringDeletesOwnKeysAndEmptiesSharedOnes) {
  // The COM class is removed even though the library file is still present.
  AddLibraryFile();  // unregistering ignores the file
  mem::PutString(HKLM, Approved, "{other}", "Another extension");
  Register(1);
  Register(0);
  EXPECT_FALSE(mem::KeyExists(HKCR, ClassKey));
  EXPECT_TRUE(mem::KeyExists(HKCR, "CLSID"));
  // The first seven keys belong to the program and are deleted, but their parent keys remain.
  for (size_t i = 0; i < 7; ++i) EXPECT_FALSE(mem::KeyExists(HKCR, HandlerKeys[i])) << HandlerKeys[i];
  for (const char* parent : {"Ondavo\\shellex\\ContextMenuHandlers", "Ondavo\\shellex\\PropertySheetHandlers",
                             "Ondavo.ZIP\\shellex\\ContextMenuHandlers", "exefile\\shellex\\PropertySheetHandlers",
                             "Ondavo\\shellex", "Ondavo.ZIP\\shellex"})
    EXPECT_TRUE(mem::KeyExists(HKCR, parent)) << parent;
  // The shared handler keys keep existing with their value removed, and another extension's
  // Approved value survives.
  for (size_t i = 7; i < HandlerKeys.size(); ++i)
    EXPECT_EQ("[" + HandlerKeys[i] + "]\n", mem::DumpKey(HKCR, HandlerKeys[i]));
  EXPECT_EQ("[" + Approved + "]\n{other}=sz:Another extension\n", mem::DumpKey(HKLM, Approved));
}

TEST_F(ShellExtensionTest, UnregisteringRemovesKeysInTableOrder) {
  Register(1);
  mem::RecordRegistry(true);
  Register(0);
  std::vector<std::string> expected = {"RegDeleteKey HKCR\\" + ClassKey + "\\InProcServer32",
                                       "RegDeleteKey HKCR\\" + ClassKey};
  for (size_t i = 0; i < 7; ++i) expected.push_back("RegDeleteKey HKCR\\" + HandlerKeys[i]);
  for (size_t i = 7; i < HandlerKeys.size(); ++i)
    expected.push_back("RegDeleteValue HKCR\\" + HandlerKeys[i] + "|");
  expected.push_back("RegDeleteValue HKLM\\" + Approved + "|" + Clsid);
  std::vector<std::string> changes;
  for (const std::string& call : mem::Calls())
    if (call.compare(0, 10, "RegOpenKey") != 0) changes.push_back(call);
  EXPECT_EQ(expected, changes);
}

// On NT-family systems RegDeleteKey refuses a key that has subkeys, while on the other family it
// removes the whole subtree. So added subkeys keep a key alive only on NT.
TEST_F(ShellExtensionTest, KeysThatAcquiredSubkeysSurviveOnNtOnly) {
  for (uint32_t platform : {SysPlatformWin32Nt, SysPlatformWin32Windows}) {
    mem::Reset();
    SetVersion(platform, platform == SysPlatformWin32Nt ? 5 : 4, 10);
    AddLibraryFile();
    Register(1);
    mem::PutKey(HKCR, HandlerKeys[0] + "\\Extra");
    mem::PutKey(HKCR, ClassKey + "\\InProcServer32\\Extra");
    Register(0);
    bool nt = platform == SysPlatformWin32Nt;
    EXPECT_EQ(nt, mem::KeyExists(HKCR, HandlerKeys[0]));
    EXPECT_EQ(nt, mem::KeyExists(HKCR, ClassKey + "\\InProcServer32"));
    EXPECT_EQ(nt, mem::KeyExists(HKCR, ClassKey));
    // A key that gained no subkey is deleted on both families.
    EXPECT_FALSE(mem::KeyExists(HKCR, HandlerKeys[1]));
  }
}

TEST_F(ShellExtensionTest, UnregisteringNothingChangesNothing) {
  // Unregistering when nothing was registered must not touch another program's handler or anything
  // else.
  mem::PutString(HKCR, "*\\shellex\\ContextMenuHandlers\\Other", "", "{x}");
  std::string before = mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, "");
  Register(0);
  EXPECT_EQ(before, mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, ""));
}

// The set-up records the keys it makes on the way to its handlers and
// machine entries; the removal deletes them again once they hold nothing,
// and leaves what was there before, or what another program put there since.
TEST_F(ShellExtensionTest, TheRemovalDeletesTheKeysTheSetUpMadeOnceEmpty) {
  const std::string appPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe";
  // Each case gives what exists before set-up, what changes between set-up and removal, and the
  // key expected to survive with its dump.
  const struct {
    const char* Name;
    void (*Arrange)();
    void (*Meanwhile)();  // between set-up and removal
    const char* Stays;    // a key made by the set-up that holds another's since
    const char* StaysAs;
  } cases[] = {
      {"an empty machine", [] {}, [] {}, nullptr, nullptr},
      {"the usual classes",
       [] {
         for (const char* key : {"*\\shellex\\ContextMenuHandlers\\Other", "Folder", "Drive",
                                 "Directory\\shellex", "exefile\\shell\\open\\command", "CLSID\\{x}"})
           mem::PutString(HKCR, key, "", "another's");
         mem::PutString(HKLM, Approved, "{x}", "another's");
       },
       [] {}, nullptr, nullptr},
      {"another program's handler added since", [] { mem::PutKey(HKCR, "Drive"); },
       [] { mem::PutString(HKCR, "Drive\\shellex\\DragDropHandlers\\Other", "", "{y}"); },
       "Drive\\shellex\\DragDropHandlers",
       "[Drive\\shellex\\DragDropHandlers]\n[Drive\\shellex\\DragDropHandlers\\Other]\n@=sz:{y}\n"},
      {"another program's value added since", [] {},
       [] { mem::PutString(HKCR, "Directory\\shellex", "Other", "x"); }, "Directory\\shellex",
       "[Directory\\shellex]\nOther=sz:x\n"},
      {"handler keys an earlier version left", [] {
         for (size_t i = 7; i < HandlerKeys.size(); ++i) mem::PutKey(HKCR, HandlerKeys[i]);
       }, [] {}, nullptr, nullptr},
  };
  // Each case runs a full set-up, then a full removal, on a fresh machine. Afterwards both hives
  // must match their state before, except for a key that now holds another program's data.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    mem::Reset();
    // HKLM Software exists beforehand, so the set-up creates only the keys below it.
    mem::PutKey(HKLM, "Software");
    AddLibraryFile();
    c.Arrange();
    const std::string before = mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, "");
    RegisterAppPath();
    Register(1);
    // A second set-up must record no extra keys, or the removal would differ.
    Register(1);  // a second set-up records nothing more
    c.Meanwhile();
    Register(0);
    DeleteRegKey(HKLM, appPath.c_str());
    DeleteRegTree(HKCR, "Ondavo");
    DeleteRegTree(HKCR, "Ondavo.ZIP");
    // Removes the recorded keys the set-up created, but only once they hold nothing.
    DeleteShellExtensionKeys();
    DeleteRegTree(HKLM, "Software\\Ondavo");
    // A set-up key that another program filled in the meantime must survive with exactly that
    // content.
    if (c.Stays) {
      EXPECT_EQ(c.StaysAs, mem::DumpKey(HKCR, c.Stays));
      continue;
    }
    EXPECT_EQ(before, mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, ""));
  }
}

class AppPathTest : public MachineFixture {};

TEST_F(AppPathTest, ProgramFromTheExecutableSearchPathFromTheCurrentFolder) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe";
  // The default value is the executable's full path. Path is the current folder at the time of the
  // call, overwritten on each call.
  RegisterAppPath();
  EXPECT_EQ("[" + key + "]\n@=sz:C:\\Program Files\\Ondavo\\Ondavo.exe\nPath=sz:C:\\Program Files\\Ondavo\n",
            mem::DumpKey(HKLM, key));
  mem::AddFolder("D:\\Setup Files");
  mem::SetCurrentFolder("D:\\Setup Files");
  RegisterAppPath();
  EXPECT_EQ("C:\\Program Files\\Ondavo\\Ondavo.exe", Str(HKLM, key, ""));
  EXPECT_EQ("D:\\Setup Files", Str(HKLM, key, "Path"));
  mem::SetCurrentFolder("D:\\");
  // A root folder keeps its trailing backslash.
  RegisterAppPath();
  EXPECT_EQ("D:\\", Str(HKLM, key, "Path"));
}

}  // namespace
