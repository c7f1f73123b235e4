// The executable's ANSI path against its real, wide one, and the set-up that
// refuses a look-alike.
#include "platform/OwnPath.h"

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "app/RunMode.h"

namespace {

// Each test starts from the fixture's fresh machine, with its globals cleared and its language
// library unloaded.
class OwnPathTest : public MachineFixture {};

// ExePathIsExact is expected to be true only when the wide path reads back as exactly the ANSI
// bytes. Look-alike letters, another path, a failed read or a wide path filling its buffer all
// make it false. On 9x, where names are ANSI ones, it is true even when the wide call fails.
TEST_F(OwnPathTest, TheAnsiPathCountsOnlyWhenTheWidePathGivesItExactly) {
  const struct {
    const char* What;
    const char* Ansi;
    std::u16string Wide;  // empty: the ANSI path's own bytes
    bool NineX;
    const char* Failing;  // a call made to fail, or null
    bool Exact;
  } cases[] = {
      {"both the same", ExePath, u"", false, nullptr, true},
      {"a character of the code page beyond ASCII", "C:\\\xc9" "dition\\uninstall.exe",
       u"C:\\\u00c9dition\\uninstall.exe", false, nullptr, true},
      {"a fullwidth letter read as its plain look-alike", "C:\\Ondavo\\uninstall.exe",
       u"C:\\\uff2fndavo\\uninstall.exe", false, nullptr, false},
      {"a fullwidth quote read as a plain one", "C:\\Ondavo\"\\uninstall.exe",
       u"C:\\Ondavo\uff02\\uninstall.exe", false, nullptr, false},
      {"another path that converts exactly", "C:\\Ondavo\\uninstall.exe",
       u"C:\\Ondavo2\\uninstall.exe", false, nullptr, false},
      {"the wide path cannot be read", ExePath, u"", false, "GetModuleFileNameW", false},
      {"the ANSI path cannot be read", ExePath, u"", false, "GetModuleFileName", false},
      {"a wide path that fills its buffer", ExePath, u"C:\\" + std::u16string(1030, u'x'), false,
       nullptr, false},
      {"9x names are ANSI ones, whatever the wide call says", ExePath, u"", true,
       "GetModuleFileNameW", true},
  };
  // One test runs every case, so each case resets the machine itself. Otherwise a path, version or
  // failing call set for one case would carry into the next.
  for (const auto& c : cases) {
    mem::Reset();
    mem::SetExePath(c.Ansi);
    if (!c.Wide.empty()) mem::SetExeWidePath(c.Wide);
    // Platform family Win32Windows at 4.10. The fixture's SetVersion also forgets the cached NT
    // version probe, so the new version is read again.
    if (c.NineX) SetVersion(SysPlatformWin32Windows, 4, 10);
    if (c.Failing) mem::Fail(c.Failing);
    EXPECT_EQ(c.Exact, ExePathIsExact()) << c.What;
  }
}

TEST_F(OwnPathTest, ASetUpFromALookAlikeRegistersNothingAndStaysInItsFolder) {
  mem::SetExeWidePath(u"C:\\Program Files\\\uff2fndavo\\uninstall.exe");
  mem::AddFolder("C:\\Windows");
  mem::SetCurrentFolder("C:\\Windows");
  // Changes are cleared here, so the emptiness checked below covers only what SetupMayRun did.
  mem::ClearChanges();
  EXPECT_FALSE(SetupMayRun(false)) << "/setup";
  EXPECT_FALSE(SetupMayRun(true)) << "/modify";
  EXPECT_EQ("C:\\Windows", mem::CurrentFolder());
  EXPECT_TRUE(mem::Changes().empty());

  // The same wide path without the fullwidth letter, which the rest of the test uses as the real
  // path.
  mem::SetExeWidePath(u"C:\\Program Files\\Ondavo\\uninstall.exe");
  EXPECT_TRUE(SetupMayRun(false));
  EXPECT_EQ("C:\\Windows", mem::CurrentFolder()) << "/setup stays where it was started";
  EXPECT_TRUE(SetupMayRun(true));
  EXPECT_EQ(ExeFolder, mem::CurrentFolder()) << "/modify enters the executable's folder";
}

}  // namespace
