/*
 * Tests text lookup through the language library. LoadText looks in ResourceInstance, which is the
 * loaded library or else the executable, and then in ExeInstance; when neither has the id, it
 * returns empty text. LanguageLibrary.Load builds the library's path beside the executable or in a
 * given folder and frees any earlier library first. When nothing loads, Load leaves
 * ResourceInstance on the executable. Free undoes a load and does nothing when no library is
 * loaded.
 */
#include "localisation/ExtResource.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

class LanguageLibraryTest : public MachineFixture {};

// LoadText hands out pointers into rotating buffers: the second to ninth calls get eight distinct
// buffers, and the ninth is the first call's, so the first result is overwritten.
TEST_F(LanguageLibraryTest, NinthTextReusesTheFirstBuffer) {
  const char* results[9];
  for (int i = 0; i < 9; ++i) results[i] = LoadText(5101 + i);
  EXPECT_EQ(results[0], results[8]);
  EXPECT_STREQ("Ondavo archive", results[0]);  // overwritten by the ninth (5109)
  const char* expected[] = {"Ondavo help", "Console ODA manual", "Uninstall Ondavo",
                            "Uninstall completed", "You should delete %s manually",
                            "Continue with uninstall Ondavo", "Cannot open list file %s",
                            "Ondavo archive"};
  for (int i = 1; i < 9; ++i) {
    EXPECT_STREQ(expected[i - 1], results[i]) << "call " << i + 1;
    for (int j = 1; j < i; ++j) EXPECT_NE(results[j], results[i]);
  }
}

// An id found nowhere yields an empty string, not a null pointer.
TEST_F(LanguageLibraryTest, UnknownIdYieldsEmptyText) {
  EXPECT_STREQ("", LoadText(4711));
}

// With a library loaded, ResourceInstance is the library while ExeInstance stays the executable.
// Each id is tried in the library first, then in the executable.
TEST_F(LanguageLibraryTest, LibraryStringsWithFallbackToTheExecutable) {
  SysModule library = LoadLibraryWith({{5104, "Ondavo entfernen"}, {4711, "nur hier"}});
  EXPECT_EQ(library, ResourceInstance);
  EXPECT_EQ(mem::ExeModule(), ExeInstance);
  EXPECT_STREQ("Ondavo entfernen", LoadText(5104));
  EXPECT_STREQ("Uninstall completed", LoadText(5105));  // the library lacks it
  EXPECT_STREQ("nur hier", LoadText(4711));
  EXPECT_STREQ("", LoadText(4712));
}

// Load puts odalng.dll in place of the name part of the given folder, or of the executable's path
// when the folder is null. The recorded LoadDataLibrary calls show each path tried.
TEST_F(LanguageLibraryTest, LoadLooksBesideTheExecutableOrInTheGivenFolder) {
  LanguageLibrary.Free();
  mem::AddLibrary("D:\\lang\\odalng.dll", {{5104, "from D"}});
  mem::ClearCalls();

  LanguageLibrary.Load(mem::ExeModule(), nullptr);  // beside the exe: none there
  EXPECT_FALSE(LanguageLibrary.Loaded);
  EXPECT_EQ(mem::ExeModule(), ResourceInstance);

  LanguageLibrary.Load(mem::ExeModule(), "D:\\lang\\");
  EXPECT_TRUE(LanguageLibrary.Loaded);
  EXPECT_STREQ("from D", LoadText(5104));

  // Without its closing backslash the folder's own name is the part replaced.
  LanguageLibrary.Load(mem::ExeModule(), "D:\\lang");
  EXPECT_FALSE(LanguageLibrary.Loaded);

  std::vector<std::string> loads = {
      "LoadDataLibrary C:\\Program Files\\Ondavo\\odalng.dll", "LoadDataLibrary D:\\lang\\odalng.dll",
      "LoadDataLibrary D:\\odalng.dll"};
  EXPECT_EQ(loads, mem::CallsOf("LoadDataLibrary"));
}

// Loading again frees the library before loading it anew, so it is never held twice. Free resets
// Loaded and ResourceInstance, and a second Free records no call.
TEST_F(LanguageLibraryTest, SecondLoadReleasesTheFirstLibrary) {
  SysModule library = LoadLibraryWith({{5104, "eins"}});
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  std::vector<std::string> expected = {"FreeLibrary C:\\Program Files\\Ondavo\\odalng.dll",
                                       "LoadDataLibrary C:\\Program Files\\Ondavo\\odalng.dll"};
  EXPECT_EQ(expected, mem::Calls());
  EXPECT_TRUE(mem::LibraryLoaded(library));  // loaded once, not twice

  LanguageLibrary.Free();
  EXPECT_FALSE(mem::LibraryLoaded(library));
  EXPECT_FALSE(LanguageLibrary.Loaded);
  EXPECT_EQ(mem::ExeModule(), ResourceInstance);

  mem::ClearCalls();
  LanguageLibrary.Free();  // nothing loaded: nothing to do
  EXPECT_TRUE(mem::Calls().empty());
}

// Rather than try a truncated path, Load gives up before any LoadDataLibrary call and the
// executable stays the source of strings.
TEST_F(LanguageLibraryTest, OverlongFolderLoadsNothing) {
  std::string folder = "D:\\" + std::string(1015, 'f') + "\\";  // 1019 bytes: no room for the name
  LanguageLibrary.Load(mem::ExeModule(), folder.c_str());
  EXPECT_FALSE(LanguageLibrary.Loaded);
  EXPECT_EQ(mem::ExeModule(), ResourceInstance);
  EXPECT_TRUE(mem::CallsOf("LoadDataLibrary").empty());
}

// What a failed call leaves in the buffer names no folder to look in.
TEST_F(LanguageLibraryTest, WithoutTheExecutablesPathNoLibraryIsLookedFor) {
  // The library does exist beside the executable, so only the failed GetModuleFileName keeps Load
  // from trying it.
  mem::AddLibrary(std::string(ExeFolder) + "\\odalng.dll", {{5101, "Ondavo-Archivierer"}});
  mem::Fail("GetModuleFileName");
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  EXPECT_FALSE(LanguageLibrary.Loaded);
  EXPECT_EQ(mem::ExeModule(), ResourceInstance);
  EXPECT_TRUE(mem::CallsOf("LoadDataLibrary").empty());
}

}  // namespace
