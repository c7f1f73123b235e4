/*
 * Tests the File wrapper on the simulated file system. Open fills Handle and Name. Read returns
 * the byte count, 0 at the end and -1 on failure. Seek takes origin 0, 1 or 2 for the start, the
 * current position or the end, and Tell reports 64-bit positions. Close and the destructor release
 * a handle only once, and a new Open replaces the current file only when it succeeds.
 */
#include "platform/File.h"

#include <string>

#include "MachineFixture.h"

namespace {

const char* const DataPath = "C:\\data\\hundred.bin";

class FileTest : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    // Every test starts with this 100-byte file, and the positions and counts below follow from
    // its size.
    mem::AddFile(DataPath, std::string(100, 'd'));
  }
};

TEST_F(FileTest, MissingFileLeavesTheObjectClosed) {
  File file;
  EXPECT_FALSE(file.Open("C:\\data\\missing.bin", false, true));
  EXPECT_EQ(SYS_INVALID_FILE, file.Handle);
  EXPECT_STREQ("", file.Name);
  EXPECT_FALSE(mem::Exists("C:\\data\\missing.bin")) << "Open never creates a file";
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(-1, file.Read(nullptr, 0)) << "no handle: the read fails";
}

TEST_F(FileTest, ReadsToTheEndAndKeepsThePosition) {
  File file;
  ASSERT_TRUE(file.Open(DataPath, false, true));
  EXPECT_STREQ(DataPath, file.Name);
  EXPECT_EQ(0, file.Tell());
  char buffer[8192];
  EXPECT_EQ(100, file.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(100, file.Tell());
  EXPECT_EQ(0, file.Read(buffer, sizeof(buffer)));

  // Seek to 40, read 10 to reach 50, step back 5 to 45; 1 before the end of 100 bytes is 99.
  file.Seek(40, 0);
  EXPECT_EQ(10, file.Read(buffer, 10));
  file.Seek(-5, 1);
  EXPECT_EQ(45, file.Tell());
  file.Seek(-1, 2);
  EXPECT_EQ(99, file.Tell());
  file.Seek(1000, 0);  // beyond the end
  EXPECT_EQ(0, file.Read(buffer, sizeof(buffer)));
}

TEST_F(FileTest, PositionsBeyondFourGigabytesKeepTheirHighPart) {
  File file;
  ASSERT_TRUE(file.Open(DataPath, false, true));
  // 5 * 2^32 + 7 only comes back whole if the high 32 bits pass through both Seek and Tell,
  // including on a relative seek.
  const int64_t far = (int64_t{5} << 32) + 7;
  file.Seek(far, 0);
  EXPECT_EQ(far, file.Tell());
  file.Seek(-8, 1);
  EXPECT_EQ(far - 8, file.Tell());
}

TEST_F(FileTest, FailedReadGivesMinusOne) {
  // Only ReadFile is made to fail, so Open still succeeds and Read alone reports -1.
  mem::Fail("ReadFile", "hundred");
  File file;
  ASSERT_TRUE(file.Open(DataPath, false, true));
  char buffer[16];
  EXPECT_EQ(-1, file.Read(buffer, sizeof(buffer)));
}

// Close leaves Handle invalid, so a second Close and the destructor find nothing to release. An
// object still open at destruction is closed there, for two CloseHandle calls in all.
TEST_F(FileTest, CloseAndDestructionReleaseTheHandleOnce) {
  {
    File file;
    ASSERT_TRUE(file.Open(DataPath, false, true));
    EXPECT_EQ(1, mem::OpenFileCount());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(SYS_INVALID_FILE, file.Handle);
    EXPECT_TRUE(file.Close());  // nothing left to close
    EXPECT_EQ(1u, mem::CallsOf("CloseHandle").size());
  }
  EXPECT_EQ(1u, mem::CallsOf("CloseHandle").size()) << "a closed object closes nothing";
  {
    File file;
    ASSERT_TRUE(file.Open(DataPath, false, true));
  }
  EXPECT_EQ(0, mem::OpenFileCount());
  EXPECT_EQ(2u, mem::CallsOf("CloseHandle").size());
}

// A failed Open keeps the file already open. A successful one closes it first, so one handle stays
// open and reads come from the new 3-byte file.
TEST_F(FileTest, SecondOpenReplacesTheFirstFile) {
  mem::AddFile("C:\\data\\other.bin", "xyz");
  File file;
  ASSERT_TRUE(file.Open(DataPath, false, true));
  EXPECT_FALSE(file.Open("C:\\data\\missing.bin", false, true));
  EXPECT_STREQ(DataPath, file.Name) << "a failed open keeps the open file";
  ASSERT_TRUE(file.Open("C:\\data\\other.bin", false, true));
  EXPECT_EQ(1, mem::OpenFileCount());
  char buffer[8];
  EXPECT_EQ(3, file.Read(buffer, sizeof(buffer)));
}

}  // namespace
