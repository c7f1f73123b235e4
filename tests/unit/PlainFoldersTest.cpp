#include "uninstall/PlainFolders.h"

#include <string.h>

#include <string>

#include "MachineFixture.h"

namespace {

const std::string Base = "C:\\Program Files\\Ondavo\\";

class PlainFoldersTest : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    mem::AddFile(Base + "sub\\deeper\\a.txt", "a");
    mem::AddFile(Base + "file.txt", "f");
    mem::AddFile("C:\\Outside\\inner\\a.txt", "keep");
    mem::AddJunction(Base + "linked", "C:\\Outside");
    mem::AddJunction(Base + "sub\\nested", "C:\\Outside");
    memory.Path[0] = 0;
  }

  bool Reached(const std::string& entry) {
    return ReachedThroughPlainFolders((Base + entry).c_str(), Base.size(), &memory);
  }

  PlainFolderMemory memory;
};

TEST_F(PlainFoldersTest, AnyReparsePointBetweenFolderAndItemStopsTheEntry) {
  struct Case {
    const char* Entry;
    bool Reached;
  };
  const Case cases[] = {
      {"a.txt", true},
      {"sub\\deeper\\a.txt", true},
      {"linked\\inner\\a.txt", false},
      {"linked\\a.txt", false},
      {"sub\\nested\\inner\\a.txt", false},
      {"sub/nested/inner/a.txt", false},
      {"sub\\nested\\", false},  // a trailing backslash makes the link a folder on the way
      {"linked", true},          // the item itself: only the link goes
      {"sub\\nested", true},
      {"gone\\a.txt", true},      // nothing there to reach
      {"file.txt\\a.txt", true},  // nor here
  };
  for (const Case& c : cases) {
    memory.Path[0] = 0;
    EXPECT_EQ(c.Reached, Reached(c.Entry)) << c.Entry;
  }
}

TEST_F(PlainFoldersTest, ATrailByteThatLooksLikeABackslashIsNoSeparator) {
  mem::SetCodePage(2, {0x81});
  InitLeadByteTable(&LeadByteTable);
  mem::ClearCalls();
  // "\x81\x5c" is one character, whose second byte reads as a backslash.
  Reached("\x81\x5cx\\a.txt");
  EXPECT_EQ(std::vector<std::string>({Base + "\x81\x5cx"}), mem::AttributeReads());
}

TEST_F(PlainFoldersTest, ASlashAfterALeadByteIsStillASeparator) {
  // No code page has "/" as a trail byte, so the system may read "j\x81" as
  // a folder of its own: a junction.
  mem::SetCodePage(2, {0x81});
  InitLeadByteTable(&LeadByteTable);
  mem::AddJunction(Base + "j\x81", "C:\\Outside");
  EXPECT_FALSE(Reached("j\x81/inner\\a.txt"));
}

TEST_F(PlainFoldersTest, FoldersFoundPlainAreNotAskedAgain) {
  ASSERT_TRUE(Reached("sub\\deeper\\a.txt"));
  EXPECT_EQ(Base + "sub\\deeper", memory.Path);
  mem::ClearCalls();
  EXPECT_TRUE(Reached("sub\\deeper\\b.txt"));
  EXPECT_TRUE(Reached("sub\\c.txt"));
  EXPECT_TRUE(mem::AttributeReads().empty());
  // The same folders turning into links now goes unseen while the memory
  // holds them, and is seen with a fresh one.
  mem::AddJunction(Base + "sub", "C:\\Outside");
  EXPECT_TRUE(Reached("sub\\b.txt"));
  EXPECT_TRUE(Reached("sub\\deeper\\c.txt"));
  memory.Path[0] = 0;
  EXPECT_FALSE(Reached("sub\\deeper\\c.txt"));
  // A link is never remembered, nor a folder below the one that is missing.
  EXPECT_EQ("", std::string(memory.Path));
  EXPECT_TRUE(Reached("gone\\deeper\\a.txt"));
  EXPECT_EQ("", std::string(memory.Path));
}

}  // namespace
