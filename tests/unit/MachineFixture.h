// A fresh in-memory machine for every test: NT 5.0, single-byte code page,
// empty registry, no language library, the set-up globals cleared.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "platform/Helpers.h"
#include "platform/memory/MemoryMachine.h"
#include "setup/SetupOptions.h"
#include "setup/SetupRun.h"

namespace {

// Rows of the archive-type table that the tests name.
enum { OdaRow = 0, ZipRow = 1, IsoRow = 11 };

const char* const ExeFolder = "C:\\Program Files\\Ondavo";
const char* const ExePath = "C:\\Program Files\\Ondavo\\uninstall.exe";

class MachineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageLibrary.Free();
    mem::Reset();
    // Strings come from the executable's table unless a test loads a library.
    LanguageLibrary.Load(mem::ExeModule(), nullptr);
    ASSERT_FALSE(LanguageLibrary.Loaded);
    ASSERT_FALSE(Language.IsLoaded()) << "an earlier test left a language file loaded";
    SilentSetup = 0;
    GroupFolderPath[0] = 0;
    mem::ClearCalls();
  }
  void TearDown() override {
    EXPECT_EQ(0, mem::OpenKeyCount()) << "a registry key was left open";
    EXPECT_EQ(0, mem::OpenFileCount()) << "a file or stream was left open";
    LanguageLibrary.Free();
  }

  // Loads a language library odalng.dll beside the executable.
  SysModule LoadLibraryWith(const std::map<unsigned, std::string>& strings) {
    SysModule library = mem::AddLibrary(std::string(ExeFolder) + "\\odalng.dll", strings);
    LanguageLibrary.Load(mem::ExeModule(), nullptr);
    EXPECT_TRUE(LanguageLibrary.Loaded);
    mem::ClearCalls();
    return library;
  }

  static SetupOptions NoOptions() {
    SetupOptions options;
    memset(&options, 0, sizeof(options));
    return options;
  }

  // The platform family and version, with the probe forgotten.
  static void SetVersion(uint32_t platformId, uint32_t major, uint32_t minor) {
    mem::SetVersion(platformId, major, minor);
    ResetNtMajorVersionCache();
  }

  static std::string Str(SysKey root, const std::string& path, const std::string& name) {
    return mem::GetString(root, path, name);
  }
  static uint32_t Dword(SysKey root, const std::string& path, const std::string& name) {
    mem::Value value;
    if (!mem::GetValue(root, path, name, &value) || value.Type != SysRegDword ||
        value.Data.size() != 4)
      return 0xDEADBEEFu;
    uint32_t n;
    memcpy(&n, value.Data.data(), 4);
    return n;
  }
  static bool HasValue(SysKey root, const std::string& path, const std::string& name) {
    return mem::GetValue(root, path, name, nullptr);
  }

  // Position of the first recorded call that begins with prefix; -1 if none.
  static int CallIndex(const std::string& prefix) {
    const auto& calls = mem::Calls();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].compare(0, prefix.size(), prefix) == 0) return (int)i;
    return -1;
  }
};

SysKey const HKCR = SYS_HKEY_CLASSES_ROOT;
SysKey const HKCU = SYS_HKEY_CURRENT_USER;
SysKey const HKLM = SYS_HKEY_LOCAL_MACHINE;

}  // namespace
