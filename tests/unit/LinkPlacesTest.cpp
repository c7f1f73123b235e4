// The link places against what the user's registry and the user's own
// folders may hold: special folders pointed anywhere, links on the way to
// them, a group folder that is no plain folder, and names planted where the
// links go.
#include "setup/LinkPlace.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "setup/Shortcuts.h"

namespace {

const std::string Desktop = "C:\\Users\\user\\Desktop";
const std::string UserGroup = "C:\\Users\\user\\Start Menu\\Programs\\Ondavo";
const std::string CommonGroup = "C:\\ProgramData\\Start Menu\\Programs\\Ondavo";
const std::string CommonStartUp = "C:\\ProgramData\\Start Menu\\Programs\\StartUp";
const std::string Victim = "C:\\Admins\\victim.txt";

class LinkPlacesTest : public MachineFixture {
 protected:
  static void Elevate(bool elevated) {
    mem::SetElevated(elevated);
    ResetNtMajorVersionCache();
  }
  static void Update(bool links) {
    SetupOptions options = NoOptions();
    options.Desktop = options.StartMenu = options.ProgramGroup = links;
    UpdateShortcuts(&options, links ? GroupFolderPath : nullptr);
  }
  // Every item of the administrators' folder and of the all-users StartUp
  // folder, with its contents and attributes.
  static std::string Theirs() {
    std::string s;
    for (const std::string& folder : {std::string("C:\\Admins"), CommonStartUp})
      for (const std::string& path : mem::ListTree(folder))
        s += path + "=" + mem::FileContents(path) + "/" +
             std::to_string(SysGetFileAttributes(path.c_str())) + "\n";
    return s;
  }
  static bool IsLink(const std::string& path) {
    return mem::FileContents(path).compare(0, 5, "link:") == 0;
  }
};

// A per-user place comes from the user's registry. Elevated, the run uses it
// only as a plain folder in the user's profile; with the user's own rights it
// takes it as the shell gives it.
TEST_F(LinkPlacesTest, AnElevatedRunUsesAPerUserPlaceOnlyAsAPlainFolderInTheProfile) {
  struct Case {
    const char* What;
    int Csidl;
    const char* Place;  // what the lookup gives; null: as it is
    void (*Arrange)();
    const char* Landing;  // where the link, or the group, would be
    bool UsedElevated;
  };
  const Case cases[] = {
      {"a plain folder in the profile", SysCsidlDesktopDirectory, nullptr, [] {},
       "C:\\Users\\user\\Desktop\\Ondavo.lnk", true},
      {"the Start menu at the all-users StartUp folder", SysCsidlStartMenu,
       "C:\\ProgramData\\Start Menu\\Programs\\StartUp", [] {},
       "C:\\ProgramData\\Start Menu\\Programs\\StartUp\\Ondavo.lnk", false},
      {"the desktop on another drive", SysCsidlDesktopDirectory, "D:\\Desktop", [] {},
       "D:\\Desktop\\Ondavo.lnk", false},
      {"the desktop in a look-alike of the profile", SysCsidlDesktopDirectory,
       "C:\\Users\\user2\\Desktop", [] {}, "C:\\Users\\user2\\Desktop\\Ondavo.lnk", false},
      {"the desktop named from the profile upwards", SysCsidlDesktopDirectory,
       "C:\\Users\\user\\..\\Public\\Desktop", [] {}, "C:\\Users\\Public\\Desktop\\Ondavo.lnk",
       false},
      {"the desktop through a junction in the profile", SysCsidlDesktopDirectory,
       "C:\\Users\\user\\Redirected\\Desktop",
       [] {
         mem::AddFolder("C:\\Admins\\Desktop");
         mem::AddJunction("C:\\Users\\user\\Redirected", "C:\\Admins");
       },
       "C:\\Admins\\Desktop\\Ondavo.lnk", false},
      {"the desktop a junction itself", SysCsidlDesktopDirectory, nullptr,
       [] {
         mem::Remove(Desktop);
         mem::AddFolder("C:\\Admins\\Desktop");
         mem::AddJunction(Desktop, "C:\\Admins\\Desktop");
       },
       "C:\\Admins\\Desktop\\Ondavo.lnk", false},
      {"Programs through a junction in the profile", SysCsidlPrograms,
       "C:\\Users\\user\\Linked\\Programs",
       [] {
         mem::AddFolder("C:\\Admins\\Programs");
         mem::AddJunction("C:\\Users\\user\\Linked", "C:\\Admins");
       },
       "C:\\Admins\\Programs\\Ondavo", false},
      {"no profile known", SysCsidlDesktopDirectory, nullptr, [] { mem::SetUserProfile(nullptr); },
       "C:\\Users\\user\\Desktop\\Ondavo.lnk", false},
  };
  for (const Case& c : cases)
    for (bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (elevated ? ", elevated" : ", not elevated"));
      mem::Reset();
      c.Arrange();
      if (c.Place) mem::SetSpecialFolder(c.Csidl, c.Place);
      Elevate(elevated);
      bool group = c.Csidl == SysCsidlPrograms;
      // What was there before: an item of somebody else's.
      std::string theirs = std::string(c.Landing) + (group ? "\\keep.txt" : "");
      mem::AddFile(theirs, "theirs");
      bool used = !elevated || c.UsedElevated;

      Update(true);
      EXPECT_EQ(used, group ? mem::Exists(std::string(c.Landing) + "\\Ondavo.lnk") : IsLink(c.Landing));
      EXPECT_EQ(!used || group, mem::FileContents(theirs) == "theirs");
      // The rest goes on: the all-users group does not depend on the user's places.
      EXPECT_TRUE(mem::Exists(CommonGroup + "\\Ondavo.lnk"));

      Update(false);
      EXPECT_EQ(!used, mem::Exists(theirs));
      EXPECT_FALSE(mem::Exists(CommonGroup));
    }
}

// The group folder is made, filled and deleted only as a plain folder, and
// its tree goes without following a link inside it.
TEST_F(LinkPlacesTest, TheGroupIsMadeAndDeletedOnlyAsAPlainFolder) {
  struct Case {
    const char* What;
    void (*Arrange)();
    bool Made;  // the set-up put its links there
    bool Gone;  // the removal deleted it
  };
  const Case cases[] = {
      {"a junction to their tree",
       [] {
         mem::AddFile("C:\\Admins\\tree\\keep.txt", "theirs");
         mem::AddJunction(UserGroup, "C:\\Admins\\tree");
       },
       false, false},
      {"a file", [] { mem::AddFile(UserGroup, "theirs"); }, false, false},
      {"a plain folder with a junction to their tree inside",
       [] {
         mem::AddFile("C:\\Admins\\tree\\keep.txt", "theirs");
         mem::AddFile(UserGroup + "\\notes.txt", "mine");
         mem::AddJunction(UserGroup + "\\Docs", "C:\\Admins\\tree");
       },
       true, true},
      {"a plain folder with a link to their file inside",
       [] {
         mem::AddFile(Victim, "theirs", SysFileAttributeReadOnly);
         mem::AddFileLink(UserGroup + "\\Sub\\victim.txt", Victim);
       },
       true, true},
      {"a plain folder with read-only items inside",
       [] {
         mem::AddFile(UserGroup + "\\Sub\\old.txt", "mine", SysFileAttributeReadOnly);
         SysSetFileAttributes((UserGroup + "\\Sub").c_str(), SysFileAttributeReadOnly);
       },
       true, true},
      // A clear through the second name would change their file.
      {"a plain folder with a second name of their read-only file",
       [] {
         mem::AddFile(Victim, "theirs", SysFileAttributeReadOnly);
         mem::AddHardLink(UserGroup + "\\victim.txt", Victim);
       },
       true, false},
  };
  for (const Case& c : cases)
    for (bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (elevated ? ", elevated" : ", not elevated"));
      mem::Reset();
      GroupFolderPath[0] = 0;
      Elevate(elevated);
      c.Arrange();
      std::string before = Theirs();

      Update(true);
      EXPECT_EQ(c.Made, IsLink(UserGroup + "\\Ondavo.lnk"));
      EXPECT_STREQ(c.Made ? UserGroup.c_str() : "", GroupFolderPath) << "the folder to open";
      EXPECT_EQ(before, Theirs());

      Update(false);
      EXPECT_EQ(!c.Gone, mem::Exists(UserGroup));
      EXPECT_EQ(before, Theirs());
      EXPECT_FALSE(mem::Exists(CommonGroup));
      for (const std::string& call : mem::CallsOf("DeleteFileAt"))
        EXPECT_EQ(std::string::npos, call.find("C:\\Admins")) << call;
    }
}

// Whatever holds a link's name already is replaced, never written through.
TEST_F(LinkPlacesTest, ANamePlantedWhereALinkGoesChangesNoOtherFile) {
  struct Case {
    const char* What;
    void (*Plant)(const std::string& name);
    bool Replaced;
  };
  const Case cases[] = {
      {"a link to their file", [](const std::string& n) { mem::AddFileLink(n, Victim); }, true},
      {"a second name of their file", [](const std::string& n) { mem::AddHardLink(n, Victim); },
       true},
      {"a link to a file yet to be made",
       [](const std::string& n) { mem::AddFileLink(n, "C:\\Windows\\system32\\planted.dll"); }, true},
      {"a folder", [](const std::string& n) { mem::AddFolder(n); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    mem::Reset();
    Elevate(true);
    mem::AddFile(Victim, "theirs");
    mem::AddFolder(UserGroup);
    for (const std::string& name : {Desktop + "\\Ondavo.lnk", UserGroup + "\\Ondavo.lnk"})
      c.Plant(name);
    Update(true);
    EXPECT_EQ("theirs", mem::FileContents(Victim));
    EXPECT_FALSE(mem::Exists("C:\\Windows\\system32\\planted.dll"));
    for (const std::string& name : {Desktop + "\\Ondavo.lnk", UserGroup + "\\Ondavo.lnk"})
      EXPECT_EQ(c.Replaced, IsLink(name)) << name;
  }

  // Planted again between the deletion of the name and the link's making:
  // the link is not made.
  mem::Reset();
  mem::AddFile(Victim, "theirs");
  mem::AfterCall("DeleteFileAt", 1, [] { mem::AddHardLink(Desktop + "\\Ondavo.lnk", Victim); });
  Update(true);
  EXPECT_EQ("theirs", mem::FileContents(Victim));
  EXPECT_FALSE(IsLink(Desktop + "\\Ondavo.lnk"));
}

TEST(BelowFolder, ComparesByCharacterWithoutRegardToTheCaseOfSingleBytes) {
  InitLeadByteTable(&LeadByteTable);
  struct Case {
    const char* Path;
    const char* Folder;
    const char* Below;  // null: not in it
  };
  const Case cases[] = {
      {"C:\\Users\\user\\Desktop", "C:\\Users\\user", "Desktop"},
      {"c:\\USERS\\User", "C:\\Users\\user", ""},
      {"C:\\Users\\user/AppData\\Start Menu", "C:\\Users\\user", "AppData\\Start Menu"},
      {"C:\\Users\\user2\\Desktop", "C:\\Users\\user", nullptr},
      {"C:\\Users\\use", "C:\\Users\\user", nullptr},
      {"D:\\Users\\user\\Desktop", "C:\\Users\\user", nullptr},
      {"C:\\Users\\user", "", nullptr},
  };
  for (const Case& c : cases) {
    const char* below = BelowFolder(c.Path, c.Folder);
    if (!c.Below)
      EXPECT_EQ(nullptr, below) << c.Path;
    else
      EXPECT_STREQ(c.Below, below ? below : "<null>") << c.Path;
  }
  // In a double-byte code page a trail byte is no letter: 0x82 0x41 and
  // 0x82 0x61 are two characters, not one in two cases.
  mem::SetCodePage(2, {0x82});
  InitLeadByteTable(&LeadByteTable);
  EXPECT_EQ(nullptr, BelowFolder("C:\\Users\\\x82\x61\\Desktop", "C:\\Users\\\x82\x41"));
  EXPECT_STREQ("Desktop", BelowFolder("C:\\USERS\\\x82\x41\\Desktop", "C:\\Users\\\x82\x41"));
  mem::Reset();
}

}  // namespace
