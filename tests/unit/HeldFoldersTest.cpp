/*
 * Tests HeldPath, which walks an entry's path below the installation folder by opening and holding
 * each folder on the way. Find reports whether the item was reached, passed over because it lies
 * beyond a link or too deep, not there, or not reachable now. Folders held by one HeldPath stay
 * held across its Find calls, are shared by later entries and cannot be renamed while held. After
 * a Find, ItemPath and the folder and name it wrote describe that item. ClearAttributesAt is
 * checked as well, for which items below a held folder it changes.
 */
#include "platform/HeldFolders.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

const std::string Root = "C:\\Program Files\\Ondavo";

class HeldFoldersTest : public MachineFixture {
 protected:
  // The tree has files one and two levels down, a file at the top and a junction to a folder
  // outside. root holds the installation folder for the whole test and is closed in TearDown.
  void SetUp() override {
    MachineFixture::SetUp();
    mem::AddFile(Root + "\\sub\\deeper\\a.txt", "a");
    mem::AddFile(Root + "\\sub\\b.txt", "b");
    mem::AddFile(Root + "\\file.txt", "f");
    mem::AddFile("C:\\Outside\\inner\\a.txt", "keep");
    mem::AddJunction(Root + "\\linked", "C:\\Outside");
    root = HoldFolder(Root.c_str());
    ASSERT_NE(SYS_INVALID_FILE, root);
  }
  void TearDown() override {
    SysCloseHandle(root);
    MachineFixture::TearDown();
  }

  // How many folders Find opened.
  static int Opens() {
    int opens = 0;
    for (const std::string& call : mem::PlatformCallTrace()) opens += call == "CreateFileAt";
    return opens;
  }

  SysFile root = SYS_INVALID_FILE;
};

TEST_F(HeldFoldersTest, AnEntryIsReadAsTheSystemReadsPaths) {
  struct Case {
    const char* Entry;
    HeldPath::Outcome Outcome;
    const char* Path;  // below the root, for an item reached
  };
  // Entries are read as the system reads paths: either slash separates, empty and . parts in the
  // middle vanish, trailing dots and spaces are trimmed, and a trailing separator names the folder
  // itself. A junction is reached as an item but not walked through. A path through a missing
  // folder or through a file finds nothing, as does one ending in a bare dot.
  const Case cases[] = {
      {"file.txt", HeldPath::Reached, "file.txt"},
      {"sub\\deeper\\a.txt", HeldPath::Reached, "sub\\deeper\\a.txt"},
      {"sub/deeper/a.txt", HeldPath::Reached, "sub\\deeper\\a.txt"},
      {"sub\\\\.\\deeper\\a.txt", HeldPath::Reached, "sub\\deeper\\a.txt"},
      {"sub.\\b.txt. .", HeldPath::Reached, "sub\\b.txt"},  // as the ...A calls trim them
      {"sub\\", HeldPath::Reached, "sub"},                   // the folder itself
      {"linked", HeldPath::Reached, "linked"},               // a link is an item as itself
      {"linked\\inner\\a.txt", HeldPath::PassedOver, nullptr},
      {"sub\\nothing\\a.txt", HeldPath::NothingThere, nullptr},
      {"file.txt\\a.txt", HeldPath::NothingThere, nullptr},
      {".", HeldPath::NothingThere, nullptr},
      {"sub\\. ", HeldPath::NothingThere, nullptr},
  };
  for (const Case& c : cases) {
    // A new HeldPath for each case keeps folders held by earlier cases out of the outcome.
    HeldPath held(root, (Root + "\\").c_str());
    SysFile folder = SYS_INVALID_FILE;
    const char* name = nullptr;
    EXPECT_EQ(c.Outcome, held.Find(c.Entry, &folder, &name)) << c.Entry;
    if (!c.Path) continue;
    EXPECT_EQ(Root + "\\" + c.Path, held.ItemPath()) << c.Entry;
    std::string path = c.Path;
    // The name written by Find is the last part of the normalised path, so for sub.\b.txt. . it is
    // b.txt.
    EXPECT_EQ(path.substr(path.find_last_of('\\') + 1), name) << c.Entry;
  }
}

// Find holds at most 64 folders on the way. The 65th d is reached as an item inside 64 held
// folders, but a.txt inside it would need a 65th and is passed over.
TEST_F(HeldFoldersTest, FoldersNestedBeyondSixtyFourLevelsArePassedOver) {
  std::string sixtyFour, sixtyFive;
  for (int level = 0; level < 64; ++level) sixtyFour += "d\\";
  sixtyFive = sixtyFour + "d\\";
  mem::AddFile(Root + "\\" + sixtyFive + "a.txt", "a");
  HeldPath held(root, (Root + "\\").c_str());
  SysFile folder;
  const char* name;
  EXPECT_EQ(HeldPath::Reached, held.Find((sixtyFour + "d").c_str(), &folder, &name));
  EXPECT_EQ(HeldPath::PassedOver, held.Find((sixtyFive + "a.txt").c_str(), &folder, &name));
}

TEST_F(HeldFoldersTest, AFolderThatCannotBeHeldNowIsTriedLater) {
  HeldPath held(root, (Root + "\\").c_str());
  SysFile folder;
  const char* name;
  // The first open of sub fails once, giving NotNow. The second Find opens sub again instead of
  // keeping the failure.
  mem::FailOnce(1, "CreateFileAt", "\\sub");
  EXPECT_EQ(HeldPath::NotNow, held.Find("sub\\b.txt", &folder, &name));
  EXPECT_EQ(HeldPath::Reached, held.Find("sub\\b.txt", &folder, &name));
}

TEST_F(HeldFoldersTest, HeldFoldersAreSharedByEntriesAndCannotBeRenamed) {
  mem::TracePlatformCalls(true);
  HeldPath held(root, (Root + "\\").c_str());
  SysFile folder;
  const char* name;
  ASSERT_EQ(HeldPath::Reached, held.Find("sub\\deeper\\a.txt", &folder, &name));
  // Reaching sub\deeper\a.txt holds sub and deeper, which makes two opens.
  EXPECT_EQ(2, Opens());
  ASSERT_EQ(HeldPath::Reached, held.Find("sub\\b.txt", &folder, &name));
  EXPECT_EQ(2, Opens()) << "sub is held already";
  // Nobody renames or deletes a held folder, nor the installation folder.
  EXPECT_FALSE(mem::Rename(Root + "\\sub", Root + "\\sub.old"));
  EXPECT_FALSE(mem::Rename(Root, "C:\\Program Files\\Elsewhere"));
  // A file in a held folder can still be deleted through the folder handle and name that Find
  // wrote.
  EXPECT_TRUE(SysDeleteFileAt(folder, name));
  // An item that is a folder held on the way is let go before it is
  // reached, so that it can go.
  ASSERT_EQ(HeldPath::Reached, held.Find("sub\\deeper", &folder, &name));
  EXPECT_TRUE(mem::Rename(Root + "\\sub\\deeper", Root + "\\sub\\moved"));
  mem::TracePlatformCalls(false);
}

TEST_F(HeldFoldersTest, AClearLeavesLinksAndFilesOfSeveralNamesAlone) {
  mem::AddFile("C:\\Outside\\system.dat", "s", 0x27);
  mem::AddHardLink(Root + "\\second.dat", "C:\\Outside\\system.dat");
  mem::AddFileLink(Root + "\\link.dat", "C:\\Outside\\system.dat");
  mem::AddFile(Root + "\\own.dat", "o", 0x23);
  struct Case {
    const char* Name;
    bool Cleared;
  };
  const Case cases[] = {{"second.dat", false}, {"link.dat", false}, {"own.dat", true},
                        {"sub", true},         {"missing", false}};
  for (const Case& c : cases) EXPECT_EQ(c.Cleared, ClearAttributesAt(root, c.Name)) << c.Name;
  EXPECT_EQ(0x27u, SysGetFileAttributes("C:\\Outside\\system.dat"));
  EXPECT_EQ(0x80u, SysGetFileAttributes((Root + "\\own.dat").c_str()));
  EXPECT_EQ(0x10u, SysGetFileAttributes((Root + "\\sub").c_str()));
}

}  // namespace
