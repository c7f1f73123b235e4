/*
 * Tests the path, text and system helpers on the simulated machine. NamePart, LastChar, AddSlash
 * and IsPlainFileName read bytes through LeadByteTable, which InitLeadByteTable fills from the
 * current code page. Several checks therefore run on a single-byte page and again after
 * UseDoubleByteCodePage, where a trail byte equal to a separator must not split a character. The
 * system helpers keep the NT version once probed, build a file path in the system folder within a
 * size limit, and start a program that they wait for only when a wait time is given.
 */
#include "platform/Helpers.h"

#include <string.h>

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "platform/Text.h"

namespace {

class PathHelpers : public MachineFixture {
 protected:
  // A double-byte code page: lead bytes 0x81-0x9F and 0xE0-0xFC.
  static void UseDoubleByteCodePage() {
    // Lists every byte of the two ranges, so the simulated code page treats exactly those bytes as
    // starting a two-byte character.
    std::vector<uint8_t> leads;
    for (int b = 0x81; b <= 0x9F; ++b) leads.push_back((uint8_t)b);
    for (int b = 0xE0; b <= 0xFC; ++b) leads.push_back((uint8_t)b);
    mem::SetCodePage(2, leads);
    // The table is filled from the code page only when this is called, so it must be rebuilt after
    // the page changes.
    InitLeadByteTable(&LeadByteTable);
  }
  // Returns path with AddSlash applied, working on a local copy because AddSlash writes in place.
  static std::string Added(const char* path) {
    char buffer[64];
    CopyText(buffer, sizeof(buffer) - 1, path);  // one byte spare for AddSlash
    AddSlash(buffer);
    return buffer;
  }
};

struct NameCase {
  const char* Path;
  const char* Name;
};

// NamePart points into its argument just past the last backslash, slash or drive colon. A colon
// counts only as the second byte after a whole one-byte character, so :x keeps its colon while 7:x
// gives x.
TEST_F(PathHelpers, NamePartOnBothKindsOfCodePage) {
  const NameCase cases[] = {
      {"C:\\dir\\name.ext", "name.ext"}, {"dir\\name", "name"}, {"dir/name", "name"},
      {"dir\\", ""}, {"C:\\", ""}, {"\\", ""}, {"C:name", "name"}, {"C:", ""},
      {"name", "name"}, {"", ""}, {":x", ":x"}, {"7:x", "x"}, {"a/b\\c", "c"},
  };
  for (bool doubleByte : {false, true}) {
    if (doubleByte) UseDoubleByteCodePage();
    for (const NameCase& c : cases) {
      const char* part = NamePart(c.Path);
      EXPECT_STREQ(c.Name, part) << "path \"" << c.Path << "\", double-byte " << doubleByte;
      EXPECT_TRUE(part >= c.Path && part <= c.Path + strlen(c.Path)) << "not inside the argument";
    }
    // For empty input the result is the argument itself, not some other empty string.
    const char* empty = "";
    EXPECT_EQ(empty, NamePart(empty));
  }
}

TEST_F(PathHelpers, TrailByteThatLooksLikeASeparatorOnDoubleByteCodePage) {
  // 0x83 0x5C is one character whose trail byte is the backslash.
  const char* path = "C:\\dir\\ab\x83\x5C";
  // Single-byte: the trail byte is a separator.
  EXPECT_STREQ("", NamePart(path));
  EXPECT_EQ('\\', *LastChar(path));

  UseDoubleByteCodePage();
  EXPECT_STREQ("ab\x83\x5C", NamePart(path));
  // path + 9 is the lead byte 0x83, which starts the last character, not its trail byte.
  EXPECT_EQ(path + 9, LastChar(path));
  // The last character is 0x83 0x5C, not a separator, so AddSlash appends one.
  EXPECT_EQ("C:\\dir\\ab\x83\x5C\\", Added(path));
  // A separator trail byte in the middle does not cut either.
  EXPECT_STREQ("x\x83\x5Cy", NamePart("d\\x\x83\x5Cy"));
  // A lead byte followed by ':' is no drive prefix.
  EXPECT_STREQ("\x83:x", NamePart("\x83:x"));
  EXPECT_STREQ("x", NamePart("a:x"));
}

TEST_F(PathHelpers, LeadByteBeforeTheTerminatorDoesNotStepPastIt) {
  UseDoubleByteCodePage();
  // What follows the terminator must never be looked at.
  char buffer[] = {'a', '\\', '\x83', 0, '\\', 'y', 0};
  // A lone lead byte before the terminator counts as a one-byte character, so buffer + 2 is both
  // the name part and the last character.
  EXPECT_EQ(buffer + 2, NamePart(buffer));
  EXPECT_EQ(buffer + 2, LastChar(buffer));
  char alone[] = {'\x83', 0, 'x', ':', 'z', 0};
  EXPECT_EQ(alone, NamePart(alone));
  EXPECT_EQ(alone, LastChar(alone));
  char slash[8] = {'d', '\\', '\x83', 0, '\\', 0, 0, 0};
  // The backslash goes over the terminator, with a new terminator after it; the separator stored
  // beyond does not count as already present.
  AddSlash(slash);
  EXPECT_STREQ("d\\\x83\\", slash);
}

// LastChar points at the last character, or at the terminator of an empty string. AddSlash leaves
// empty text and text ending in a backslash alone, but appends after a forward slash or a bare
// drive such as C:.
TEST_F(PathHelpers, LastCharAndAddSlashOnBothKindsOfCodePage) {
  for (bool doubleByte : {false, true}) {
    SCOPED_TRACE(doubleByte ? "double-byte" : "single-byte");
    if (doubleByte) UseDoubleByteCodePage();
    const char* empty = "";
    EXPECT_EQ(empty, LastChar(empty));
    const char* word = "abc";
    EXPECT_EQ(word + 2, LastChar(word));
    EXPECT_EQ("", Added(""));
    EXPECT_EQ("C:\\dir\\", Added("C:\\dir\\"));
    EXPECT_EQ("C:\\dir\\", Added("C:\\dir"));
    EXPECT_EQ("C:\\dir/\\", Added("C:\\dir/"));
    EXPECT_EQ("C:\\", Added("C:"));
  }
}

// Spaces, tabs, carriage returns and line feeds are cut from the end in place and the argument is
// returned; leading and inner spaces stay.
TEST_F(PathHelpers, TrimTrailingSpace) {
  const NameCase cases[] = {
      {"name \t\r\n", "name"}, {"   ", ""}, {"two words", "two words"}, {"", ""},
      {" lead", " lead"},     {"a\r\n\r\n", "a"}, {"x\t \t", "x"},
  };
  for (const NameCase& c : cases) {
    char buffer[32];
    CopyText(buffer, sizeof(buffer), c.Path);
    EXPECT_EQ(buffer, TrimTrailingSpace(buffer));
    EXPECT_STREQ(c.Name, buffer) << "text \"" << c.Path << "\"";
  }
}

// A plain name is one part only. It must not be empty or made only of dots and spaces, and must
// hold no separator, drive colon, wildcard, quote, angle bracket, pipe, tab or newline; 0x7F still
// passes.
TEST_F(PathHelpers, PlainFileNames) {
  struct Case {
    const char* Name;
    bool Plain;
  } cases[] = {
      {"Ondavo help", true},     {"Hilfe (deutsch)", true}, {".hidden", true},
      {"name.", true},           {"x..y", true},            {" a ", true},
      {"", false},               {".", false},              {"..", false},
      {"...", false},            {" ", false},              {". .", false},
      {"..\\Evil", false},       {"sub\\name", false},      {"sub/name", false},
      {"C:name", false},         {"C:\\Evil", false},       {"\\\\server\\share", false},
      {"a*b", false},            {"a?b", false},            {"a\"b", false},
      {"a<b", false},            {"a>b", false},            {"a|b", false},
      {"a\tb", false},           {"a\nb", false},           {"\x7f", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Plain, IsPlainFileName(c.Name)) << "[" << c.Name << "]";

  // Double-byte characters may end in a backslash or "|"; a byte below 0x40
  // after a lead byte stands on its own.
  UseDoubleByteCodePage();
  const Case doubleByte[] = {
      {"\x83\x5C", true},  {"a\x83|b", true},        {"\x83", true},      {"\x83\x83\\", false},
      {"\x83/x", false},    {"\x83:x", false},        {"\x83\x5C\\", false}, {". \x83\x40", true},
  };
  for (const Case& c : doubleByte) EXPECT_EQ(c.Plain, IsPlainFileName(c.Name)) << "[" << c.Name << "]";
}

// Comparison ignores case and gives -1, 0 or 1; a prefix sorts before the longer text.
TEST_F(PathHelpers, CompareText) {
  EXPECT_EQ(0, CompareText("COMBOBOX", "combobox"));
  EXPECT_EQ(-1, CompareText("COMBO", "combobox"));
  EXPECT_EQ(1, CompareText("edit", "COMBOBOX"));
}

TEST_F(PathHelpers, FailedCodePageQueryReadsAsSingleByte) {
  UseDoubleByteCodePage();
  // Entry 256, past the 256 byte values, is 1 with the double-byte page and 0 after a failed
  // query. The table then reads as single-byte, and 0x5C is a separator again.
  EXPECT_EQ(1, LeadByteTable.Flags[256]);
  EXPECT_EQ(1, LeadByteTable.Flags[0x83]);
  mem::Fail("GetCPInfo");
  InitLeadByteTable(&LeadByteTable);
  EXPECT_EQ(0, LeadByteTable.Flags[256]);
  EXPECT_STREQ("", NamePart("ab\x83\x5C"));
}

class SystemHelpers : public MachineFixture {};

// NtMajorVersion keeps its first answer, so later changes to the simulated system are not seen. A
// new answer comes after SetVersion or ResetNtMajorVersionCache, and a 9x system reads as 0.
TEST_F(SystemHelpers, NtMajorVersionProbesOnce) {
  SetVersion(SysPlatformWin32Nt, 5, 0);
  EXPECT_EQ(5u, NtMajorVersion());
  mem::Set9x(10);  // a later change of the system is not seen
  EXPECT_EQ(5u, NtMajorVersion());

  SetVersion(SysPlatformWin32Windows, 4, 10);
  EXPECT_EQ(0u, NtMajorVersion());
  mem::SetNt(6);
  EXPECT_EQ(0u, NtMajorVersion());

  SetVersion(SysPlatformWin32Nt, 4, 0);
  EXPECT_EQ(4u, NtMajorVersion());

  ResetNtMajorVersionCache();
  mem::Fail("GetVersion");
  EXPECT_EQ(0u, NtMajorVersion());  // a failed probe reads as the 9x family
}

TEST_F(SystemHelpers, SystemFolderFile) {
  const struct {
    const char* Folder;  // null: the query fails
    uint32_t Size;
    const char* Path;  // null: false
  } cases[] = {
      {"C:\\WINDOWS\\system32", 64, "C:\\WINDOWS\\system32\\riched32.dll"},
      {"C:\\", 64, "C:\\riched32.dll"},
      {"C:\\WINDOWS\\SYSTEM", 31, "C:\\WINDOWS\\SYSTEM\\riched32.dll"},  // an exact fit
      {"C:\\WINDOWS\\SYSTEM", 30, nullptr},
      {"C:\\WINDOWS\\SYSTEM", 16, nullptr},  // not even the folder fits
      {nullptr, 64, nullptr},
  };
  for (const auto& c : cases) {
    mem::Reset();
    if (c.Folder)
      mem::SetSystemFolder(c.Folder);
    else
      mem::Fail("GetSystemDirectory");
    char path[64];
    bool formed = SystemFolderFile(path, c.Size, "riched32.dll");
    EXPECT_EQ(c.Path != nullptr, formed) << (c.Folder ? c.Folder : "failed") << " " << c.Size;
    if (c.Path && formed) {
      EXPECT_STREQ(c.Path, path);
    }
  }
}

// RunProgram passes the command line as given, quotes and arguments included, and the working
// folder when one is given. It closes the process handle after each start, and waits first only
// for a nonzero time, which it passes on.
TEST_F(SystemHelpers, RunProgram) {
  // Missing program: false, nothing to close.
  EXPECT_FALSE(RunProgram("C:\\nowhere\\missing.exe", nullptr, 0));
  EXPECT_TRUE(mem::CallsOf("CloseProcess").empty());

  mem::AddFile("C:\\Tools\\tool.exe", "MZ");
  mem::ClearCalls();
  EXPECT_TRUE(RunProgram("\"C:\\Tools\\tool.exe\" -x", nullptr, 0));
  std::vector<std::string> expected = {
      "CreateProcess \"C:\\Tools\\tool.exe\" -x||C:\\Program Files\\Ondavo|-|0x0|0x0|0|-",
      "CloseProcess"};
  EXPECT_EQ(expected, mem::Calls());  // no wait with 0

  mem::ClearCalls();
  EXPECT_TRUE(RunProgram("C:\\Tools\\tool.exe", "C:\\Tools", 2500));
  expected = {"CreateProcess C:\\Tools\\tool.exe|C:\\Tools|C:\\Program Files\\Ondavo|-|0x0|0x0|0|-",
              "WaitForProcess 2500", "CloseProcess"};
  EXPECT_EQ(expected, mem::Calls());
}

}  // namespace
