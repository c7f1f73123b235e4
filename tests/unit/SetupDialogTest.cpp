#include "setup/SetupDialog.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Registry.h"

namespace {

// The record's fields in the order of the boxes 5101 to 5118.
uint8_t* Field(SetupOptions* options, int index) {
  uint8_t* others[] = {&options->Desktop,          &options->StartMenu,     &options->ProgramGroup,
                       &options->ShellIntegration, &options->CascadedMenus, &options->MenuIcons};
  return index < ArchiveTypeCount ? &options->Associate[index] : others[index - ArchiveTypeCount];
}

class SetupDialogTest : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    dialog = mem::NewWindow();
  }
  unsigned Checked(int id) { return mem::DialogControl(dialog, id).Checked; }
  bool Enabled(int id) { return mem::DialogControl(dialog, id).Enabled; }
  void Tick(int id, unsigned state) { mem::DialogControl(dialog, id).Checked = state; }
  std::vector<unsigned> Boxes() {
    std::vector<unsigned> boxes;
    for (int id = 5101; id <= 5118; ++id) boxes.push_back(Checked(id));
    return boxes;
  }
  bool Ended(intptr_t* result = nullptr) { return mem::DialogEnded(dialog, result); }

  SysWindow dialog = nullptr;
};

TEST_F(SetupDialogTest, EachFieldHasItsOwnBox) {
  for (int index = 0; index < 18; ++index) {
    SetupOptions options = NoOptions();
    *Field(&options, index) = 1;
    OptionsToDialog(dialog, &options);
    std::vector<unsigned> expected(18, 0);
    expected[index] = 1;
    EXPECT_EQ(expected, Boxes()) << "field " << index;
    SetupOptions back;
    memset(&back, 0xAA, sizeof(back));
    DialogToOptions(dialog, &back);
    EXPECT_EQ(0, memcmp(&options, &back, sizeof(options))) << "field " << index;
  }
}

TEST_F(SetupDialogTest, AnyNonZeroCheckStateReadsAsOne) {
  for (int id = 5101; id <= 5118; ++id) Tick(id, id == 5101 ? 2 : 0);
  SetupOptions options;
  DialogToOptions(dialog, &options);
  EXPECT_EQ(1, options.Associate[0]);
}

TEST_F(SetupDialogTest, ShellIntegrationGovernsOnlyTheEnabledStateOfItsTwoBoxes) {
  SetupOptions options = NoOptions();
  options.CascadedMenus = options.MenuIcons = 1;
  options.Associate[3] = options.StartMenu = 1;
  OptionsToDialog(dialog, &options);  // shell integration off
  EXPECT_FALSE(Enabled(5117));
  EXPECT_FALSE(Enabled(5118));
  EXPECT_EQ(1u, Checked(5117));
  EXPECT_EQ(1u, Checked(5118));

  Tick(5116, 1);  // the user ticks the box
  std::vector<unsigned> before = Boxes();
  SetupDialogCommand(dialog, IdShellIntegration);
  EXPECT_EQ(before, Boxes());
  EXPECT_TRUE(Enabled(5117));
  EXPECT_TRUE(Enabled(5118));

  Tick(5116, 0);
  before = Boxes();
  SetupDialogCommand(dialog, IdShellIntegration);
  EXPECT_EQ(before, Boxes());
  EXPECT_FALSE(Enabled(5117));
  EXPECT_FALSE(Enabled(5118));
  for (int id = 5101; id <= 5116; ++id) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Ended());
}

TEST_F(SetupDialogTest, SelectAllTicksTheTwelveTypesOnly) {
  std::vector<unsigned> others = {0, 1, 0, 1, 0, 1};
  for (int id = 5101; id <= 5112; ++id) Tick(id, id % 2);
  for (int i = 0; i < 6; ++i) Tick(5113 + i, others[i]);
  SetupDialogCommand(dialog, IdSelectAll);
  std::vector<unsigned> expected(12, 1);
  expected.insert(expected.end(), others.begin(), others.end());
  EXPECT_EQ(expected, Boxes());
  EXPECT_FALSE(Ended());
}

TEST_F(SetupDialogTest, InitShowsTheStoredChoices) {
  SetRegDword("Setup\\.cab", "Set", 0);
  SetRegDword("Setup\\Links", "Desktop", 1);
  SetRegDword("Setup", "ShellExt", 0);
  SetupDialogInit(dialog);
  std::vector<unsigned> expected = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1};
  EXPECT_EQ(expected, Boxes());
  EXPECT_FALSE(Enabled(5117));
  EXPECT_TRUE(mem::Calls().empty());
}

TEST_F(SetupDialogTest, OkStoresAppliesWritesTheEntryThenEnds) {
  SetupDialogInit(dialog);  // the defaults
  Tick(5113, 1);            // and a desktop link
  mem::RecordRegistry(true);
  SetupDialogCommand(dialog, 1);

  intptr_t result = 0;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(1, result);
  EXPECT_EQ("EndDialog 1", mem::Calls().back());
  const char* steps[] = {
      "RegSetValue HKCU\\Software\\Ondavo\\Setup\\.oda|Set",
      "RegSetValue HKCU\\Software\\Ondavo\\Setup|MenuIcons",
      "RegSetValue HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe|",
      "RegSetValue HKCR\\Ondavo\\shellex\\ContextMenuHandlers\\",
      "RegSetValue HKCR\\.oda|",
      "RegSetValue HKCR\\Ondavo|",
      "ShChangeNotify",
      "CreateShellLink",
      "RegSetValue HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver|DisplayName",
      "EndDialog 1",
  };
  int previous = -1;
  for (const char* step : steps) {
    int index = CallIndex(step);
    EXPECT_GT(index, previous) << step;
    previous = index;
  }
  EXPECT_EQ(1u, Dword(HKCU, "Software\\Ondavo\\Setup\\Links", "Desktop"));
  EXPECT_EQ("Ondavo", Str(HKCR, ".iso", ""));  // unclaimed ISO is taken by default
  EXPECT_STREQ("C:\\Users\\user\\Start Menu\\Programs\\Ondavo", GroupFolderPath);
  EXPECT_TRUE(mem::Exists("C:\\Users\\user\\Desktop\\Ondavo.lnk"));
}

TEST_F(SetupDialogTest, SilentDefaultsKeepAClaimedIsoAndEndWithOne) {
  mem::PutString(HKCR, ".iso", "", "Burner.iso");
  SetupDialogInit(dialog);
  SetupDialogCommand(dialog, 1);
  intptr_t result = 0;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(1, result);
  EXPECT_EQ("[.iso]\n@=sz:Burner.iso\n", mem::DumpKey(HKCR, ".iso"));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Setup\\.iso"));
  EXPECT_EQ("Ondavo.ZIP", Str(HKCR, ".zip", ""));
  EXPECT_FALSE(mem::Exists("C:\\Users\\user\\Desktop\\Ondavo.lnk"));
  EXPECT_TRUE(mem::KeyExists(HKCR, "*\\shellex\\ContextMenuHandlers\\Ondavo"));
}

TEST_F(SetupDialogTest, CancelAndOtherCommandsStoreNothing) {
  SetupDialogInit(dialog);
  for (int id : {9, 5120, 4711}) SetupDialogCommand(dialog, id);
  EXPECT_FALSE(Ended());
  SetupDialogCommand(dialog, 2);
  intptr_t result = 1;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(0, result);
  std::vector<std::string> expected = {"EndDialog 0"};
  EXPECT_EQ(expected, mem::Calls());
  EXPECT_EQ("[]\n[]\n[]\n", mem::DumpKey(HKCU, "") + mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, ""));
  EXPECT_STREQ("", GroupFolderPath);
}

TEST_F(SetupDialogTest, ApplySetupWithoutAGroupBuffer) {
  SetupOptions options = NoOptions();
  options.ProgramGroup = 1;
  ApplySetup(&options, nullptr);
  EXPECT_TRUE(mem::Exists("C:\\Users\\user\\Start Menu\\Programs\\Ondavo\\Ondavo.lnk"));
  EXPECT_STREQ("", GroupFolderPath);
}

class ContextItemsTest : public SetupDialogTest {};

const char* const ItemNames[] = {"ExtrTo", "ExtrHere", "Extr",     "ExtrSep", "OpenSFX",
                                 "AddTo",  "AddArc",   "EmailArc", "EmailOpt"};

TEST_F(ContextItemsTest, InitShowsStoredValuesMissingOnesTicked) {
  SetRegDword("Setup\\MenuItems", "ExtrHere", 0);
  SetRegDword("Setup\\MenuItems", "EmailOpt", 0);
  SetRegDword("Setup\\MenuItems", "AddTo", 1);
  ContextItemsInit(dialog);
  std::vector<unsigned> boxes;
  for (int id = 101; id <= 109; ++id) boxes.push_back(Checked(id));
  EXPECT_EQ((std::vector<unsigned>{1, 0, 1, 1, 1, 1, 1, 1, 0}), boxes);
}

TEST_F(ContextItemsTest, OkStoresTheNineValues) {
  for (int id = 101; id <= 109; ++id) Tick(id, id % 3 == 0 ? 1 : 0);
  EXPECT_TRUE(ContextItemsCommand(dialog, 1));
  intptr_t result = 0;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(1, result);
  std::string expected = "[Software\\Ondavo\\Setup\\MenuItems]\n";
  // The dump sorts names without regard to case.
  const char* sorted[] = {"AddArc", "AddTo", "EmailArc", "EmailOpt", "Extr", "ExtrHere", "ExtrSep", "ExtrTo", "OpenSFX"};
  for (const char* name : sorted) {
    int row = 0;
    while (std::string(ItemNames[row]) != name) ++row;
    expected += std::string(name) + "=dword:" + ((101 + row) % 3 == 0 ? "1" : "0") + "\n";
  }
  EXPECT_EQ(expected, mem::DumpKey(HKCU, "Software\\Ondavo\\Setup\\MenuItems"));
}

TEST_F(ContextItemsTest, CancelAndHelpStoreNothing) {
  EXPECT_FALSE(ContextItemsCommand(dialog, 9));
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(ContextItemsCommand(dialog, 2));
  intptr_t result = 1;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(0, result);
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo"));
}

TEST_F(ContextItemsTest, ItemsStayWhenTheSetupDialogIsCancelled) {
  SysWindow setup = mem::NewWindow();
  SetupDialogInit(setup);
  ContextItemsInit(dialog);
  Tick(103, 0);
  ContextItemsCommand(dialog, 1);
  SetupDialogCommand(setup, 2);
  EXPECT_EQ(0u, Dword(HKCU, "Software\\Ondavo\\Setup\\MenuItems", "Extr"));
  EXPECT_EQ(1u, Dword(HKCU, "Software\\Ondavo\\Setup\\MenuItems", "ExtrTo"));
  EXPECT_FALSE(HasValue(HKCU, "Software\\Ondavo\\Setup", "ShellExt"));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Setup\\.oda"));
  EXPECT_EQ("[]\n[]\n", mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, ""));
}

}  // namespace
