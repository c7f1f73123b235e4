// An in-memory machine behind the system operations, for host tests: a
// registry with Windows semantics, a file system, modules with string tables,
// and a record of the shell, process and user-interface calls, with chosen
// calls made to fail.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"

namespace mem {

// Thrown by SysExitProcess, so that a test sees where the process would end.
struct ProcessExit {
  uint32_t Code;
};

// A fresh machine: NT 5.0, single-byte code page, empty registry, a C: drive
// with the executable at C:\Program Files\Ondavo\uninstall.exe (current
// folder: its folder), a temporary folder, COMSPEC and the special folders.
void Reset();

// ---- Platform ----
void SetVersion(uint32_t platformId, uint32_t major, uint32_t minor);
void SetNt(uint32_t major, uint32_t minor = 0);
void Set9x(uint32_t minor = 10);
void SetCodePage(uint32_t maxCharSize, const std::vector<uint8_t>& leadBytes);

// ---- Registry ----
struct Value {
  uint32_t Type;
  std::string Data;  // the stored bytes
};
bool KeyExists(SysKey root, const std::string& path);
bool GetValue(SysKey root, const std::string& path, const std::string& name, Value* value);
std::string GetString(SysKey root, const std::string& path, const std::string& name);  // "<none>" when absent
void PutKey(SysKey root, const std::string& path);
void PutString(SysKey root, const std::string& path, const std::string& name,
               const std::string& text);
void PutValue(SysKey root, const std::string& path, const std::string& name, uint32_t type,
              const std::string& data);
// A registry link at path, as REG_OPTION_CREATE_LINK makes one: every walk
// through it, and an open or a RegDeleteKeyA of it, leads to the target; an
// open as a link reaches the link itself, which holds nothing. DumpKey shows
// it as "[path] -> ROOT\\target".
void PutLink(SysKey root, const std::string& path, SysKey targetRoot,
             const std::string& targetPath);
// Stable text form of a subtree: one line per key ("[path]") and per value
// ("name=type:data"), keys and values sorted without regard to case.
std::string DumpKey(SysKey root, const std::string& path);
int OpenKeyCount();  // keys opened and not yet closed

// ---- Files ----
void AddFile(const std::string& path, const std::string& contents, uint32_t attributes = 0x20);
void AddFolder(const std::string& path);  // parents included
bool Exists(const std::string& path);
// Takes a file or an empty folder away, as another process would: no call
// of this process is counted or recorded. False when it cannot.
bool Remove(const std::string& path);
bool IsFolder(const std::string& path);
std::string FileContents(const std::string& path);
std::vector<std::string> ListTree(const std::string& folder);  // full paths, sorted
void SetInUse(const std::string& path, bool inUse);  // deletion refused while set
// The size a listing reports for a file, instead of its contents' length.
void SetFileSize(const std::string& path, uint64_t size);
// A junction: a folder that is a reparse point, listed as the target's contents.
// Paths through it lead to the target.
void AddJunction(const std::string& path, const std::string& target);
// A symbolic link to a file: a reparse point of its own that deletion removes,
// while setting attributes or writing through its name reaches the target.
void AddFileLink(const std::string& path, const std::string& target);
// A second name of an existing file: both show its contents and attributes,
// and a handle on either counts both names.
void AddHardLink(const std::string& path, const std::string& existing);
// Renames an item, with everything below it, as another process would. It
// cannot while a handle holds the item without delete sharing, or anything
// below a folder is open, unless ignoringSharing (as a process outside the
// system's sharing rules, say a Unix one under Wine). Handles stay on what
// moved. False when it cannot.
bool Rename(const std::string& from, const std::string& to, bool ignoringSharing = false);
// Another process acting once, at a chosen moment: before the first counted
// call after the nth call of the operation (its name without the Sys
// prefix), or after path is gone. The action uses these mem:: functions,
// which count and record nothing, and never the system operations.
void AfterCall(const std::string& operation, int nth, std::function<void()> action);
void WhenGone(const std::string& path, std::function<void()> action);
// Something re-creates the file as soon as it is deleted, this many times
// (each deletion still succeeds).
void SetRespawning(const std::string& path, int times);
// What GetShortPathNameA gives for this exact path; without one, the path itself.
void SetShortName(const std::string& path, const std::string& shortPath);
// The bytes that change from the ANSI to the OEM code page and back; all
// others stay (the default: no byte changes).
void SetOemCodePage(const std::map<uint8_t, uint8_t>& toOem,
                    const std::map<uint8_t, uint8_t>& toAnsi);
void SetSystemFolder(const std::string& path);  // default C:\Windows\system32
// A version resource of a file: the translation array (language in the low
// word, code page in the high word) and the values by sub-block, such as
// "\\StringFileInfo\\040904b0\\ProductVersion" (without regard to case).
struct VersionInfo {
  std::vector<uint32_t> Translations;
  std::map<std::string, std::string> Values;
};
void SetVersionInfo(const std::string& path, const VersionInfo& info);
void SetCurrentFolder(const std::string& path);
std::string CurrentFolder();
void SetEnvironment(const std::string& name, const char* value);  // null removes
void SetTempFolder(const std::string& path);  // with its trailing backslash
void SetSpecialFolder(int csidl, const char* path);  // null makes the lookup fail
std::string SpecialFolder(int csidl);
int OpenFileCount();  // handles and streams not yet closed

// ---- Modules ----
SysModule ExeModule();
void SetExePath(const std::string& path);  // also creates the file
// A loadable library at path (the file is created) with these strings and
// dialog resource names.
SysModule AddLibrary(const std::string& path, const std::map<unsigned, std::string>& strings,
                     const std::vector<std::string>& dialogs = {});
bool LibraryLoaded(SysModule module);
// The bytes of the module's dialog template of that name (the name is added
// to its dialogs); a dialog without them has an empty template.
void SetDialogTemplate(SysModule module, const std::string& name, const std::string& bytes);

// ---- Elevation and the user's shell ----
// Whether the run has administrators' rights (default: not).
void SetElevated(bool elevated);
// The shell on the desktop (default: the user's own, unelevated).
enum ShellState { NoShell, ElevatedShell, UnelevatedShell };
void SetShell(ShellState shell);
void SetWindowsFolder(const std::string& path);  // default C:\Windows
// The executable's path as GetModuleFileNameW gives it. Without one (and after
// SetExePath), each byte of the ANSI path stands for the unit of that value.
void SetExeWidePath(const std::u16string& path);
// The profile folder the machine records for the run's user (default
// C:\Users\user, where the special folders lie); null: none is found.
void SetUserProfile(const char* path);

// ---- Calls, answers, failures ----
// Every shell, process, file-deletion and user-interface call, in order, as
// "Operation arg|arg|...".
const std::vector<std::string>& Calls();
std::vector<std::string> CallsOf(const std::string& operation);
void ClearCalls();
// The paths of every GetFileAttributesA since the last ClearCalls (kept apart:
// reads are many and change nothing).
const std::vector<std::string>& AttributeReads();
// Also records registry opens, writes and deletions ("RegOpenKey HKCU\path",
// "RegSetValue HKCU\path|name", "RegDeleteKey HKCR\path",
// "RegDeleteValue HKCR\path|name"). Off after Reset.
void RecordRegistry(bool on);
// Answers for the next message boxes, in order; without one a box answers IDOK
// (for MB_OK) or IDNO (for MB_YESNO).
void AnswerMessageBoxes(const std::vector<int>& answers);
// Makes every call of the operation (its name without the Sys prefix) whose
// first argument contains the text fail; an empty text matches every call.
void Fail(const std::string& operation, const std::string& argument = "");
// As Fail, from the nth matching call on (1 for the first); earlier ones succeed.
void FailFrom(int nth, const std::string& operation, const std::string& argument = "");
// As Fail, for the nth matching call alone.
void FailOnce(int nth, const std::string& operation, const std::string& argument = "");

// ---- Faults, changes and processes ----
// Every operation that can fail or change the machine counts as one platform
// call. Not counted: the dialog controls (they touch only the run's own
// windows); closing or freeing handles, keys, streams, listings and version
// blocks; waits, Sleep and ExitProcess; and the probes whose outcome depends
// on the arguments alone, never on the machine (the version and code page,
// the lead-byte test, the string comparison, the code-page conversions), and
// the elevation probe, a property of the process as the version is.
int PlatformCallCount();  // since Reset
// The kth counted call from now on fails (1 for the next one).
void FailPlatformCall(int k);
// Every counted call from the kth from now on fails, as in a process killed
// there.
void StopAtPlatformCall(int k);
void ClearFaults();
// The operations counted since tracing was turned on, by name.
void TracePlatformCalls(bool on);
const std::vector<std::string>& PlatformCallTrace();
// Every change asked of the registry or the file system, failed or not, with
// full paths: "RegCreateKey HKCU\path", "RegSetValue HKCR\path|name",
// "RegDeleteKey", "RegDeleteValue", "CreateFile C:\path" (creating ones),
// "StreamOpen C:\path" (for writing), "SetFileAttributes", "DeleteFile",
// "CreateDirectory", "RemoveDirectory", "ShFileDelete", "CreateShellLink".
const std::vector<std::string>& Changes();
void ClearChanges();
// The command lines of the processes started, in order.
const std::vector<std::string>& StartedProcesses();
// What the system does when a process ends, however: its keys, handles and
// streams are closed and the libraries it loaded are let go.
void EndProcess();
// The whole machine, to come back to later (without open keys, handles and
// streams: take it between processes).
struct Image;
std::shared_ptr<const Image> SaveImage();
void LoadImage(const std::shared_ptr<const Image>& image);

// ---- Dialog controls ----
SysWindow NewWindow();
struct Control {
  unsigned Checked = 0;
  bool Enabled = true;
  std::string Text;
  bool Missing = false;  // the dialog's template has no such control
};
Control& DialogControl(SysWindow window, int id);
bool DialogEnded(SysWindow window, intptr_t* result);

}  // namespace mem
