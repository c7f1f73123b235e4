/*
 * Tests the setup dialog's glue between the SetupOptions record and its eighteen check boxes, on
 * the in-memory machine of MachineFixture instead of real windows, registry and files.
 * OptionsToDialog and DialogToOptions copy the record to the boxes and back, and SetupDialogInit
 * fills a fresh dialog from the stored choices. SetupDialogCommand acts on button ids: 1 stores,
 * applies and ends with 1; 2 ends with 0; the shell-integration box enables or disables two
 * dependent boxes; select-all ticks the type boxes. The context-items sub-dialog, with boxes 101
 * to 109, writes its own registry key on its own OK, apart from the outer dialog. A template test
 * parses the resource scripts so the box tables stay in step with both dialog templates.
 */
#include "setup/SetupDialog.h"

#include <map>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "RcScript.h"
#include "platform/Registry.h"
#include "resources/Dialogs.h"

namespace {

// The record's fields in order; BoxIds() gives their boxes in the same order.
uint8_t* Field(SetupOptions* options, int index) {
  // The six non-type fields, in the same order as OptionBoxes. Index ArchiveTypeCount picks
  // Desktop, and the last index picks MenuIcons.
  uint8_t* others[] = {&options->Desktop,          &options->StartMenu,     &options->ProgramGroup,
                       &options->ShellIntegration, &options->CascadedMenus, &options->MenuIcons};
  // There is no bounds check, so index must be below ArchiveTypeCount plus six.
  return index < ArchiveTypeCount ? &options->Associate[index] : others[index - ArchiveTypeCount];
}

// The boxes of the eighteen choices, as the tables name them (a test of
// their own holds them against the dialog templates).
std::vector<int> BoxIds() {
  // The twelve type boxes come first and then the six option boxes. Every expected vector of
  // eighteen states in these tests follows this order.
  std::vector<int> ids;
  for (const ArchiveType& type : ArchiveTypes) ids.push_back(type.CheckBoxId);
  for (const OptionBox& box : OptionBoxes) ids.push_back(box.ControlId);
  return ids;
}

// Each test gets a fresh fake window. The helpers read and write the fake control state directly,
// so Tick acts like a user click but sends no command.
class SetupDialogTest : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    dialog = mem::NewWindow();
  }
  // This is the raw check state, not a bool, so tests can plant values other than 0 and 1.
  unsigned Checked(int id) { return mem::DialogControl(dialog, id).Checked; }
  bool Enabled(int id) { return mem::DialogControl(dialog, id).Enabled; }
  void Tick(int id, unsigned state) { mem::DialogControl(dialog, id).Checked = state; }
  std::vector<unsigned> Boxes() {
    std::vector<unsigned> boxes;
    for (int id : BoxIds()) boxes.push_back(Checked(id));
    return boxes;
  }
  // Reports whether the dialog was ended, and can also fetch the value it ended with.
  bool Ended(intptr_t* result = nullptr) { return mem::DialogEnded(dialog, result); }

  SysWindow dialog = nullptr;
};

// Each field is set alone and must light only its own box. Reading back into a 0xAA-filled record
// must then reproduce the record byte for byte, so any field DialogToOptions skipped would show
// up.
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
  // Only the ODA box, which is Associate[0], gets state 2, and every other box is cleared.
  // DialogToOptions must still store it as 1.
  for (int id : BoxIds()) Tick(id, id == IDC_TYPE_ODA ? 2 : 0);
  SetupOptions options;
  DialogToOptions(dialog, &options);
  EXPECT_EQ(1, options.Associate[0]);
}

TEST_F(SetupDialogTest, ShellIntegrationGovernsOnlyTheEnabledStateOfItsTwoBoxes) {
  SetupOptions options = NoOptions();
  options.CascadedMenus = options.MenuIcons = 1;
  options.Associate[3] = options.StartMenu = 1;
  // With shell integration off, the two dependent boxes are disabled but keep their ticks, so
  // re-enabling them later restores the user's choice.
  OptionsToDialog(dialog, &options);  // shell integration off
  EXPECT_FALSE(Enabled(IDC_CASCADED_MENUS));
  EXPECT_FALSE(Enabled(IDC_MENU_ICONS));
  EXPECT_EQ(1u, Checked(IDC_CASCADED_MENUS));
  EXPECT_EQ(1u, Checked(IDC_MENU_ICONS));

  Tick(IDC_SHELL_INTEGRATION, 1);  // the user ticks the box
  std::vector<unsigned> before = Boxes();
  // The command only re-evaluates the enabled state: no box changes and the dialog stays open.
  SetupDialogCommand(dialog, IDC_SHELL_INTEGRATION);
  EXPECT_EQ(before, Boxes());
  EXPECT_TRUE(Enabled(IDC_CASCADED_MENUS));
  EXPECT_TRUE(Enabled(IDC_MENU_ICONS));

  Tick(IDC_SHELL_INTEGRATION, 0);
  before = Boxes();
  SetupDialogCommand(dialog, IDC_SHELL_INTEGRATION);
  EXPECT_EQ(before, Boxes());
  EXPECT_FALSE(Enabled(IDC_CASCADED_MENUS));
  EXPECT_FALSE(Enabled(IDC_MENU_ICONS));
  // Only the two dependent boxes are ever disabled; every other box stays enabled.
  for (int id : BoxIds()) {
    if (id != IDC_CASCADED_MENUS && id != IDC_MENU_ICONS) {
      EXPECT_TRUE(Enabled(id)) << id;
    }
  }
  EXPECT_FALSE(Ended());
}

TEST_F(SetupDialogTest, SelectAllTicksTheTwelveTypesOnly) {
  std::vector<unsigned> others = {0, 1, 0, 1, 0, 1};
  // An id-parity pattern gives a mix of ticked and unticked types before select-all.
  for (const ArchiveType& type : ArchiveTypes) Tick(type.CheckBoxId, type.CheckBoxId % 2);
  for (int i = 0; i < OptionBoxCount; ++i) Tick(OptionBoxes[i].ControlId, others[i]);
  // Select-all sets all twelve type boxes to 1 and leaves the six option boxes exactly as they
  // were.
  SetupDialogCommand(dialog, IDC_SELECT_ALL);
  std::vector<unsigned> expected(12, 1);
  expected.insert(expected.end(), others.begin(), others.end());
  EXPECT_EQ(expected, Boxes());
  EXPECT_FALSE(Ended());
}

TEST_F(SetupDialogTest, ABoxTheDialogLacksKeepsTheStoredChoice) {
  // A language library made for an earlier release, without three boxes.
  SetRegDword("Setup\\.arj", "Set", 0);
  // .arj is stored as 0 and StartMenu as 1, while .cab has no stored value, so it loads with its
  // default of 1.
  SetRegDword("Setup\\Links", "StartMenu", 1);
  for (int id : {IDC_TYPE_CAB, IDC_TYPE_ARJ, IDC_START_MENU})
    mem::DialogControl(dialog, id).Missing = true;
  // The three missing boxes cannot be read at OK. The stored or default choices loaded here must
  // pass through unchanged.
  SetupDialogInit(dialog);
  Tick(IDC_TYPE_TAR, 0);  // the user unticks a box the dialog has
  SetupDialogCommand(dialog, 1);
  ASSERT_TRUE(Ended());
  // .cab had nothing stored, so its default tick is saved and the extension is associated with the
  // program's class.
  EXPECT_EQ(1u, Dword(HKCU, "Software\\Ondavo\\Setup\\.cab", "Set"));  // by default
  EXPECT_EQ("Ondavo", Str(HKCR, ".cab", ""));
  EXPECT_EQ(0u, Dword(HKCU, "Software\\Ondavo\\Setup\\.arj", "Set"));
  EXPECT_FALSE(HasValue(HKCR, ".arj", ""));
  EXPECT_EQ(1u, Dword(HKCU, "Software\\Ondavo\\Setup\\Links", "StartMenu"));
  EXPECT_TRUE(mem::Exists("C:\\Users\\user\\Start Menu\\Ondavo.lnk"));
  // A box the dialog does have still follows the user, so unticking .tar saves 0.
  EXPECT_EQ(0u, Dword(HKCU, "Software\\Ondavo\\Setup\\.tar", "Set"));
}

TEST_F(SetupDialogTest, InitShowsTheStoredChoices) {
  SetRegDword("Setup\\.cab", "Set", 0);
  SetRegDword("Setup\\Links", "Desktop", 1);
  SetRegDword("Setup", "ShellExt", 0);
  SetupDialogInit(dialog);
  // .cab is 0 and Desktop is 1 as stored. StartMenu 0, ProgramGroup 1 and MenuIcons 1 are
  // defaults, shell integration is 0 as stored, and CascadedMenus is at its default 0.
  std::vector<unsigned> expected = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1};
  EXPECT_EQ(expected, Boxes());
  EXPECT_FALSE(Enabled(IDC_CASCADED_MENUS));
  // Init only reads, so none of the recorded calls may appear.
  EXPECT_TRUE(mem::Calls().empty());
}

TEST_F(SetupDialogTest, OkStoresAppliesWritesTheEntryThenEnds) {
  SetupDialogInit(dialog);  // the defaults
  Tick(IDC_DESKTOP, 1);     // and a desktop link
  // Registry calls are recorded only from here on, so the steps below all come from the OK
  // command.
  mem::RecordRegistry(true);
  SetupDialogCommand(dialog, 1);

  intptr_t result = 0;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(1, result);
  EXPECT_EQ("EndDialog 1", mem::Calls().back());
  // OK works in this order: it saves the choices to HKCU, registers the app path and shell
  // handlers, writes the associations, sends the shell change notification, creates links, writes
  // the uninstall entry and ends the dialog. Each step must appear after the one before it.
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
  // Creating the program group fills the global GroupFolderPath with the group's folder.
  EXPECT_STREQ("C:\\Users\\user\\Start Menu\\Programs\\Ondavo", GroupFolderPath);
  EXPECT_TRUE(mem::Exists("C:\\Users\\user\\Desktop\\Ondavo.lnk"));
}

TEST_F(SetupDialogTest, SilentDefaultsKeepAClaimedIsoAndEndWithOne) {
  // Another program's class already claims .iso, so loading unticks ISO.
  mem::PutString(HKCR, ".iso", "", "Burner.iso");
  SetupDialogInit(dialog);
  SetupDialogCommand(dialog, 1);
  intptr_t result = 0;
  ASSERT_TRUE(Ended(&result));
  EXPECT_EQ(1, result);
  // Not taken over, and offered all the same.
  EXPECT_EQ("[.iso]\n@=sz:Burner.iso\n[.iso\\OpenWithProgids]\nOndavo=hex(0):\n",
            mem::DumpKey(HKCR, ".iso"));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Setup\\.iso"));
  // ZIP is the one type with a class of its own.
  EXPECT_EQ("Ondavo.ZIP", Str(HKCR, ".zip", ""));
  EXPECT_FALSE(mem::Exists("C:\\Users\\user\\Desktop\\Ondavo.lnk"));
  // Shell integration is on by default, so the catch-all context-menu handler is registered.
  EXPECT_TRUE(mem::KeyExists(HKCR, "*\\shellex\\ContextMenuHandlers\\Ondavo"));
}

TEST_F(SetupDialogTest, CancelAndOtherCommandsStoreNothing) {
  SetupDialogInit(dialog);
  // Ids the dialog does not handle, including 9, are ignored and leave it open.
  for (int id : {9, 5120, 4711}) SetupDialogCommand(dialog, id);
  EXPECT_FALSE(Ended());
  // Cancel ends with 0 and writes nothing: EndDialog is the only recorded call, all three hives
  // stay empty and GroupFolderPath stays empty.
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
  // With a null buffer the group link is still made, but GroupFolderPath is not written.
  ApplySetup(&options, nullptr);
  EXPECT_TRUE(mem::Exists("C:\\Users\\user\\Start Menu\\Programs\\Ondavo\\Ondavo.lnk"));
  EXPECT_STREQ("", GroupFolderPath);
}

// The boxes as the program's own dialog template and the test language
// library's have them: each id of the tables once, as a check box, and no
// other check box.
TEST(SetupTemplates, HoldEveryBoxOfTheTablesAndNoOther) {
  const std::string source = ODA_SOURCE_DIR;
  for (const char* script : {"/resources/uninstall.rc", "/tests/e2e/odalng/odalng.rc"}) {
    SCOPED_TRACE(script);
    RcScript rc;
    std::string error;
    // The source folder doubles as the include path, so the headers the scripts include can be
    // found.
    ASSERT_TRUE(ReadRcScript(source + script, &rc, &error, {source})) << error;
    const RcDialog* setup = nullptr;
    for (const RcDialog& dialog : rc.Dialogs)
      if (dialog.Name == "SETUPDLG") setup = &dialog;
    ASSERT_NE(nullptr, setup);
    std::map<long, std::string> kinds;  // id -> the statement of its one control
    std::vector<long> boxes;
    for (const RcControl& control : setup->Controls) {
      // Controls with only a symbolic id, or with id -1, cannot clash with the table ids, so they
      // are skipped.
      if (!control.Numbered || control.Number == -1) continue;
      // emplace fails on a repeated id, so each numbered id may appear once.
      EXPECT_TRUE(kinds.emplace(control.Number, control.Keyword).second)
          << "id " << control.Number << " twice";
      if (control.Keyword == "AUTOCHECKBOX") boxes.push_back(control.Number);
    }
    std::vector<int> expected = BoxIds();
    // The check boxes must match BoxIds in both content and order. An extra, missing or reordered
    // box fails here.
    EXPECT_EQ(std::vector<long>(expected.begin(), expected.end()), boxes);
    EXPECT_EQ("PUSHBUTTON", kinds[IDC_SELECT_ALL]);
    EXPECT_EQ("PUSHBUTTON", kinds[IDC_CONTEXT_ITEMS]);
    EXPECT_EQ("CONTROL", kinds[IDC_DESCRIPTION]);
  }
}

// Reuses the dialog fixture, so the context-items dialog also gets a fresh fake window.
class ContextItemsTest : public SetupDialogTest {};

// The value names in box order: row r belongs to box 101 + r.
const char* const ItemNames[] = {"ExtrTo", "ExtrHere", "Extr",     "ExtrSep", "OpenSFX",
                                 "AddTo",  "AddArc",   "EmailArc", "EmailOpt"};

// A missing value shows as ticked and a stored value shows as it is. So only ExtrHere (box 102)
// and EmailOpt (box 109) start unticked.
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
  // Boxes 102, 105 and 108 are ticked, so ExtrHere, OpenSFX and EmailArc store 1 and the other six
  // store 0.
  for (int id = 101; id <= 109; ++id) Tick(id, id % 3 == 0 ? 1 : 0);
  // The return value says whether the command was handled, and OK is.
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
  // Id 9 is not handled and returns false without ending the dialog. Id 2 is handled and ends with
  // 0.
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
  // Box 103 is Extr. The others keep their missing-means-ticked state, so ExtrTo saves as 1.
  Tick(103, 0);
  ContextItemsCommand(dialog, 1);
  // Cancelling the outer dialog does not undo the sub-dialog's write, and the outer dialog itself
  // stores nothing.
  SetupDialogCommand(setup, 2);
  EXPECT_EQ(0u, Dword(HKCU, "Software\\Ondavo\\Setup\\MenuItems", "Extr"));
  EXPECT_EQ(1u, Dword(HKCU, "Software\\Ondavo\\Setup\\MenuItems", "ExtrTo"));
  EXPECT_FALSE(HasValue(HKCU, "Software\\Ondavo\\Setup", "ShellExt"));
  EXPECT_FALSE(mem::KeyExists(HKCU, "Software\\Ondavo\\Setup\\.oda"));
  EXPECT_EQ("[]\n[]\n", mem::DumpKey(HKCR, "") + mem::DumpKey(HKLM, ""));
}

}  // namespace
