#include "uninstall/InterpreterText.h"

#include <string>

#include "MachineFixture.h"

namespace {

using InterpreterTextTest = MachineFixture;

// A code page pair like 1252 and 437: "é" (e9) has an OEM form (82) and
// comes back; the curly quote (93) becomes a straight one in OEM and does
// not; the bullet (95) becomes a control byte and does not; "â" (e2) becomes
// a plain "a" that names another folder.
void UseWesternCodePages() {
  mem::SetOemCodePage({{0xe9, 0x82}, {0x93, '"'}, {0x95, 0x07}, {0xe2, 'a'}}, {{0x82, 0xe9}});
}

struct PathCase {
  const char* What;
  std::string Path;
  bool NoVariables;
  const char* ShortPath;  // what GetShortPathNameA gives; null: the path itself
  const char* Expected;   // null: no form the interpreter may read
};

TEST_F(InterpreterTextTest, InterpreterPathsAreOemOrShortOrNothing) {
  const std::string folder = "C:\\Program Files\\";
  const PathCase cases[] = {
      {"ASCII stays byte for byte", folder + "Ondavo & Co (2)\\u.exe", false, nullptr,
       "C:\\Program Files\\Ondavo & Co (2)\\u.exe"},
      {"a character the OEM page has", folder + "Caf\xe9\\u.exe", false, nullptr,
       "C:\\Program Files\\Caf\x82\\u.exe"},
      {"one it lacks: the short name", folder + "\x93&x&\x93\\u.exe", false,
       "C:\\PROGRA~1\\_X_~1\\u.exe", "C:\\PROGRA~1\\_X_~1\\u.exe"},
      {"one it maps to a control byte: the short name", folder + "\x95\\u.exe", false,
       "C:\\PROGRA~1\\_~1\\u.exe", "C:\\PROGRA~1\\_~1\\u.exe"},
      {"one it has a look-alike for: the short name", folder + "L\xe2\\u.exe", false,
       "C:\\PROGRA~1\\L_~1\\u.exe", "C:\\PROGRA~1\\L_~1\\u.exe"},
      {"no short name", folder + "\x93&x&\x93\\u.exe", false, nullptr, nullptr},
      {"a double quote", folder + "x\"&x&\"\\u.exe", false, nullptr, nullptr},
      {"a line feed", folder + "x\n&x\\u.exe", false, nullptr, nullptr},
      {"a tab", folder + "x\tx\\u.exe", false, nullptr, nullptr},
      {"a variable, where a script can double it", folder + "100% %x% !y!\\u.exe", false,
       nullptr, "C:\\Program Files\\100% %x% !y!\\u.exe"},
      {"a variable, where nothing escapes it", folder + "100%\\u.exe", true, nullptr, nullptr},
      {"delayed expansion, there", folder + "x!y\\u.exe", true, nullptr, nullptr},
      {"a short name with a quote", folder + "\x93\\u.exe", false, "C:\\\"\\u.exe", nullptr},
  };
  for (const PathCase& c : cases) {
    mem::Reset();
    UseWesternCodePages();
    mem::AddFile(c.Path, "MZ");
    if (c.ShortPath) mem::SetShortName(c.Path, c.ShortPath);
    char out[1024];
    bool made = InterpreterPath(out, sizeof(out), c.Path.c_str(), c.NoVariables);
    EXPECT_EQ(c.Expected != nullptr, made) << c.What;
    if (made && c.Expected) {
      EXPECT_EQ(c.Expected, std::string(out)) << c.What;
    }
  }
}

TEST_F(InterpreterTextTest, InterpreterPathFailuresGiveNothing) {
  UseWesternCodePages();
  const std::string path = "C:\\Program Files\\\x93\\u.exe";
  mem::AddFile(path, "MZ");
  mem::SetShortName(path, "C:\\PROGRA~1\\_~1\\u.exe");
  char out[1024];
  EXPECT_TRUE(InterpreterPath(out, sizeof(out), path.c_str(), false));
  EXPECT_FALSE(InterpreterPath(out, 10, path.c_str(), false)) << "does not fit";
  mem::Fail("GetShortPathName");
  EXPECT_FALSE(InterpreterPath(out, sizeof(out), path.c_str(), false));
  mem::Fail("CharToOemBuff");
  EXPECT_FALSE(InterpreterPath(out, sizeof(out), "C:\\plain", false));
}

}  // namespace
