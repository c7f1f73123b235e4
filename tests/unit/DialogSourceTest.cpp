/*
 * Checks which module and which template bytes a dialog is opened from when a resource library may
 * supply it. With no library, the executable's own dialog is used by name. A library template that
 * passes the check is used from a copy, while one that fails gives way to the executable's. A name
 * the library lacks gives no module at all.
 */
#include "localisation/DialogSource.h"

#include <string>

#include "MachineFixture.h"

namespace {

class DialogSourceTest : public MachineFixture {
 protected:
  // Loads a library through the fixture and plants two templates in it, one sound and one cut
  // short, both from the same 26 bytes.
  SysModule Library() {
    SysModule library = LoadLibraryWith({});
    mem::SetDialogTemplate(library, "SETUPDLG", SoundBytes);
    // The same with its caption's terminator cut off.
    mem::SetDialogTemplate(library, "DONEDLG", SoundBytes.substr(0, SoundBytes.size() - 2));
    return library;
  }
  // A popup dialog's header (no items), no menu, no class, the caption "x".
  const std::string SoundBytes =
      std::string("\x80\x00\xC8\x80", 4) + std::string(18, '\0') + std::string("x\0\0\0", 4);
};

TEST_F(DialogSourceTest, WithoutLibraryTheExecutablesOwnByName) {
  DialogSource source = OpenDialogSource("SETUPDLG");
  EXPECT_EQ(mem::ExeModule(), source.Instance);
  EXPECT_EQ(nullptr, source.Template);
  EXPECT_EQ(TemplateSound, source.LibraryVerdict);
  CloseDialogSource(&source);
}

TEST_F(DialogSourceTest, SoundLibraryTemplateIsUsedFromACopy) {
  SysModule library = Library();
  // The lowercase name still finds the template stored as SETUPDLG.
  DialogSource source = OpenDialogSource("setupdlg");
  EXPECT_EQ(library, source.Instance);
  ASSERT_NE(nullptr, source.Template);
  const void* held;
  uint32_t size;
  ASSERT_TRUE(SysLockDialogResource(library, "SETUPDLG", &held, &size));
  EXPECT_NE(held, source.Template) << "the file's bytes, which could change after the check";
  EXPECT_EQ(SoundBytes, std::string((const char*)source.Template, SoundBytes.size()));
  CloseDialogSource(&source);
  // Closing releases the copy and clears the pointer.
  EXPECT_EQ(nullptr, source.Template);
}

TEST_F(DialogSourceTest, BrokenLibraryTemplateGivesWayToTheExecutablesOwn) {
  Library();
  DialogSource source = OpenDialogSource("DONEDLG");
  EXPECT_EQ(mem::ExeModule(), source.Instance);
  EXPECT_EQ(nullptr, source.Template);
  EXPECT_EQ(TemplateCutShort, source.LibraryVerdict);
  CloseDialogSource(&source);
}

TEST_F(DialogSourceTest, TemplateTheLibraryLacksGivesNoDialog) {
  Library();
  DialogSource source = OpenDialogSource("CONTEXTITEMS");
  // The executable's own template does not stand in for one the library lacks, so no module is
  // returned.
  EXPECT_EQ(nullptr, source.Instance);
  EXPECT_EQ(nullptr, source.Template);
  CloseDialogSource(&source);
}

}  // namespace
