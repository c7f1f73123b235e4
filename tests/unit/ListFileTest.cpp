/*
 * Tests the list file an uninstall reads and the path checks on its entries: ReadListEntry turns a
 * file's bytes into entries, IsContainedEntry rejects entries that leave the folder, and
 * FormItemPath joins folder and entry inside a buffer. Each list is an in-memory file added with
 * mem::AddFile on MachineFixture's machine and read through the SysStream calls. The table of line
 * cases fixes two limits: a line of up to 2047 bytes comes through whole, and a longer line is
 * dropped whole, however many buffer-sized pieces it spans.
 */
#include "uninstall/ListFile.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

class ListFileTest : public MachineFixture {
 protected:
  // Every entry ReadListEntry gives for a list with these bytes.
  static std::vector<std::string> Entries(const std::string& bytes) {
    mem::AddFile("C:\\list.lst", bytes);
    SysStream list = SysStreamOpen("C:\\list.lst", "rb");
    std::vector<std::string> entries;
    // The cases below expect lines of up to 2047 bytes to come through whole.
    char line[ListLineSize];
    while (ReadListEntry(list, line)) entries.push_back(line);
    // This check runs after the loop, so it tests the buffer left by the call that returned false,
    // even for an empty file where no entry was ever read.
    EXPECT_EQ("", std::string(line)) << "the end leaves an empty line";
    SysStreamClose(list);
    return entries;
  }
};

// One table row: What labels a failure, Bytes is the whole file and Expected the entries in order.
struct ListCase {
  const char* What;
  std::string Bytes;
  std::vector<std::string> Expected;
};

TEST_F(ListFileTest, LinesBecomeEntries) {
  // 2047 is the longest line the cases expect whole, so x2047 followed by any other text makes a
  // line too long.
  const std::string x2047(2047, 'x');
  // Trailing blanks are trimmed even across pieces, as in x2047 followed by 3000 blanks. In the
  // last row the blanks are followed by q, so they are not trailing, the line is too long and
  // nothing is returned. In "every piece of it", 4094 x's and "yz" are dropped, and only the next
  // line "z" comes through.
  const ListCase cases[] = {
      {"CR LF", "a.txt\r\nsub\\b.txt\r\n", {"a.txt", "sub\\b.txt"}},
      {"LF alone", "a.txt\nsub\\b.txt\n", {"a.txt", "sub\\b.txt"}},
      {"trailing blanks, tabs and stray CRs", "a.txt \t\r\nsub\\b.txt\t \n c\r\r\n",
       {"a.txt", "sub\\b.txt", " c"}},
      {"a leading blank is kept", " a.txt\r\n\ta.txt\r\n", {" a.txt", "\ta.txt"}},
      {"empty and blank lines are passed over", "\r\n\n \t\r\na\r\n\r\n\r\nb\n\n", {"a", "b"}},
      {"no final line end", "a\r\nsub\\b", {"a", "sub\\b"}},
      {"empty file", "", {}},
      {"a line of exactly 2047 bytes", x2047 + "\r\nz\r\n", {x2047, "z"}},
      {"2047 bytes at the end of the file", "a\n" + x2047, {"a", x2047}},
      {"2046 bytes and a line feed fill the buffer", x2047.substr(1) + "\nz", {x2047.substr(1), "z"}},
      {"2047 bytes and blanks over more than one piece", x2047 + std::string(3000, ' ') + "\t\r\nz",
       {x2047, "z"}},
      {"a longer line is passed over", "a\n" + x2047 + "victim.txt\r\nz", {"a", "z"}},
      {"every piece of it", x2047 + x2047 + "yz \r\nz", {"z"}},
      {"a longer line at the end of the file", "a\n" + x2047 + "victim.txt", {"a"}},
      {"text after blanks beyond the first piece", x2047 + "  \tq\n", {}},
  };
  for (const ListCase& c : cases) EXPECT_EQ(c.Expected, Entries(c.Bytes)) << c.What;
}

// Contained means relative and never above the folder. Both separators count, and so does any
// colon. A segment of only dots and blanks, such as ". ." or "... ", escapes. A lone "." and names
// that merely hold "..", such as "a..b", stay in.
TEST_F(ListFileTest, OnlyEntriesInsideTheFolderAreContained) {
  const char* contained[] = {"a.txt", "sub\\b.txt", "sub/b.txt", " a", "..a", "a..", "a..b\\c",
                             ".", ".\\a", "sub\\.", "x\\a b\\..c"};
  for (const char* entry : contained) EXPECT_TRUE(IsContainedEntry(entry)) << entry;
  const char* escaping[] = {"..",          "..\\x",        "../x",
                            "sub\\..",     "sub/..",       "sub\\..\\..\\x",
                            "sub/../x",    "sub\\..\\",    "\\x",
                            "/x",          "\\\\server\\share\\x", "C:\\x",
                            "C:x",         "c:",           "sub\\d:\\x",
                            "x:y",         "\\",           "\\\\?\\C:\\x",
                            ".. \\x",      "...\\x",       "sub\\. .\\y",
                            "sub\\... \\y"};  // 9x reads "..." as the folder two levels up
  for (const char* entry : escaping) EXPECT_FALSE(IsContainedEntry(entry)) << entry;
}

// A backslash right after a lead byte is that character's second byte. So "\x95\\.." is one
// character followed by "..", which is contained, while a second backslash is a real separator and
// the ".." after it escapes.
TEST_F(ListFileTest, DoubleByteCharactersAreNotTakenForSeparators) {
  // Code page 932: 0x95 0x5C is one character whose second byte is "\".
  mem::SetCodePage(2, {0x95});
  // The table is rebuilt after the code page changes, so IsContainedEntry sees 0x95 as a lead
  // byte.
  InitLeadByteTable(&LeadByteTable);
  EXPECT_TRUE(IsContainedEntry("\x95\\.."));
  EXPECT_TRUE(IsContainedEntry("\x95\\..\\a"));
  EXPECT_FALSE(IsContainedEntry("\x95\\\\..\\a"));
  EXPECT_FALSE(IsContainedEntry("\x95\\\\.."));
  EXPECT_TRUE(IsContainedEntry("a\x95"));  // a lead byte at the end stands alone
  // A byte below 0x40 trails no lead byte: these separators and dots count.
  EXPECT_FALSE(IsContainedEntry("\x95/..\\x"));
  EXPECT_FALSE(IsContainedEntry("\x95:x"));
}

// FormItemPath writes folder plus entry into path. It returns false for an entry that is not
// contained or for a result that does not fit, and it keeps the entry's leading blank.
TEST_F(ListFileTest, ItemPathIsFolderAndEntryOrNothing) {
  char path[1024];
  EXPECT_TRUE(FormItemPath(path, sizeof(path), "C:\\Program Files\\Ondavo\\", " sub\\a.txt"));
  EXPECT_STREQ("C:\\Program Files\\Ondavo\\ sub\\a.txt", path);
  EXPECT_FALSE(FormItemPath(path, sizeof(path), "C:\\Program Files\\Ondavo\\", "..\\a.txt"));

  const std::string folder = "C:\\" + std::string(1000, 'f') + "\\";  // 1004 bytes
  // 1004 + 19 = 1023 bytes plus the terminator fill the 1024-byte buffer exactly. With 20 bytes
  // the result would need 1025.
  EXPECT_TRUE(FormItemPath(path, sizeof(path), folder.c_str(), std::string(19, 'e').c_str()));
  EXPECT_EQ(1023u, strlen(path));
  EXPECT_FALSE(FormItemPath(path, sizeof(path), folder.c_str(), std::string(20, 'e').c_str()))
      << "one byte too long is skipped, not cut";
}

}  // namespace
