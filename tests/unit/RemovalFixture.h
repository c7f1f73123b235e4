// The removal run on the in-memory machine: its folder, its script, and
// runs with chosen answers.
#pragma once

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "app/RunMode.h"
#include "platform/Registry.h"
#include "setup/SetupDialog.h"
#include "setup/UninstallEntry.h"

namespace {

const std::string Folder = "C:\\Program Files\\Ondavo";
const std::string Script = "C:\\Windows\\Temp\\Uninstall_Oda.Bat";
const std::string Cmd = "C:\\Windows\\system32\\cmd.exe";

class RemovalTest : public MachineFixture {
 protected:
  // The removal run without a switch, with these answers: the exit code when
  // the process ended, -1 when the run returned.
  static int Remove(const std::vector<int>& answers = {SysIdYes}) {
    mem::AnswerMessageBoxes(answers);
    try {
      EXPECT_EQ(0u, RunRemovalMode(false, false));
    } catch (const mem::ProcessExit& exit) {
      return (int)exit.Code;
    }
    return -1;
  }

  static std::string In(const std::string& name) { return Folder + "\\" + name; }

  static void List(const std::string& bytes) { mem::AddFile(In("Uninstall.lst"), bytes); }

  // How many calls tried to delete the item, by its path or through the
  // folder it lies in: one a pass, and in the pass that first meets a
  // folder, or a file whose deletion a clear may let through, a deletion as
  // a file before the one that counts.
  static int Tries(const std::string& path) {
    int tries = 0;
    for (const char* call : {"DeleteFile ", "DeleteFileAt ", "RemoveDirectory ", "RemoveDirectoryAt "})
      tries += (int)mem::CallsOf(call + path).size();
    return tries;
  }

  // How many calls cleared the item's attributes, by its path or its handle.
  static int Clears(const std::string& path) {
    return (int)(mem::CallsOf("SetFileAttributes " + path + "|0x0").size() +
                 mem::CallsOf("SetFileAttributesByHandle " + path + "|0x0").size());
  }

  // Everything a removal could change: the registry and every file.
  static std::string Snapshot() {
    std::string s = mem::DumpKey(HKCR, "") + mem::DumpKey(HKCU, "") + mem::DumpKey(HKLM, "");
    for (const std::string& path : mem::ListTree("C:\\")) s += path + "\n";
    return s;
  }

  // The installed product after a confirmed set-up with every link, from a
  // machine where ".zip" belonged to another program.
  static void InstallProduct() {
    mem::PutString(HKCR, ".zip", "", "OtherZip");
    mem::PutString(HKCR, ".zip", "Content Type", "application/x-zip-compressed");
    mem::PutString(HKCR, "OtherZip", "", "Other program's archive");
    mem::AddFile(In("Ondavo.exe"), "MZ");
    mem::AddFile(In("odaext.dll"), "MZ");
    SetupOptions options;
    LoadSetupOptions(&options);
    options.Desktop = options.StartMenu = 1;
    SaveSetupOptions(&options);
    char group[1024];
    ApplySetup(&options, group);
    WriteUninstallEntry();
    mem::ClearCalls();
  }

  // Position of the first call that is exactly this; -1 if none.
  static int Exactly(const std::string& call) {
    const auto& calls = mem::Calls();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == call) return (int)i;
    return -1;
  }

  // The interpreter's command line on the NT family for this script.
  static std::string NtCommand(const std::string& script) {
    return "\"" + Cmd + "\" /d /v:off /c \"\"" + script + "\"\"";
  }

  static std::string NtScript(const std::string& exe, const std::string& folder,
                              const std::string& script) {
    std::string tries = "del \"" + exe + "\"\r\nrd \"" + folder + "\"\r\nif not exist \"" + exe +
                        "\" goto done\r\n";
    return "\"" + exe + "\" /wait\r\n" + tries + tries + tries + tries + tries +
           ":done\r\nif exist \"" + exe + "\" \"" + exe + "\" /warning\r\ndel \"" + script + "\"";
  }

  // A run with its answers: "ended N" when the process ended with N,
  // "returned N" when the run returned the exit code N.
  static std::string Run(bool withExitCode, bool quiet, const std::vector<int>& answers) {
    mem::AnswerMessageBoxes(answers);
    try {
      return "returned " + std::to_string(RunRemovalMode(withExitCode, quiet));
    } catch (const mem::ProcessExit& exit) {
      return "ended " + std::to_string(exit.Code);
    }
  }
};

}  // namespace
