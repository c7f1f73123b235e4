/*
 * Runs the executable as whole processes on the in-memory machine. InstallFiles builds a fresh
 * machine holding the installed files and an installer list with one entry that points outside the
 * folder. RunSilentSetup and RunRemoval each begin with StartProcess, which resets the
 * process-wide globals and reloads the language library. Each then drives the dialogs or the
 * removal mode, ends the process and returns the changes it recorded. When a removal started its
 * batch script, RunRemovalScript then carries out the script's del, rd and "if not exist" lines.
 * ReadyToHandOver reads the script and the list to tell whether starting the script is all that
 * remains.
 */
#include "Processes.h"

#include <string.h>

#include "app/RunMode.h"
#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "platform/Helpers.h"
#include "platform/memory/MemoryMachine.h"
#include "setup/Associations.h"
#include "setup/DoneDialog.h"
#include "setup/SetupDialog.h"
#include "setup/SetupRun.h"
#include "uninstall/Uninstall.h"

namespace sweep {

const char* const Folder = "C:\\Program Files\\Ondavo";
const char* const ExePath = "C:\\Program Files\\Ondavo\\uninstall.exe";
const char* const ScriptPath = "C:\\Windows\\Temp\\Uninstall_Oda.Bat";

namespace {

// What the installer copies, and its list: a folder named before its file,
// the templates the set-up makes, and an entry that would leave the folder.
const char* const InstalledFiles[] = {"Ondavo.exe", "odaext.dll", "Ondavo.hlp", "license.txt",
                                      "docs\\readme.txt"};
const char* const ListEntries[] = {"Ondavo.exe", "odaext.dll", "Ondavo.hlp", "license.txt",
                                   "docs",       "docs\\readme.txt", "odanew.dat", "zipnew.dat"};
const char* const OutsideEntry = "..\\outside.txt";

// The state a process starts with: nothing loaded, nothing probed, and the
// folder its starter chose.
void StartProcess() {
  // Ending the previous process first closes whatever it left open, and clearing the changes makes
  // mem::Changes() report only this run's requests.
  mem::EndProcess();
  mem::ClearChanges();
  LanguageLibrary.Loaded = false;
  Language.Free();
  SilentSetup = 0;
  GroupFolderPath[0] = 0;
  EmptyOdaArchive[0] = EmptyZipArchive[0] = 0;
  ResetNtMajorVersionCache();
  mem::SetCurrentFolder(Folder);
  InitLeadByteTable(&LeadByteTable);
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  Language.Load("uninstall.lng");
}

// Returns the text between the first pair of quotes at or after from, with "%%" collapsed to "%"
// as the interpreter does, so "a%%b" gives a%b. Without a closing quote it returns "" and leaves
// *end unchanged.
std::string Quoted(const std::string& line, size_t from, size_t* end) {
  size_t open = line.find('"', from);
  size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  if (close == std::string::npos) return "";
  *end = close + 1;
  std::string path;
  for (size_t i = open + 1; i < close; ++i) {
    path += line[i];
    if (line[i] == '%' && i + 1 < close && line[i + 1] == '%') ++i;
  }
  return path;
}

bool Begins(const std::string& line, const char* word) {
  return line.compare(0, strlen(word), word) == 0;
}

// The script's lines as the command interpreter carries them out, in a
// process of its own: deletions, the folder's removal and the jump.
void RunRemovalScript() {
  std::string text = mem::FileContents(ScriptPath);
  std::vector<std::string> lines;
  size_t start = 0;
  // Using <= keeps a last empty line after a trailing CRLF, and an empty script still yields one
  // empty line.
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t end = 0;
    if (Begins(line, "del ")) {
      std::string path = Quoted(line, 0, &end);
      // del leaves folders alone and rd removes only folders, as the two commands do.
      if (!mem::IsFolder(path)) mem::Remove(path);
    } else if (Begins(line, "rd ")) {
      std::string path = Quoted(line, 0, &end);
      if (mem::IsFolder(path)) mem::Remove(path);
    } else if (Begins(line, "if not exist ")) {
      if (!mem::Exists(Quoted(line, 0, &end)))
        while (i + 1 < lines.size() && lines[i + 1] != ":done") ++i;
    }
  }
}

}  // namespace

bool ReadyToHandOver() {
  std::string script = mem::FileContents(ScriptPath);
  std::string last = std::string("del \"") + ScriptPath + "\"";
  // The script must be strictly longer than its self-deleting last line, so a script holding only
  // that line does not count.
  return !mem::Exists(std::string(Folder) + "\\Uninstall.lst") && script.size() > last.size() &&
         script.compare(script.size() - last.size(), last.size(), last) == 0;
}

std::vector<std::string> ListedItems() {
  std::vector<std::string> items;
  for (const char* entry : ListEntries) items.push_back(std::string(Folder) + "\\" + entry);
  return items;
}

void InstallFiles() {
  mem::Reset();
  // What every machine holds, as a fresh Wine prefix has it: the set-up
  // makes the rest of its handlers' and entries' ways.
  for (const char* key : {"*", "Folder", "Drive", "Directory", "exefile\\shell\\open\\command", "CLSID"}) {
    mem::PutKey(SYS_HKEY_CLASSES_ROOT, key);
    mem::PutKey(SYS_HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + key);
  }
  for (const char* key : {"Uninstall", "Shell Extensions\\Approved"})
    mem::PutKey(SYS_HKEY_LOCAL_MACHINE, std::string("Software\\Microsoft\\Windows\\CurrentVersion\\") + key);
  for (const char* name : InstalledFiles) mem::AddFile(std::string(Folder) + "\\" + name, "data");
  std::string list;
  for (const char* entry : ListEntries) list += std::string(entry) + "\r\n";
  list += std::string(OutsideEntry) + "\r\n";
  mem::AddFile(std::string(Folder) + "\\Uninstall.lst", list);
  mem::AddFile("C:\\Program Files\\outside.txt", "not ours");
}

std::vector<std::string> RunSilentSetup() {
  StartProcess();
  SilentSetup = 1;
  // When the set-up declines to run, the process still ends and its changes are still returned.
  if (!SetupMayRun(false)) {
    mem::EndProcess();
    return mem::Changes();
  }
  SysWindow setup = mem::NewWindow();
  SetupDialogInit(setup);
  SetupDialogCommand(setup, 1);
  intptr_t result = 0;
  // The done dialog runs only when the set-up dialog ended with result 1.
  if (mem::DialogEnded(setup, &result) && result == 1) {
    SysWindow done = mem::NewWindow();
    DoneDialogInit(done);
    DoneDialogCommand(done, 1);
    OpenGroupFolder();
  }
  mem::EndProcess();
  return mem::Changes();
}

std::vector<std::string> RunRemoval() {
  // Once the executable is gone, further removals ask for nothing, so repeating a finished removal
  // changes nothing.
  if (!mem::Exists(ExePath)) return {};
  // Only processes started after this count are searched for the script.
  size_t started = mem::StartedProcesses().size();
  StartProcess();
  mem::AnswerMessageBoxes({SysIdYes});
  try {
    RunRemovalMode(false, false);
  } catch (const mem::ProcessExit&) {
  }
  mem::AnswerMessageBoxes({});
  mem::EndProcess();
  bool handedOver = false;
  for (size_t i = started; i < mem::StartedProcesses().size(); ++i)
    handedOver = handedOver || mem::StartedProcesses()[i].find("Uninstall_Oda.Bat") != std::string::npos;
  // The changes are taken before the script runs, so the script's deletions are not among them.
  std::vector<std::string> changes = mem::Changes();
  if (handedOver) RunRemovalScript();
  return changes;
}

}  // namespace sweep
