/*
 * Simulates the platform layer in memory for tests. M() makes one Machine on first use and
 * mem::Reset refills it. The Machine holds a registry of shared nodes, a file system keyed by
 * lower-case full path, open handles, modules, dialog windows and the logs that tests read back.
 * The Sys functions act on that state; most are counted by Faulted and checked by ShouldFail, so a
 * test can make a chosen call fail, and many record themselves in Calls or Changes. The mem
 * functions set up the machine, inspect it, and save or restore whole images of it. Paths pass
 * through Normalize and Resolve before any lookup.
 */
#include "platform/memory/MemoryMachine.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "platform/Helpers.h"
#include "resources/StringTable.h"

// A version resource as read: a copy of the file's, the translations packed.
struct SysVersionInfoTag {
  // This is a copy of the file's version data taken when the block was read, so later changes to
  // the file leave an open block as it was.
  mem::VersionInfo Info;
  // Holds Info's translations, each packed as four bytes with the low byte first, ready to hand
  // out as the translation sub-block.
  std::string Translations;
};

namespace {

// Folds ASCII letters only; every other byte, including those above 0x7F, stays as it is.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

// This is a substring test that ignores case; an empty needle matches any haystack.
bool ContainsNoCase(const std::string& haystack, const std::string& needle) {
  return Lower(haystack).find(Lower(needle)) != std::string::npos;
}

std::string Hex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof(b), "0x%x", v);
  return b;
}

// ---- Registry ----
struct RegNode {
  std::string Name;
  // Set on a key and its whole subtree when the key is deleted, so handles still open on them stop
  // working through NodeOf.
  bool Deleted = false;
  int LinkRoot = -1;  // a registry link: the root and path it leads to
  std::string LinkPath;
  std::map<std::string, std::shared_ptr<RegNode>> Kids;  // by lower-case name
  std::map<std::string, std::pair<std::string, mem::Value>> Values;  // lower -> (name, value)
};

struct OpenKey {
  std::shared_ptr<RegNode> Node;
  std::string Path;  // for failure matching: "HKCR\path"
};

// ---- Files ----
struct FsNode {
  std::string Path;  // as created
  bool Folder = false;
  uint32_t Attributes = 0;  // without the folder bit
  std::string Data;
  // An in-use file cannot be deleted, removed, overwritten or emptied; SyncNames spreads the flag
  // to every hard-linked name.
  bool InUse = false;
  int64_t Size = -1;  // as listed; -1: the length of Data
  std::string LinkTarget;  // a junction's or a file link's target
  std::shared_ptr<mem::VersionInfo> Version;
  uint64_t Id = 0;          // the object, whatever its names: its file index
  bool HardLinked = false;  // other names share the object
};

struct FileHandle {
  // The lower-case key the handle was opened under; HandleNode refreshes it once the object has
  // moved.
  std::string Key;
  int64_t Position = 0;
  // Marks the nul device: writes are swallowed and reads return nothing.
  bool Device = false;
  uint64_t Id = 0;  // the object it stays on, wherever it goes
  uint32_t Access = 0, Share = 0;
};

// Another process, acting once at a chosen moment: before the first counted
// call after the nth of an operation, or after a path is gone.
struct OtherProcess {
  std::string Operation;
  // Counts the calls of Operation still to come before the action is due; it is 0 for an action
  // waiting on Gone.
  int Left = 0;
  std::string Gone;
  // Faulted sets this when Left reaches zero; RunOtherProcesses then runs the action at the start
  // of the next counted call.
  bool Due = false;
  // Emptied once it has run, so each action runs at most once.
  std::function<void()> Action;
};

struct Stream {
  std::string Key;
  size_t Position = 0;
};

struct Listing {
  // The entries are taken when the search starts, so later changes to the folder do not show in a
  // running listing.
  std::vector<SysFindData> Entries;
  size_t Next = 0;
};

struct Module {
  std::string Path;
  std::map<unsigned, std::string> Strings;
  std::set<std::string> Dialogs;  // lower-case names
  std::map<std::string, std::string> Templates;  // lower-case name -> its bytes, where given
  // Counts SysLoadDataLibrary calls not yet freed; strings and dialog templates come only from a
  // module with a load.
  int Loads = 0;
};

struct Machine {
  SysVersion Version{};
  // A value of 1 makes the ANSI code page single-byte; SetCodePage sets it together with the lead
  // bytes.
  uint32_t MaxCharSize = 1;
  std::set<uint8_t> LeadBytes;

  // Indexed as RootIndex gives: classes root, current user, local machine.
  std::shared_ptr<RegNode> Roots[3];
  std::map<SysKey, OpenKey> Keys;
  // Open keys get handles upward from here in steps of 4, so no handle is reused before Reset.
  uintptr_t NextKey = 0x10000;

  // Keys are lower-case full paths, so map order puts a folder's contents right after it;
  // HasChildren, FindFirstFile and Rename rely on that through lower_bound.
  std::map<std::string, FsNode> Files;  // by lower-case full path
  // NewId never returns 0, so an id of 0 in a handle never names a file object.
  uint64_t NextId = 1;
  std::vector<OtherProcess> Others;
  std::map<SysFile, FileHandle> Handles;
  std::map<SysStream, Stream> Streams;
  std::map<SysFind, Listing> Listings;
  std::set<SysVersionInfo> VersionBlocks;
  // File, stream and find handles share this counter, which steps by 4.
  uintptr_t NextHandle = 0x100;
  std::string Current;
  std::string Temp;
  std::string System = "C:\\Windows\\system32";
  std::map<std::string, std::string> ShortNames;  // lower-case long path -> short path
  std::map<uint8_t, uint8_t> ToOem, ToAnsi;         // bytes that change between code pages
  std::map<std::string, int> Respawning;           // lower-case path -> deletions it survives
  std::map<std::string, std::pair<std::string, std::string>> Environment;
  std::map<int, std::string> Special;
  bool Elevated = false;
  mem::ShellState Shell = mem::UnelevatedShell;
  std::string WindowsFolder = "C:\\Windows";
  std::u16string ExeWide;  // empty: the ANSI path's bytes
  std::string Profile = "C:\\Users\\user";  // the user's profile folder; empty: none found

  std::map<SysModule, Module> Modules;
  uintptr_t NextModule = 0x2000;

  // Holds one line per recorded call, in the form "Operation arg|arg|...", in the order the calls
  // were made.
  std::vector<std::string> Calls;
  std::vector<std::string> AttributeReads;
  // Answers for MessageBox, taken from the front; when the list is empty, each box gets its
  // default answer.
  std::vector<int> Answers;
  // These last for the whole run: every matching call fails.
  std::vector<std::pair<std::string, std::string>> Failures;
  struct LaterFailure {
    std::string Operation, Argument;
    int Spared;  // matching calls still to succeed; -1 once a single failure is spent
    // With Once, a single matching call fails; without it, that call and every matching call after
    // it fail.
    bool Once;
  };
  std::vector<LaterFailure> LaterFailures;
  // While this is off, registry opens, sets and deletes are not added to Calls; Changes still logs
  // the creations, sets and deletes.
  bool RecordRegistry = false;
  int CallCount = 0;
  int FailAt = 0;  // the count of the call that fails, 0 for none
  int StopAt = 0;  // the count from which every call fails, 0 for none
  // Lists every attempted change as "Operation target", whether the change was made or the call
  // failed.
  std::vector<std::string> Changes;
  // The command lines of the processes that CreateProcess started.
  std::vector<std::string> Started;
  bool Tracing = false;
  std::vector<std::string> Trace;

  // The controls of each dialog by id; any of the dialog-control calls makes a control on first
  // access.
  std::map<SysWindow, std::map<int, mem::Control>> Windows;
  // The results given to SysEndDialog, by window.
  std::map<SysWindow, intptr_t> Ended;
  uintptr_t NextWindow = 0x5000;
};

// The machine is made on first use and never destroyed. machine is set before mem::Reset runs,
// because Reset calls M() itself and would otherwise make new machines without end.
Machine& M() {
  static Machine* machine = nullptr;
  if (!machine) {
    machine = new Machine;
    mem::Reset();
  }
  return *machine;
}

void Record(const std::string& op, const std::vector<std::string>& args) {
  std::string line = op;
  // For example, Record("DeleteFile", {"a", "b"}) adds the line "DeleteFile a|b"; with no
  // arguments the line is the bare operation.
  for (size_t i = 0; i < args.size(); ++i) line += (i ? "|" : " ") + args[i];
  M().Calls.push_back(line);
}

void RunOtherProcesses();

// Counts one platform call; true when a fault was set for it. Another
// process acts, when its moment has come, before the call.
bool Faulted(const char* operation) {
  Machine& m = M();
  // With no other process set up, the call goes straight to counting.
  if (!m.Others.empty()) {
    // Due actions run before the countdowns move, so an action made due by the nth call runs at
    // the start of the call after it, not within the nth.
    RunOtherProcesses();
    for (OtherProcess& other : m.Others)
      if (other.Left > 0 && other.Operation == operation && --other.Left == 0) other.Due = true;
  }
  // Every counted call advances CallCount, whether it fails or not. FailAt and StopAt are absolute
  // counts, so FailPlatformCall(1) fails the very next counted call.
  int n = ++m.CallCount;
  if (m.Tracing) m.Trace.push_back(operation);
  return n == m.FailAt || (m.StopAt != 0 && n >= m.StopAt);
}

// A failed call's output is not to be trusted, as a buffer cut short is not
// terminated: callers that use it anyway find the system's own folder named
// again and again, to the last byte and no terminator after it.
void Poison(char* buffer, uint32_t size) {
  // The text repeats until exactly size bytes are filled; size 25 gives the 19-character folder
  // name followed by its first six characters.
  static const char text[] = "C:\\Windows\\System32";
  for (uint32_t n = 0; n < size; ++n) buffer[n] = text[n % (sizeof(text) - 1)];
}

// Callers log here whether or not the call then fails.
void Change(const std::string& op, const std::string& what) { M().Changes.push_back(op + " " + what); }

bool ShouldFail(const char* op, const std::string& arg) {
  // With no failures set, no string is lowered at all.
  if (M().Failures.empty() && M().LaterFailures.empty()) return false;
  for (auto& f : M().Failures)
    if (f.first == op && (f.second.empty() || ContainsNoCase(arg, f.second))) return true;
  for (auto& f : M().LaterFailures)
    if (f.Spared >= 0 && f.Operation == op && (f.Argument.empty() || ContainsNoCase(arg, f.Argument))) {
      if (f.Spared == 0) {
        if (f.Once) f.Spared = -1;
        return true;
      }
      --f.Spared;
    }
  return false;
}

// ---- Paths ----
std::string Normalize(const std::string& input) {
  // Turns any path into the full form from which file keys are made. Forward slashes become
  // backslashes, relative forms are taken from Current, and '.', '..' and empty parts drop out. A
  // drive root keeps its backslash and nothing else ends in one. With Current "C:\Program
  // Files\Ondavo", "..\a" gives "C:\Program Files\a", "\x" gives "C:\x" and "C:y" gives
  // "C:\Program Files\Ondavo\y".
  std::string p = input;
  std::replace(p.begin(), p.end(), '/', '\\');
  std::string root;
  std::string rest;
  const std::string& cur = M().Current;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    // In UNC form the root runs through the share name, so "\\srv\share\dir" gives the root
    // "\\srv\share\" and the rest "dir".
    size_t share = p.find('\\', 2);
    share = share == std::string::npos ? p.size() : p.find('\\', share + 1);
    if (share == std::string::npos) share = p.size();
    root = p.substr(0, share) + "\\";
    rest = share < p.size() ? p.substr(share + 1) : "";
  } else if (p.size() >= 2 && p[1] == ':') {
    root = p.substr(0, 2) + "\\";
    // "C:x" is relative to Current only when Current is on the same drive; on any other drive it
    // is taken from that drive's root.
    if (p.size() >= 3 && p[2] == '\\')
      rest = p.substr(3);
    else if (Lower(cur.substr(0, 2)) == Lower(p.substr(0, 2)))
      rest = cur.substr(3) + "\\" + p.substr(2);
    else
      rest = p.substr(2);
  } else if (!p.empty() && p[0] == '\\') {
    // A path rooted without a drive takes the drive root from the first three characters of
    // Current.
    root = cur.substr(0, 3);
    rest = p.substr(1);
  } else {
    root = cur.substr(0, 3);
    rest = cur.substr(3) + "\\" + p;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part == "..") {
      // '..' never climbs above the root: with no parts left it is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = root;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return out;
}

std::string Parent(const std::string& full) {
  // For example, "C:\a" has the parent "C:", made "C:\", while "C:\" itself, ending in its
  // backslash, has none.
  size_t slash = full.find_last_of('\\');
  if (slash == std::string::npos || slash + 1 == full.size()) return "";  // a root
  std::string parent = full.substr(0, slash);
  if (parent.size() == 2 && parent[1] == ':') parent += "\\";
  return parent;
}

// A full path with every junction among its folders replaced by its target,
// as the system walks it; with followLast, a link at its end too.
std::string Resolve(std::string path, bool followLast) {
  // Each round scans the prefixes that end at a backslash, from the first folder after the root
  // on, plus the whole path when followLast is set. The first prefix that is a link is replaced by
  // its target, and the scan starts again. After 32 rounds the path is returned as it then stands.
  // With a junction "C:\j" to "D:\t", "C:\j\x" becomes "D:\t\x".
  for (int hops = 0; hops < 32; ++hops) {
    bool replaced = false;
    for (size_t end = 3; end <= path.size() && !replaced; ++end) {
      if (end < path.size() ? path[end] != '\\' : !followLast) continue;
      auto it = M().Files.find(Lower(path.substr(0, end)));
      if (it != M().Files.end() && !it->second.LinkTarget.empty()) {
        path = it->second.LinkTarget + path.substr(end);
        replaced = true;
      }
    }
    if (!replaced) break;
  }
  return path;
}

// Where a path leads: the item itself, or with followLast what a link at its
// end points at.
std::string Target(const std::string& path, bool followLast = false) {
  return Resolve(Normalize(path), followLast);
}

FsNode* FindNode(const std::string& path, bool followLast = false) {
  // The key is lowered after resolving, so case differences in the name or in link targets never
  // miss a node.
  auto it = M().Files.find(Lower(Target(path, followLast)));
  return it == M().Files.end() ? nullptr : &it->second;
}

bool IsDevice(const std::string& path) {
  std::string l = Lower(path);
  // Only the nul device, bare or in its "\\.\" form, counts as a device here.
  return l == "nul" || l == "\\\\.\\nul";
}

bool HasChildren(const std::string& full) {
  std::string prefix = Lower(full);
  // Lower-case keys sort a folder's descendants right after "folder\", so the first key at or
  // after that prefix tells whether any exist.
  if (prefix.back() != '\\') prefix += "\\";
  auto it = M().Files.lower_bound(prefix);
  return it != M().Files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// ---- Objects, their names and their handles ----
uint64_t NewId() { return M().NextId++; }

// The key of a name of the object; "" when it has none left.
std::string KeyOf(uint64_t id) {
  // This is a linear scan in key order; when several names are left, the first in that order is
  // returned.
  for (auto& f : M().Files)
    if (f.second.Id == id) return f.first;
  return "";
}

uint32_t LinkCount(const FsNode& node) {
  if (!node.HardLinked) return 1;
  uint32_t names = 0;
  // Every name carrying the object's id counts, this one included.
  for (auto& f : M().Files) names += f.second.Id == node.Id;
  return names;
}

// What one name of an object shows of a change, the others show too.
void SyncNames(const FsNode& changed) {
  if (!changed.HardLinked) return;
  for (auto& f : M().Files)
    if (f.second.Id == changed.Id && &f.second != &changed) {
      // Data, Attributes and InUse are shared; Size, Version and LinkTarget stay with each name.
      f.second.Data = changed.Data;
      f.second.Attributes = changed.Attributes;
      f.second.InUse = changed.InUse;
    }
}

// The object a handle stays on, under whatever name it has now; null once
// it has none.
FsNode* HandleNode(FileHandle& handle) {
  auto it = M().Files.find(handle.Key);
  // The usual case: the key still names this object. A handle without an id takes whatever is at
  // its key.
  if (it != M().Files.end() && (it->second.Id == handle.Id || handle.Id == 0)) return &it->second;
  // The object moved or lost this name, so it is found again by id and the new key is kept; the
  // key is empty when no name is left.
  handle.Key = KeyOf(handle.Id);
  it = M().Files.find(handle.Key);
  return it == M().Files.end() ? nullptr : &it->second;
}

// Only a handle with access to the data takes part in sharing; one that can
// read or write attributes alone restricts nobody.
bool SharesData(uint32_t access) {
  // Any of these access bits makes a handle count; a handle with none of them is ignored by
  // HeldAgainstDeletion.
  return (access & (SysGenericRead | SysGenericWrite | 0x30000000u | SysDelete | 0x27u)) != 0;
}

// Whether a handle of this process or another keeps the object from being
// deleted or renamed: one opened without delete sharing.
bool HeldAgainstDeletion(uint64_t id) {
  for (auto& h : M().Handles)
    if (h.second.Id == id && SharesData(h.second.Access) && !(h.second.Share & SysFileShareDelete))
      return true;
  return false;
}

// Whether anything below a folder is open: the folder cannot be renamed then.
bool OpenBelow(const std::string& full) {
  // The added backslash keeps "C:\a" from matching handles under "C:\ab".
  std::string prefix = Lower(full) + "\\";
  for (auto& h : M().Handles)
    if (!h.second.Device && HandleNode(h.second) && h.second.Key.compare(0, prefix.size(), prefix) == 0)
      return true;
  return false;
}

// Takes one name away; the object lives on under its others.
void EraseName(const std::string& key) {
  auto it = M().Files.find(key);
  if (it == M().Files.end()) return;
  uint64_t id = it->second.Id;
  bool linked = it->second.HardLinked;
  M().Files.erase(it);
  if (!linked) return;
  std::vector<FsNode*> rest;
  for (auto& f : M().Files)
    if (f.second.Id == id) rest.push_back(&f.second);
  // When one name is left, it is no longer hard-linked: LinkCount reports 1 for it and SyncNames
  // stops copying.
  if (rest.size() == 1) rest[0]->HardLinked = false;
}

void RunOtherProcesses() {
  // The loop goes by index and reads the size each time, because an action may add other
  // processes, which can move the vector's elements.
  for (size_t i = 0; i < M().Others.size(); ++i) {
    OtherProcess& other = M().Others[i];
    // An action runs when its countdown is due, or when the path it waits on is no longer found;
    // one with no action left has already run.
    if (!other.Action || !(other.Due || (!other.Gone.empty() && !FindNode(other.Gone)))) continue;
    std::function<void()> action;
    // The action is swapped out before it runs, so it stays empty and cannot run twice, even when
    // the action makes a counted call that comes back here.
    action.swap(other.Action);
    action();  // may add others: other is not to be used after this
  }
}

// ---- Registry helpers ----
int RootIndex(SysKey root) {
  // Only the three predefined roots map into Roots; any other handle gives -1.
  if (root == SYS_HKEY_CLASSES_ROOT) return 0;
  if (root == SYS_HKEY_CURRENT_USER) return 1;
  if (root == SYS_HKEY_LOCAL_MACHINE) return 2;
  return -1;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts from doubled or leading backslashes are dropped: "\a\\b\" splits into "a" and "b".
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The node a handle stands for, with its path ("HKCR\\path"); null for an
// unknown handle.
std::shared_ptr<RegNode> NodeOf(SysKey key, const std::string** path) {
  // The path strings live in statics or in the Keys map, so the pointer handed back stays valid
  // only while the key stays open; an unknown handle gets an empty path.
  static const std::string names[] = {"HKCR", "HKCU", "HKLM"}, unknown;
  int root = RootIndex(key);
  if (path) *path = root >= 0 ? &names[root] : &unknown;
  if (root >= 0) return M().Roots[root];
  auto it = M().Keys.find(key);
  // A key deleted since it was opened acts as an unknown handle.
  if (it == M().Keys.end() || it->second.Node->Deleted) return nullptr;
  if (path) *path = &it->second.Path;
  return it->second.Node;
}

// A link is followed wherever it stands on the path, and at its end unless
// openLink is set. A link that leads nowhere, or round in circles, ends the walk.
std::shared_ptr<RegNode> Walk(std::shared_ptr<RegNode> node, const std::string& path,
                              bool create, bool openLink = false, int hops = 0) {
  // Tens of thousands of runs walk keys: one buffer serves every name.
  static std::string part, lower;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      // part keeps the name as given, for a new key; lower is the map key, folded the way Lower
      // folds.
      part.assign(path, start, end - start);
      lower = part;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
      auto it = node->Kids.find(lower);
      if (it == node->Kids.end()) {
        if (!create) return nullptr;
        auto kid = std::make_shared<RegNode>();
        kid->Name = part;
        it = node->Kids.emplace(lower, kid).first;
      }
      node = it->second;
      // last is true when only backslashes remain, so a trailing backslash still lets openLink
      // stop at the link.
      bool last = path.find_first_not_of('\\', end) == std::string::npos;
      // The link's target is walked from its root with create off, so it must already exist; the
      // outer walk can still create keys below it. More than 16 links in a row end the walk with
      // null.
      if (node->LinkRoot >= 0 && !(last && openLink)) {
        if (hops >= 16) return nullptr;
        node = Walk(M().Roots[node->LinkRoot], node->LinkPath, false, false, hops + 1);
        if (!node) return nullptr;
      }
    }
    start = end + 1;
  }
  return node;
}

SysKey NewKey(std::shared_ptr<RegNode> node, const std::string& path) {
  // Handles step by 4, and none is reused before Reset.
  SysKey key = (SysKey)M().NextKey;
  M().NextKey += 4;
  M().Keys[key] = OpenKey{node, path};
  return key;
}

void MarkDeleted(RegNode* node) {
  // The whole subtree is marked, so a handle open on any key below also stops working.
  node->Deleted = true;
  for (auto& kid : node->Kids) MarkDeleted(kid.second.get());
}

void Dump(const RegNode& node, const std::string& path, std::string* out) {
  // Writes one block per key: "[path]", with " -> ROOT\target" added for a link, then "name=data"
  // for each value, "@" naming the unnamed one. String data loses its terminator and gets "sz:", a
  // four-byte DWORD becomes "dword:" and its decimal, and anything else becomes "hex(type):" with
  // comma-separated bytes, such as "n=hex(3):0a,ff".
  static const char* const roots[] = {"HKCR", "HKCU", "HKLM"};
  *out += "[" + path + "]" +
          (node.LinkRoot >= 0 ? std::string(" -> ") + roots[node.LinkRoot] + "\\" + node.LinkPath
                              : std::string()) +
          "\n";
  for (auto& v : node.Values) {
    const mem::Value& value = v.second.second;
    std::string data;
    if (value.Type == SysRegSz) {
      data = value.Data;
      if (!data.empty() && data.back() == 0) data.pop_back();
      data = "sz:" + data;
    } else if (value.Type == SysRegDword && value.Data.size() == 4) {
      uint32_t n;
      memcpy(&n, value.Data.data(), 4);
      data = "dword:" + std::to_string(n);
    } else {
      data = "hex(" + std::to_string(value.Type) + "):";
      char b[4];
      for (size_t i = 0; i < value.Data.size(); ++i) {
        snprintf(b, sizeof(b), "%s%02x", i ? "," : "", (uint8_t)value.Data[i]);
        data += b;
      }
    }
    *out += (v.second.first.empty() ? "@" : v.second.first) + "=" + data + "\n";
  }
  // Subkeys come in the order of their lower-case names, shown with the case they were created
  // with.
  for (auto& kid : node.Kids) Dump(*kid.second, path + "\\" + kid.second->Name, out);
}

// The program a command line names: the quoted text, or the first word.
std::string ProgramOf(const std::string& line) {
  // '"C:\a b\x.exe" /s' gives 'C:\a b\x.exe', and without a closing quote the rest of the line is
  // taken; "cmd /c dir" gives "cmd".
  if (!line.empty() && line[0] == '"') {
    size_t end = line.find('"', 1);
    return line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return line.substr(0, line.find(' '));
}

}  // namespace

namespace mem {

void Reset() {
  Machine& m = M();
  // The machine owns the version blocks as raw pointers, so they are deleted before the assignment
  // drops them.
  for (SysVersionInfo block : m.VersionBlocks) delete block;
  m = Machine();
  // A fresh machine is an NT 5.0 system with the install folder, a temp folder, a command
  // interpreter, the user's shell folders and the program's own module, with its strings and three
  // dialogs.
  m.Version = SysVersion{SysPlatformWin32Nt, 5, 0};
  for (auto& root : m.Roots) root = std::make_shared<RegNode>();
  m.Current = "C:\\";
  AddFolder("C:\\");
  AddFolder("C:\\Program Files\\Ondavo");
  AddFolder("C:\\Windows\\Temp");
  // The current folder becomes the install folder only after AddFolder has made that folder.
  m.Current = "C:\\Program Files\\Ondavo";
  m.Temp = "C:\\Windows\\Temp\\";
  SetEnvironment("COMSPEC", "C:\\Windows\\system32\\cmd.exe");
  AddFile("C:\\Windows\\system32\\cmd.exe", "MZ");
  const char* user = "C:\\Users\\user\\";
  SetSpecialFolder(SysCsidlDesktopDirectory, (std::string(user) + "Desktop").c_str());
  SetSpecialFolder(SysCsidlStartMenu, (std::string(user) + "Start Menu").c_str());
  SetSpecialFolder(SysCsidlPrograms, (std::string(user) + "Start Menu\\Programs").c_str());
  SetSpecialFolder(SysCsidlCommonPrograms, "C:\\ProgramData\\Start Menu\\Programs");
  Module exe;
  exe.Path = "C:\\Program Files\\Ondavo\\uninstall.exe";
  exe.Strings = {{5101, ODA_STR_5101}, {5102, ODA_STR_5102}, {5103, ODA_STR_5103},
                 {5104, ODA_STR_5104}, {5105, ODA_STR_5105}, {5106, ODA_STR_5106},
                 {5107, ODA_STR_5107}, {5108, ODA_STR_5108}, {5109, ODA_STR_5109},
                 {5110, ODA_STR_5110}, {5111, ODA_STR_5111}, {5112, ODA_STR_5112},
                 {5115, ODA_STR_5115}};
  exe.Dialogs = {"setupdlg", "contextitems", "donedlg"};
  // A load count of 1 makes the program count as loaded, so LoadString works on it without
  // SysLoadDataLibrary, which refuses the exe module anyway.
  exe.Loads = 1;
  m.Modules[ExeModule()] = exe;
  AddFile(exe.Path, "MZ");
  ResetNtMajorVersionCache();
  InitLeadByteTable(&LeadByteTable);
}

void SetVersion(uint32_t platformId, uint32_t major, uint32_t minor) {
  M().Version = SysVersion{platformId, major, minor};
}
void SetNt(uint32_t major, uint32_t minor) { SetVersion(SysPlatformWin32Nt, major, minor); }
void Set9x(uint32_t minor) { SetVersion(SysPlatformWin32Windows, 4, minor); }

// A maxCharSize above 1, with lead bytes, makes the code page double-byte for SysAnsiMaxCharSize
// and SysIsDbcsLeadByte.
void SetCodePage(uint32_t maxCharSize, const std::vector<uint8_t>& leadBytes) {
  M().MaxCharSize = maxCharSize;
  M().LeadBytes = std::set<uint8_t>(leadBytes.begin(), leadBytes.end());
}

bool KeyExists(SysKey root, const std::string& path) {
  int r = RootIndex(root);
  // These inspection helpers take only the three predefined roots and follow links on the path.
  return r >= 0 && Walk(M().Roots[r], path, false) != nullptr;
}

bool GetValue(SysKey root, const std::string& path, const std::string& name, Value* value) {
  int r = RootIndex(root);
  auto node = r >= 0 ? Walk(M().Roots[r], path, false) : nullptr;
  if (!node) return false;
  auto it = node->Values.find(Lower(name));
  if (it == node->Values.end()) return false;
  // value may be null when only presence is being tested.
  if (value) *value = it->second.second;
  return true;
}

std::string GetString(SysKey root, const std::string& path, const std::string& name) {
  Value v;
  if (!GetValue(root, path, name, &v)) return "<none>";
  std::string s = v.Data;
  if (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

// Every missing key on the path is created; an existing key is left as it is.
void PutKey(SysKey root, const std::string& path) { Walk(M().Roots[RootIndex(root)], path, true); }

void PutLink(SysKey root, const std::string& path, SysKey targetRoot,
             const std::string& targetPath) {
  // openLink stops at a link already at the path, so the link itself is replaced rather than its
  // target; the node loses its subkeys and values.
  auto node = Walk(M().Roots[RootIndex(root)], path, true, true);
  node->Kids.clear();
  node->Values.clear();
  node->LinkRoot = RootIndex(targetRoot);
  node->LinkPath = targetPath;
}

void PutValue(SysKey root, const std::string& path, const std::string& name, uint32_t type,
              const std::string& data) {
  auto node = Walk(M().Roots[RootIndex(root)], path, true);
  // Names match without case; a later put replaces both the value and the stored spelling of its
  // name.
  node->Values[Lower(name)] = {name, Value{type, data}};
}

void PutString(SysKey root, const std::string& path, const std::string& name,
               const std::string& text) {
  // The text is stored with its terminator, as REG_SZ data is; GetString takes it off again.
  PutValue(root, path, name, SysRegSz, text + std::string(1, '\0'));
}

std::string DumpKey(SysKey root, const std::string& path) {
  int r = RootIndex(root);
  auto node = r >= 0 ? Walk(M().Roots[r], path, false) : nullptr;
  std::string out;
  // An absent key gives an empty string.
  if (node) Dump(*node, path, &out);
  return out;
}

int OpenKeyCount() { return (int)M().Keys.size(); }

void AddFolder(const std::string& path) {
  std::string full = Normalize(path);
  std::string parent = Parent(full);
  // Missing parents are made first, up to the root, which has no parent.
  if (!parent.empty() && !FindNode(parent)) AddFolder(parent);
  FsNode& node = M().Files[Lower(full)];
  node.Path = full;
  node.Folder = true;
  // Adding an existing folder again keeps its id, so handles on it stay valid.
  if (!node.Id) node.Id = NewId();
}

void AddFile(const std::string& path, const std::string& contents, uint32_t attributes) {
  std::string full = Normalize(path);
  std::string parent = Parent(full);
  if (!parent.empty() && !FindNode(parent)) AddFolder(parent);
  FsNode& node = M().Files[Lower(full)];
  // The whole node is replaced and gets a new id, so handles open on the old object no longer find
  // it under this name.
  node = FsNode();
  node.Path = full;
  node.Data = contents;
  node.Attributes = attributes;
  node.Id = NewId();
}

bool Exists(const std::string& path) { return FindNode(path) != nullptr; }

bool Remove(const std::string& path) {
  FsNode* n = FindNode(path);
  std::string full = Normalize(path);
  // Refuses a missing item, one in use or read-only, a root, a folder with contents, or one held
  // open without delete sharing.
  if (!n || n->InUse || (n->Attributes & SysFileAttributeReadOnly) || Parent(full).empty() ||
      (n->Folder && HasChildren(full)) || HeldAgainstDeletion(n->Id))
    return false;
  EraseName(Lower(full));
  return true;
}
bool IsFolder(const std::string& path) {
  FsNode* n = FindNode(path);
  return n && n->Folder;
}
std::string FileContents(const std::string& path) {
  FsNode* n = FindNode(path);
  return n ? n->Data : std::string();
}

std::vector<std::string> ListTree(const std::string& folder) {
  std::string prefix = Lower(Normalize(folder));
  // The trailing backslash keeps "C:\a" from listing "C:\ab"; the folder itself is not listed, and
  // entries come in key order with their created spelling.
  if (prefix.back() != '\\') prefix += "\\";
  std::vector<std::string> out;
  for (auto& f : M().Files)
    if (f.first.compare(0, prefix.size(), prefix) == 0) out.push_back(f.second.Path);
  return out;
}

void SetInUse(const std::string& path, bool inUse) {
  if (FsNode* n = FindNode(path)) {
    n->InUse = inUse;
    SyncNames(*n);
  }
}

void SetCurrentFolder(const std::string& path) { M().Current = Normalize(path); }
std::string CurrentFolder() { return M().Current; }

void SetEnvironment(const std::string& name, const char* value) {
  // A null value removes the variable; names match without case but keep the spelling given.
  if (value)
    M().Environment[Lower(name)] = {name, value};
  else
    M().Environment.erase(Lower(name));
}

void SetTempFolder(const std::string& path) { M().Temp = path; }

void SetSpecialFolder(int csidl, const char* path) {
  if (path) {
    // The folder is created along with the setting.
    M().Special[csidl] = path;
    AddFolder(path);
  } else {
    M().Special.erase(csidl);
  }
}

std::string SpecialFolder(int csidl) {
  auto it = M().Special.find(csidl);
  return it == M().Special.end() ? "" : it->second;
}

int OpenFileCount() {
  // Registry keys are counted separately, by OpenKeyCount.
  return (int)(M().Handles.size() + M().Streams.size() + M().Listings.size() +
               M().VersionBlocks.size());
}

void SetFileSize(const std::string& path, uint64_t size) {
  // Only what listings report changes; the data, and what reads return, stay as they are.
  if (FsNode* n = FindNode(path)) n->Size = (int64_t)size;
}

void AddFileLink(const std::string& path, const std::string& target) {
  // The link is made as a file carrying the reparse-point attribute; Resolve follows it only where
  // a path ends in it and followLast is set.
  AddFile(path, "", SysFileAttributeReparsePoint | 0x20);
  FindNode(path)->LinkTarget = Normalize(target);
}

void SetRespawning(const std::string& path, int times) {
  // For example, times 2 lets two deletions succeed while the file stays; the third removes it.
  M().Respawning[Lower(Normalize(path))] = times;
}

void SetShortName(const std::string& path, const std::string& shortPath) {
  // The lookup uses the path exactly as given, lowered but not normalized, so SysGetShortPathName
  // must be called with the same spelling.
  M().ShortNames[Lower(path)] = shortPath;
}

void SetOemCodePage(const std::map<uint8_t, uint8_t>& toOem,
                    const std::map<uint8_t, uint8_t>& toAnsi) {
  M().ToOem = toOem;
  M().ToAnsi = toAnsi;
}

void SetSystemFolder(const std::string& path) { M().System = path; }

void AddJunction(const std::string& path, const std::string& target) {
  // The folder becomes one whose every appearance inside a longer path Resolve redirects to
  // target.
  AddFolder(path);
  FsNode* n = FindNode(path);
  n->Attributes = SysFileAttributeReparsePoint;
  n->LinkTarget = Normalize(target);
}

void SetVersionInfo(const std::string& path, const VersionInfo& info) {
  if (FsNode* n = FindNode(path)) n->Version = std::make_shared<VersionInfo>(info);
}

void AddHardLink(const std::string& path, const std::string& existing) {
  FsNode* n = FindNode(existing);
  // Only an existing file gets a second name; folders and missing paths are ignored.
  if (!n || n->Folder) return;
  n->HardLinked = true;
  // The copy keeps the id, so both names are one object; no parent folder is made for the new
  // name.
  FsNode copy = *n;
  copy.Path = Normalize(path);
  M().Files[Lower(copy.Path)] = copy;
}

bool Rename(const std::string& from, const std::string& to, bool ignoringSharing) {
  // Junctions on the way are resolved, but a link at the end is not, so the link itself is
  // renamed.
  std::string source = Target(from), destination = Target(to);
  FsNode* n = FindNode(source);
  // The rename fails when the destination exists or its parent is not a folder. Unless
  // ignoringSharing is set, it also fails when a handle without delete sharing holds the item or
  // anything below it is open.
  if (!n || FindNode(destination) || !IsFolder(Parent(destination)) ||
      (!ignoringSharing && (HeldAgainstDeletion(n->Id) || OpenBelow(source))))
    return false;
  // The item and everything below it move; handles stay on them.
  std::string prefix = Lower(source);
  std::vector<std::pair<std::string, FsNode>> moved;
  for (auto it = M().Files.lower_bound(prefix); it != M().Files.end();) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    // A key with the same prefix but a longer name, such as "c:\ab" when moving "c:\a", is not
    // part of the move.
    if (it->first.size() > prefix.size() && it->first[prefix.size()] != '\\') {
      ++it;
      continue;
    }
    FsNode node = it->second;
    // Moving "C:\a" to "D:\b" turns "C:\a\x.txt" into "D:\b\x.txt". Ids are kept, so HandleNode
    // finds the moved objects.
    node.Path = destination + node.Path.substr(source.size());
    moved.push_back({Lower(node.Path), node});
    it = M().Files.erase(it);
  }
  // Nodes are reinserted only after the scan, so new keys never land in the range being erased.
  for (auto& m : moved) M().Files[m.first] = m.second;
  return true;
}

void AfterCall(const std::string& operation, int nth, std::function<void()> action) {
  OtherProcess other;
  other.Operation = operation;
  // For example, nth 2 for "WriteFile" makes the action due at the second WriteFile; it runs at
  // the start of the next counted call.
  other.Left = nth;
  other.Action = action;
  M().Others.push_back(other);
}

void WhenGone(const std::string& path, std::function<void()> action) {
  OtherProcess other;
  // The action runs at the first counted call after path is no longer found.
  other.Gone = path;
  other.Action = action;
  M().Others.push_back(other);
}

// A fixed handle, kept apart from library handles, which start at 0x2000.
SysModule ExeModule() { return (SysModule)(uintptr_t)0x1000; }

void SetExePath(const std::string& path) {
  M().Modules[ExeModule()].Path = path;
  // The wide name follows the new ANSI path until SetExeWidePath sets one of its own.
  M().ExeWide.clear();
  AddFile(path, "MZ");
}

SysModule AddLibrary(const std::string& path, const std::map<unsigned, std::string>& strings,
                     const std::vector<std::string>& dialogs) {
  SysModule id = (SysModule)M().NextModule;
  M().NextModule += 0x10;
  Module m;
  m.Path = Normalize(path);
  m.Strings = strings;
  for (auto& d : dialogs) m.Dialogs.insert(Lower(d));
  M().Modules[id] = m;
  // The file is made too, so SysLoadDataLibrary can find it; the library stays unloaded until
  // then.
  AddFile(path, "MZ library");
  return id;
}

void SetDialogTemplate(SysModule module, const std::string& name, const std::string& bytes) {
  Module& m = M().Modules[module];
  // Giving a template also makes the dialog exist.
  m.Dialogs.insert(Lower(name));
  m.Templates[Lower(name)] = bytes;
}

bool LibraryLoaded(SysModule module) {
  auto it = M().Modules.find(module);
  return it != M().Modules.end() && it->second.Loads > 0;
}

void SetElevated(bool elevated) { M().Elevated = elevated; }
void SetShell(ShellState shell) { M().Shell = shell; }
void SetWindowsFolder(const std::string& path) { M().WindowsFolder = path; }
void SetExeWidePath(const std::u16string& path) { M().ExeWide = path; }
void SetUserProfile(const char* path) { M().Profile = path ? path : ""; }

const std::vector<std::string>& Calls() { return M().Calls; }

std::vector<std::string> CallsOf(const std::string& operation) {
  std::vector<std::string> out;
  for (auto& c : M().Calls)
    if (c.compare(0, operation.size() + 1, operation + " ") == 0 || c == operation)
      out.push_back(c);
  return out;
}

void ClearCalls() {
  M().Calls.clear();
  M().AttributeReads.clear();
}
const std::vector<std::string>& AttributeReads() { return M().AttributeReads; }
void RecordRegistry(bool on) { M().RecordRegistry = on; }
void AnswerMessageBoxes(const std::vector<int>& answers) { M().Answers = answers; }
void Fail(const std::string& operation, const std::string& argument) {
  M().Failures.push_back({operation, argument});
}
void FailFrom(int nth, const std::string& operation, const std::string& argument) {
  // nth counts matching calls from 1: FailFrom(3, ...) spares two calls, and 0 or 1 fails the
  // first.
  M().LaterFailures.push_back({operation, argument, nth > 1 ? nth - 1 : 0, false});
}
void FailOnce(int nth, const std::string& operation, const std::string& argument) {
  M().LaterFailures.push_back({operation, argument, nth > 1 ? nth - 1 : 0, true});
}

int PlatformCallCount() { return M().CallCount; }
// k counts from the next counted call: 1 fails that call, 2 the one after it.
void FailPlatformCall(int k) { M().FailAt = M().CallCount + k; }
void StopAtPlatformCall(int k) { M().StopAt = M().CallCount + k; }
void ClearFaults() { M().FailAt = M().StopAt = 0; }
const std::vector<std::string>& Changes() { return M().Changes; }
void ClearChanges() { M().Changes.clear(); }
const std::vector<std::string>& StartedProcesses() { return M().Started; }
void TracePlatformCalls(bool on) {
  // Turning tracing on or off starts a fresh trace.
  M().Tracing = on;
  M().Trace.clear();
}
const std::vector<std::string>& PlatformCallTrace() { return M().Trace; }

void EndProcess() {
  Machine& m = M();
  // Whatever the process holds goes; files, registry, modules and logs stay for the next run, and
  // the program's own module stays loaded.
  m.Keys.clear();
  m.Handles.clear();
  m.Streams.clear();
  m.Listings.clear();
  for (SysVersionInfo block : m.VersionBlocks) delete block;
  m.VersionBlocks.clear();
  for (auto& module : m.Modules)
    if (module.first != ExeModule()) module.second.Loads = 0;
}

// A snapshot of the whole machine, taken by SaveImage and put back by LoadImage.
struct Image {
  Machine Copy;
};

namespace {
std::shared_ptr<RegNode> CloneTree(const RegNode& node) {
  // Deleted is not copied, because deleted keys are no longer in any tree.
  auto copy = std::make_shared<RegNode>();
  copy->Name = node.Name;
  copy->LinkRoot = node.LinkRoot;
  copy->LinkPath = node.LinkPath;
  copy->Values = node.Values;
  for (auto& kid : node.Kids) copy->Kids[kid.first] = CloneTree(*kid.second);
  return copy;
}

// Whatever the source, a copy shares no key node with it.
void CopyMachine(const Machine& from, Machine* to) {
  *to = from;
  // The plain copy shares registry nodes through the shared pointers, so each root is cloned to
  // keep changes on one side from showing on the other. Open handles and version blocks are
  // dropped from the copy without being freed.
  for (int i = 0; i < 3; ++i) to->Roots[i] = CloneTree(*from.Roots[i]);
  to->Keys.clear();
  to->Handles.clear();
  to->Streams.clear();
  to->Listings.clear();
  to->VersionBlocks.clear();
}
}  // namespace

std::shared_ptr<const Image> SaveImage() {
  auto image = std::make_shared<Image>();
  CopyMachine(M(), &image->Copy);
  return image;
}

void LoadImage(const std::shared_ptr<const Image>& image) {
  // EndProcess frees the running machine's version blocks before the copy overwrites the set that
  // owns them.
  EndProcess();
  CopyMachine(image->Copy, &M());
}

SysWindow NewWindow() {
  SysWindow w = (SysWindow)M().NextWindow;
  M().NextWindow += 0x10;
  // This creates the window's empty control map, so the window is known before any control is
  // touched.
  M().Windows[w];
  return w;
}

// A control is made on first access, with its default fields.
Control& DialogControl(SysWindow window, int id) { return M().Windows[window][id]; }

bool DialogEnded(SysWindow window, intptr_t* result) {
  auto it = M().Ended.find(window);
  if (it == M().Ended.end()) return false;
  if (result) *result = it->second;
  return true;
}

}  // namespace mem

// ============================ the system operations ==========================

// ---- Modules and resources --------------------------------------------------
uint32_t SysGetModuleFileName(SysModule module, char* buffer, uint32_t size) {
  if (Faulted("GetModuleFileName") || ShouldFail("GetModuleFileName", "")) {
    Poison(buffer, size);
    return 0;
  }
  // A null module means the program itself. The path is cut to size - 1 bytes and terminated, and
  // the length copied is returned.
  auto it = M().Modules.find(module ? module : mem::ExeModule());
  if (it == M().Modules.end() || size == 0) return 0;
  const std::string& path = it->second.Path;
  size_t n = std::min<size_t>(path.size(), size - 1);
  memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  return (uint32_t)n;
}

SysModule SysLoadDataLibrary(const char* path) {
  Record("LoadDataLibrary", {path});
  if (Faulted("LoadDataLibrary") || ShouldFail("LoadDataLibrary", path)) return nullptr;
  std::string full = Lower(Normalize(path));
  // The file must still exist, and only a library added with AddLibrary loads; asking for the exe
  // itself gives null. Each load returns the same handle and raises the count.
  if (!FindNode(path)) return nullptr;
  for (auto& m : M().Modules)
    if (Lower(m.second.Path) == full && m.first != mem::ExeModule()) {
      ++m.second.Loads;
      return m.first;
    }
  return nullptr;
}

void SysFreeLibrary(SysModule module) {
  // "?" stands for a handle that names no module.
  Record("FreeLibrary", {M().Modules.count(module) ? M().Modules[module].Path : "?"});
  if (Faulted("FreeLibrary")) return;
  auto it = M().Modules.find(module);
  // The count never goes below zero, so extra frees do nothing.
  if (it != M().Modules.end() && it->second.Loads > 0) --it->second.Loads;
}

int SysLoadString(SysModule module, unsigned id, char* buffer, int size) {
  if (Faulted("LoadString")) return 0;
  auto it = M().Modules.find(module);
  // Strings come only from a loaded module; the text is cut to size - 1 bytes, terminated, and its
  // length returned.
  if (it == M().Modules.end() || it->second.Loads == 0 || size <= 0) return 0;
  auto s = it->second.Strings.find(id);
  if (s == it->second.Strings.end()) return 0;
  int n = std::min<int>((int)s->second.size(), size - 1);
  memcpy(buffer, s->second.data(), (size_t)n);
  buffer[n] = 0;
  return n;
}

bool SysHasDialogResource(SysModule module, const char* name) {
  if (Faulted("HasDialogResource")) return false;
  auto it = M().Modules.find(module);
  // This checks for the dialog without needing the module loaded.
  return it != M().Modules.end() && it->second.Dialogs.count(Lower(name)) > 0;
}

bool SysLockDialogResource(SysModule module, const char* name, const void** data,
                           uint32_t* size) {
  *data = nullptr;
  *size = 0;
  if (Faulted("LockDialogResource")) return false;
  auto it = M().Modules.find(module);
  if (it == M().Modules.end() || it->second.Loads == 0 || !it->second.Dialogs.count(Lower(name)))
    return false;
  // A dialog with no template given gets an empty string inserted here, which means success with
  // size 0. The pointer stays valid while the module's templates are unchanged.
  const std::string& bytes = it->second.Templates[Lower(name)];
  *data = bytes.data();
  *size = (uint32_t)bytes.size();
  return true;
}

// ---- Registry ---------------------------------------------------------------
bool SysRegCreateKey(SysKey root, const char* path, SysKey* key) {
  *key = nullptr;
  const std::string* base;
  auto node = NodeOf(root, &base);
  // full is what failures and Changes see, such as "HKCU\Software\X" for the current-user root and
  // "Software\X".
  std::string full = *base + (*path ? "\\" : "") + path;
  Change("RegCreateKey", full);
  // A path starting with a backslash is refused; otherwise every missing key is created, and links
  // on the way are followed.
  if (Faulted("RegCreateKey") || !node || path[0] == '\\' || ShouldFail("RegCreateKey", full)) return false;
  *key = NewKey(Walk(node, path, true), full);
  return true;
}

bool SysRegOpenKey(SysKey root, const char* path, uint32_t, SysKey* key) {
  *key = nullptr;
  const std::string* base;
  auto node = NodeOf(root, &base);
  std::string full = *base + (*path ? "\\" : "") + path;
  // Opens are recorded only while RecordRegistry is on, and they are never logged as changes.
  if (M().RecordRegistry) Record("RegOpenKey", {full});
  if (Faulted("RegOpenKey") || !node || path[0] == '\\' || ShouldFail("RegOpenKey", full)) return false;
  auto target = Walk(node, path, false);
  if (!target) return false;
  *key = NewKey(target, full);
  return true;
}

bool SysRegQueryValue(SysKey key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  const std::string* at;
  auto node = NodeOf(key, &at);
  const std::string& path = *at;
  if (Faulted("RegQueryValue") || !node || ShouldFail("RegQueryValue", path)) return false;
  auto it = node->Values.find(Lower(name ? name : ""));
  if (it == node->Values.end()) return false;
  const mem::Value& v = it->second.second;
  if (type) *type = v.Type;
  // With data null this is a size query, which succeeds and reports the size whatever *size held.
  // With a buffer too small, such as a 6-byte value into 4 bytes, it fails with *size set to 6 and
  // nothing copied.
  bool fits = v.Data.size() <= *size;
  if (data && !fits) {
    *size = (uint32_t)v.Data.size();
    return false;  // ERROR_MORE_DATA
  }
  if (data) memcpy(data, v.Data.data(), v.Data.size());
  *size = (uint32_t)v.Data.size();
  return true;
}

bool SysRegSetValue(SysKey key, const char* name, uint32_t type, const void* data,
                    uint32_t size) {
  const std::string* at;
  auto node = NodeOf(key, &at);
  const std::string& path = *at;
  std::string n = name ? name : "";
  if (M().RecordRegistry) Record("RegSetValue", {path, n});
  Change("RegSetValue", path + "|" + n);
  if (Faulted("RegSetValue") || !node || ShouldFail("RegSetValue", path)) return false;
  // A null name sets the unnamed value; the bytes are copied into the node.
  node->Values[Lower(n)] = {n, mem::Value{type, std::string((const char*)data, size)}};
  return true;
}

SysEnumResult SysRegEnumKey(SysKey key, uint32_t index, char* name, uint32_t size) {
  auto node = NodeOf(key, nullptr);
  // Kids iterate in lower-case name order, so index n is the nth name in that order; an index past
  // the end gives SysEnumEnd.
  if (Faulted("RegEnumKey") || !node || index >= node->Kids.size()) return SysEnumEnd;
  auto it = node->Kids.begin();
  std::advance(it, index);
  const std::string& n = it->second->Name;
  // The name needs room for its terminator too: a 5-character name needs size 6.
  if (n.size() + 1 > size) return SysEnumNameTooLong;
  memcpy(name, n.c_str(), n.size() + 1);
  return SysEnumName;
}

bool SysRegQueryKeyCounts(SysKey key, uint32_t* subKeys, uint32_t* values) {
  const std::string* at;
  auto node = NodeOf(key, &at);
  const std::string& path = *at;
  if (Faulted("RegQueryKeyCounts") || !node || ShouldFail("RegQueryKeyCounts", path)) return false;
  *subKeys = (uint32_t)node->Kids.size();
  *values = (uint32_t)node->Values.size();
  return true;
}

namespace {

// The key at path below node goes; a link at its end is followed, as
// RegDeleteKeyA does, or goes itself.
bool DeleteKeyAt(std::shared_ptr<RegNode> node, const std::string& path, bool asLink,
                 int hops = 0) {
  // The parent is walked with links followed; only the last part is looked up directly, so it can
  // be treated as a link.
  std::vector<std::string> parts = SplitKeyPath(path);
  if (parts.empty()) return false;
  std::string last = parts.back();
  parts.pop_back();
  std::string parentPath;
  for (auto& p : parts) parentPath += p + "\\";
  auto parent = Walk(node, parentPath, false);
  if (!parent) return false;
  auto it = parent->Kids.find(Lower(last));
  if (it == parent->Kids.end()) return false;
  const RegNode& key = *it->second;
  // A link at the end is followed to its target, up to 16 links deep, and the target is deleted
  // instead.
  if (key.LinkRoot >= 0 && !asLink)
    return hops < 16 && DeleteKeyAt(M().Roots[key.LinkRoot], key.LinkPath, false, hops + 1);
  // The NT family refuses a key with subkeys; the 9x family takes them along.
  if (M().Version.PlatformId == SysPlatformWin32Nt && !key.Kids.empty()) return false;
  // Handles open on the key or below stop working; the node lives on while their shared pointers
  // hold it.
  MarkDeleted(it->second.get());
  parent->Kids.erase(it);
  return true;
}

}  // namespace

bool SysRegDeleteKey(SysKey root, const char* path) {
  const std::string* base;
  auto node = NodeOf(root, &base);
  // Unlike create and open, this always adds the separator, so an empty path gives "HKCU\", and
  // such a path is then refused.
  std::string full = *base + "\\" + path;
  if (M().RecordRegistry) Record("RegDeleteKey", {full});
  Change("RegDeleteKey", full);
  if (Faulted("RegDeleteKey") || !node || SplitKeyPath(path).empty() ||
      ShouldFail("RegDeleteKey", full))
    return false;
  return DeleteKeyAt(node, path, false);
}

bool SysRegOpenKeyAsLink(SysKey root, const char* path, uint32_t, SysKey* key) {
  *key = nullptr;
  const std::string* base;
  auto node = NodeOf(root, &base);
  std::string full = *base + (*path ? "\\" : "") + path;
  if (M().RecordRegistry) Record("RegOpenKeyAsLink", {full});
  if (Faulted("RegOpenKeyAsLink") || !node || path[0] == '\\' ||
      ShouldFail("RegOpenKeyAsLink", full))
    return false;
  // On NT the link itself is opened; on 9x a link is followed like any other key.
  auto target = Walk(node, path, false, M().Version.PlatformId == SysPlatformWin32Nt);
  if (!target) return false;
  *key = NewKey(target, full);
  return true;
}

bool SysRegDeleteKeyAsLink(SysKey root, const char* path) {
  const std::string* base;
  auto node = NodeOf(root, &base);
  std::string full = *base + "\\" + path;
  if (M().RecordRegistry) Record("RegDeleteKeyAsLink", {full});
  Change("RegDeleteKeyAsLink", full);
  if (Faulted("RegDeleteKeyAsLink") || !node || SplitKeyPath(path).empty() ||
      ShouldFail("RegDeleteKeyAsLink", full))
    return false;
  // On NT the link itself is deleted; on 9x its target is.
  return DeleteKeyAt(node, path, M().Version.PlatformId == SysPlatformWin32Nt);
}

bool SysRegDeleteValue(SysKey key, const char* name) {
  const std::string* at;
  auto node = NodeOf(key, &at);
  const std::string& path = *at;
  if (M().RecordRegistry) Record("RegDeleteValue", {path, name ? name : ""});
  Change("RegDeleteValue", path + "|" + (name ? name : ""));
  if (Faulted("RegDeleteValue") || !node || ShouldFail("RegDeleteValue", path)) return false;
  // Returns false when no such value existed.
  return node->Values.erase(Lower(name ? name : "")) > 0;
}

// Not counted and not recorded; closing an unknown key does nothing.
void SysRegCloseKey(SysKey key) { M().Keys.erase(key); }

// ---- Files and folders ------------------------------------------------------
namespace {

SysFile CreateFileAs(const char* operation, const char* path, uint32_t access, uint32_t share,
                     uint32_t disposition, uint32_t flags) {
  // Creations are recorded; the many opens of existing files are not.
  bool noFollow = (flags & SysFileFlagOpenReparsePoint) != 0;
  if (disposition != SysOpenExisting) {
    Record(operation, {path, Hex(disposition)});
    // Changes gets the path the creation writes through, with the final link followed unless the
    // reparse-point flag is given.
    Change(operation, IsDevice(path) ? path : Target(path, !noFollow));
  }
  if (Faulted(operation) || ShouldFail(operation, path)) return SYS_INVALID_FILE;
  // A handle number is taken before the checks below, so a failed open still uses one up.
  SysFile h = (SysFile)M().NextHandle;
  M().NextHandle += 4;
  if (IsDevice(path)) {
    M().Handles[h] = FileHandle{"nul", 0, true};
    return h;
  }
  std::string full = Target(path, !noFollow);
  FsNode* node = FindNode(full);
  if (disposition == SysOpenExisting) {
    // When opening an existing item, a folder opens only with backup semantics.
    if (!node || (node->Folder && !(flags & SysFileFlagBackupSemantics))) return SYS_INVALID_FILE;
  } else {
    // Create-new also fails when the name itself exists, a link that leads nowhere included.
    if (disposition == SysCreateNew && (node || FindNode(path))) return SYS_INVALID_FILE;
    // The other dispositions refuse a folder, a read-only file or one in use, and they need the
    // parent folder to exist.
    if (node && (node->Folder || (node->Attributes & SysFileAttributeReadOnly) || node->InUse))
      return SYS_INVALID_FILE;
    std::string parent = Parent(full);
    if (parent.empty() || !mem::IsFolder(parent)) return SYS_INVALID_FILE;
    if (node) {
      // The same file, emptied: its other names show it too.
      node->Data.clear();
      SyncNames(*node);
    } else {
      mem::AddFile(full, "");
    }
    node = FindNode(full);
  }
  // Delete access is refused while another handle holds the object without delete sharing; no
  // other sharing is checked.
  if ((access & SysDelete) && HeldAgainstDeletion(node->Id)) return SYS_INVALID_FILE;
  // The handle keeps the resolved key and the object's id, so it follows the object through
  // renames.
  M().Handles[h] = FileHandle{Lower(full), 0, false, node->Id, access, share};
  return h;
}

}  // namespace

SysFile SysCreateFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flags) {
  return CreateFileAs("CreateFile", path, access, share, disposition, flags);
}

SysFile SysCreateOwnerOnlyFile(const char* path, uint32_t access, uint32_t disposition) {
  // The file is opened with no sharing and no flags.
  return CreateFileAs("CreateOwnerOnlyFile", path, access, 0, disposition, 0);
}

bool SysWriteFile(SysFile file, const void* data, uint32_t count, uint32_t* written) {
  *written = 0;
  auto it = M().Handles.find(file);
  if (Faulted("WriteFile") || it == M().Handles.end() || ShouldFail("WriteFile", it->second.Key))
    return false;
  if (it->second.Device) {
    *written = count;
    return true;
  }
  FsNode* node = HandleNode(it->second);
  if (!node) return false;
  // Overwrites count bytes at the position and lengthens the file when the write runs past its
  // end.
  node->Data.replace((size_t)it->second.Position, count, (const char*)data, count);
  SyncNames(*node);
  it->second.Position += count;
  *written = count;
  return true;
}

bool SysReadFile(SysFile file, void* buffer, uint32_t count, uint32_t* read) {
  *read = 0;
  auto it = M().Handles.find(file);
  if (Faulted("ReadFile") || it == M().Handles.end() || ShouldFail("ReadFile", it->second.Key)) return false;
  // The device reads as empty: the read succeeds with nothing read.
  if (it->second.Device) return true;
  FsNode* node = HandleNode(it->second);
  if (!node) return false;
  const std::string& data = node->Data;
  int64_t pos = it->second.Position;
  // At or past the end, the read succeeds with 0 bytes read, which marks the end of the file.
  if (pos < (int64_t)data.size()) {
    uint32_t n = (uint32_t)std::min<int64_t>(count, (int64_t)data.size() - pos);
    memcpy(buffer, data.data() + pos, n);
    *read = n;
    it->second.Position += n;
  }
  return true;
}

uint32_t SysSetFilePointer(SysFile file, int32_t low, int32_t* high, uint32_t origin,
                           bool* failed) {
  *failed = true;
  auto it = M().Handles.find(file);
  if (Faulted("SetFilePointer") || it == M().Handles.end()) return 0xFFFFFFFFu;
  // With high given, the distance is the 64-bit value high:low; without it, low alone,
  // sign-extended. low -1 and high -1 from the end of a 10-byte file give 9.
  int64_t distance = high ? (int64_t)(((uint64_t)(uint32_t)*high << 32) | (uint32_t)low) : low;
  int64_t base = 0;
  // Origin 1 counts from the current position and 2 from the file's end; any other origin counts
  // from the start.
  if (origin == 1) base = it->second.Position;
  if (origin == 2) {
    FsNode* node = HandleNode(it->second);
    base = node ? (int64_t)node->Data.size() : 0;
  }
  int64_t pos = base + distance;
  // A position before the start fails and leaves the handle where it was.
  if (pos < 0) return 0xFFFFFFFFu;
  it->second.Position = pos;
  *failed = false;
  if (high) *high = (int32_t)(pos >> 32);
  // Returns the low 32 bits; the high half goes back through high.
  return (uint32_t)pos;
}

uint32_t SysGetFileType(SysFile file) {
  auto it = M().Handles.find(file);
  if (Faulted("GetFileType") || it == M().Handles.end()) return 0;
  return it->second.Device ? SysFileTypeChar : SysFileTypeDisk;
}

bool SysCloseHandle(SysFile file) {
  // Closing is recorded with the handle's key, or "?" for an unknown handle, and is never counted.
  Record("CloseHandle", {M().Handles.count(file) ? M().Handles[file].Key : "?"});
  return M().Handles.erase(file) > 0;
}

uint32_t SysGetFileAttributes(const char* path) {
  // Every path asked about is listed, even when the call then fails.
  M().AttributeReads.push_back(path);
  if (Faulted("GetFileAttributes")) return SysInvalidFileAttributes;
  FsNode* n = FindNode(path);
  if (!n || ShouldFail("GetFileAttributes", path)) return SysInvalidFileAttributes;
  if (n->Folder) return SysFileAttributeDirectory | n->Attributes;
  // A file with no attributes set reports 0x80 alone; a folder reports its directory bit together
  // with its other attributes.
  return n->Attributes ? n->Attributes : 0x80;
}

bool SysSetFileAttributes(const char* path, uint32_t attributes) {
  Record("SetFileAttributes", {path, Hex(attributes)});
  Change("SetFileAttributes", Target(path, true));
  // The call is counted before the lookup, so a fault is used up even for a missing path.
  bool faulted = Faulted("SetFileAttributes");
  FsNode* n = FindNode(path, true);  // through a link to its target, as the system does
  if (faulted || !n || ShouldFail("SetFileAttributes", path)) return false;
  // The directory bit is never stored; a folder gets it back from Folder when read.
  n->Attributes = attributes & ~(uint32_t)SysFileAttributeDirectory;
  SyncNames(*n);
  return true;
}

namespace {

// DeleteFileA of an item found: a file, or a link as itself.
bool DeleteName(const std::string& full, const char* operation, const std::string& argument) {
  FsNode* n = FindNode(full);
  // Folders are refused, and so is anything in use, read-only or held without delete sharing.
  if (!n || n->Folder || n->InUse || (n->Attributes & SysFileAttributeReadOnly) ||
      HeldAgainstDeletion(n->Id) || ShouldFail(operation, argument))
    return false;
  std::string key = Lower(full);
  auto respawn = M().Respawning.find(key);
  // A respawning file counts down instead of going, so the deletion succeeds while the file stays.
  if (respawn != M().Respawning.end() && respawn->second > 0)
    --respawn->second;
  else
    EraseName(key);
  return true;
}

// RemoveDirectoryA of an item found: an empty folder, or a junction as itself.
bool RemoveFolderName(const std::string& full, const char* operation, const std::string& argument) {
  FsNode* n = FindNode(full);
  if (!n || !n->Folder || n->InUse || HasChildren(full) || Parent(full).empty() ||
      (n->Attributes & SysFileAttributeReadOnly) || HeldAgainstDeletion(n->Id) ||
      ShouldFail(operation, argument))
    return false;
  M().Files.erase(Lower(full));
  return true;
}

}  // namespace

bool SysDeleteFile(const char* path) {
  Record("DeleteFile", {path});
  // Junctions on the way are resolved but a link at the end is not, so a file link is deleted
  // itself.
  Change("DeleteFile", Target(path));
  return !Faulted("DeleteFile") && DeleteName(Target(path), "DeleteFile", path);
}

bool SysCreateDirectory(const char* path) {
  Record("CreateDirectory", {path});
  std::string full = Normalize(path);
  Change("CreateDirectory", full);
  std::string parent = Parent(full);
  // Fails for an existing name, a root, or a missing parent; no parents are created.
  if (Faulted("CreateDirectory") || FindNode(full) || parent.empty() || !mem::IsFolder(parent) ||
      ShouldFail("CreateDirectory", path))
    return false;
  mem::AddFolder(full);
  return true;
}

bool SysRemoveDirectory(const char* path) {
  Record("RemoveDirectory", {path});
  // A junction at the end is removed as itself, not as its target.
  std::string full = Target(path);
  Change("RemoveDirectory", full);
  return !Faulted("RemoveDirectory") && RemoveFolderName(full, "RemoveDirectory", path);
}

namespace {
uint32_t CopyOut(const std::string& s, char* buffer, uint32_t size) {
  // A buffer that is too small gets nothing, and the size needed with the terminator is returned;
  // otherwise the length without it is returned. "C:\" needs 4: size 3 returns 4, and size 4
  // copies and returns 3.
  if (s.size() + 1 > size) return (uint32_t)s.size() + 1;
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (uint32_t)s.size();
}
}  // namespace

uint32_t SysGetCurrentDirectory(uint32_t size, char* buffer) {
  if (Faulted("GetCurrentDirectory")) {
    Poison(buffer, size);
    return 0;
  }
  return CopyOut(M().Current, buffer, size);
}

bool SysSetCurrentDirectory(const char* path) {
  Record("SetCurrentDirectory", {path});
  std::string full = Normalize(path);
  // Only an existing folder can become the current folder.
  if (Faulted("SetCurrentDirectory") || !mem::IsFolder(full) || ShouldFail("SetCurrentDirectory", path)) return false;
  M().Current = full;
  return true;
}

uint32_t SysGetTempPath(uint32_t size, char* buffer) {
  if (Faulted("GetTempPath") || ShouldFail("GetTempPath", "")) {
    Poison(buffer, size);
    return 0;
  }
  return CopyOut(M().Temp, buffer, size);
}

uint32_t SysGetSystemDirectory(char* buffer, uint32_t size) {
  if (Faulted("GetSystemDirectory") || ShouldFail("GetSystemDirectory", "")) {
    Poison(buffer, size);
    return 0;
  }
  return CopyOut(M().System, buffer, size);
}

uint32_t SysGetShortPathName(const char* path, char* buffer, uint32_t size) {
  if (Faulted("GetShortPathName") || ShouldFail("GetShortPathName", path)) {
    Poison(buffer, size);
    return 0;
  }
  // A missing path fails without touching the buffer.
  if (!FindNode(path)) return 0;
  auto it = M().ShortNames.find(Lower(path));
  // A name with no short form of its own is its own short name.
  return CopyOut(it == M().ShortNames.end() ? std::string(path) : it->second, buffer, size);
}

uint32_t SysGetEnvironmentVariable(const char* name, char* buffer, uint32_t size) {
  if (Faulted("GetEnvironmentVariable") || ShouldFail("GetEnvironmentVariable", name)) {
    Poison(buffer, size);
    return 0;
  }
  auto it = M().Environment.find(Lower(name));
  // A variable that is not set returns 0 and leaves the buffer as it was.
  if (it == M().Environment.end()) return 0;
  return CopyOut(it->second.second, buffer, size);
}

namespace {

SysFindData FindEntry(const std::string& name, uint32_t attributes, uint64_t size) {
  SysFindData data;
  // The entry is zeroed first, so fields left unset read as 0; the name is cut to fit and
  // terminated.
  memset(&data, 0, sizeof(data));
  data.Attributes = attributes;
  data.Size = size;
  snprintf(data.Name, sizeof(data.Name), "%s", name.c_str());
  return data;
}

}  // namespace

SysFind SysFindFirstFile(const char* pattern, SysFindData* data) {
  Record("FindFirstFile", {pattern});
  std::string p = pattern;
  // Only "folder\*" listings are needed.
  if (Faulted("FindFirstFile") || p.size() < 2 || p.compare(p.size() - 2, 2, "\\*") != 0 ||
      ShouldFail("FindFirstFile", p))
    return SYS_INVALID_FIND;
  // The final link is followed, so listing through a junction lists its target.
  std::string folder = Target(p.substr(0, p.size() - 2), true);
  if (!mem::IsFolder(folder)) return SYS_INVALID_FIND;
  Listing listing;
  // Every folder but a root lists "." and ".." first.
  if (!Parent(folder).empty()) {
    listing.Entries.push_back(FindEntry(".", SysFileAttributeDirectory, 0));
    listing.Entries.push_back(FindEntry("..", SysFileAttributeDirectory, 0));
  }
  std::string prefix = Lower(folder);
  if (prefix.back() != '\\') prefix += "\\";
  for (auto it = M().Files.lower_bound(prefix);
       it != M().Files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Not the folder itself (a root's key is the prefix), nor anything deeper.
    if (it->first.size() == prefix.size() ||
        it->first.find('\\', prefix.size()) != std::string::npos)
      continue;
    const FsNode& n = it->second;
    uint32_t attributes = n.Folder ? SysFileAttributeDirectory | n.Attributes
                                   : (n.Attributes ? n.Attributes : 0x80);
    uint64_t size = n.Folder ? 0 : n.Size >= 0 ? (uint64_t)n.Size : n.Data.size();
    std::string name = n.Path.substr(n.Path.find_last_of('\\') + 1);
    listing.Entries.push_back(FindEntry(name, attributes, size));
  }
  // Only a root with nothing in it gives an empty listing, and that fails.
  if (listing.Entries.empty()) return SYS_INVALID_FIND;
  SysFind find = (SysFind)M().NextHandle;
  M().NextHandle += 4;
  *data = listing.Entries[0];
  // The first entry goes back at once; FindNextFile continues from the second.
  listing.Next = 1;
  M().Listings[find] = listing;
  return find;
}

bool SysFindNextFile(SysFind find, SysFindData* data) {
  auto it = M().Listings.find(find);
  // Past the last entry this returns false and leaves data unchanged.
  if (Faulted("FindNextFile") || it == M().Listings.end() || it->second.Next >= it->second.Entries.size()) return false;
  *data = it->second.Entries[it->second.Next++];
  return true;
}

void SysFindClose(SysFind find) { M().Listings.erase(find); }

// ---- Files through the handles of open folders --------------------------------
namespace {

// The full path of name in the folder that a handle stays on, wherever that
// folder is now; "" when the handle is no open folder or name is more than
// one name.
std::string PathAt(SysFile folder, const char* name) {
  auto it = M().Handles.find(folder);
  if (it == M().Handles.end() || it->second.Device) return "";
  FsNode* node = HandleNode(it->second);
  std::string n = name;
  // Only a single plain name is taken: an empty name, ".", "..", or anything with a separator
  // gives "".
  if (!node || !node->Folder || n.empty() || n == "." || n == ".." ||
      n.find_first_of("\\/") != std::string::npos)
    return "";
  return node->Path + (node->Path.back() == '\\' ? "" : "\\") + n;
}

FsNode* OpenNode(SysFile file) {
  auto it = M().Handles.find(file);
  return it == M().Handles.end() || it->second.Device ? nullptr : HandleNode(it->second);
}

}  // namespace

bool SysGetFileInformationByHandle(SysFile file, SysFileInformation* info) {
  bool faulted = Faulted("GetFileInformationByHandle");
  FsNode* n = OpenNode(file);
  if (faulted || !n || ShouldFail("GetFileInformationByHandle", n->Path)) return false;
  info->Attributes = n->Folder ? SysFileAttributeDirectory | n->Attributes
                               : (n->Attributes ? n->Attributes : 0x80);
  // The drive letter, upper-cased, is combined with a fixed value, so all names on one drive
  // report one serial; with Index and Links this tells hard links and the same object apart.
  info->VolumeSerial = 0x0DA0000u | (uint8_t)(n->Path[0] & ~0x20);
  info->Index = n->Id;
  info->Links = LinkCount(*n);
  return true;
}

SysFile SysCreateFileAt(SysFile folder, const char* name, uint32_t access, uint32_t share,
                        uint32_t flags) {
  bool faulted = Faulted("CreateFileAt");
  std::string full = PathAt(folder, name);
  if (faulted || full.empty() || ShouldFail("CreateFileAt", full)) return SYS_INVALID_FILE;
  // Only an existing item opens, and nothing is created; a final link is followed unless the
  // reparse-point flag asks for the link itself.
  FsNode* node = FindNode(full, !(flags & SysFileFlagOpenReparsePoint));
  if (!node || (node->Folder && !(flags & SysFileFlagBackupSemantics)) ||
      ((access & SysDelete) && HeldAgainstDeletion(node->Id)))
    return SYS_INVALID_FILE;
  SysFile h = (SysFile)M().NextHandle;
  M().NextHandle += 4;
  M().Handles[h] = FileHandle{Lower(node->Path), 0, false, node->Id, access, share};
  return h;
}

bool SysDeleteFileAt(SysFile folder, const char* name) {
  bool faulted = Faulted("DeleteFileAt");
  std::string full = PathAt(folder, name);
  // The call is recorded with the full path when the name resolves, else with the name as given.
  Record("DeleteFileAt", {full.empty() ? name : full});
  Change("DeleteFileAt", full.empty() ? name : full);
  return !faulted && !full.empty() && DeleteName(full, "DeleteFileAt", full);
}

bool SysRemoveDirectoryAt(SysFile folder, const char* name) {
  bool faulted = Faulted("RemoveDirectoryAt");
  std::string full = PathAt(folder, name);
  Record("RemoveDirectoryAt", {full.empty() ? name : full});
  Change("RemoveDirectoryAt", full.empty() ? name : full);
  return !faulted && !full.empty() && RemoveFolderName(full, "RemoveDirectoryAt", full);
}

bool SysSetFileAttributesByHandle(SysFile file, uint32_t attributes) {
  bool faulted = Faulted("SetFileAttributesByHandle");
  FsNode* n = OpenNode(file);
  std::string path = n ? n->Path : "?";
  Record("SetFileAttributesByHandle", {path, Hex(attributes)});
  Change("SetFileAttributesByHandle", path);
  // Changing attributes needs write-attributes or generic write access on the handle.
  if (faulted || !n || !(M().Handles[file].Access & (SysFileWriteAttributes | SysGenericWrite)) ||
      ShouldFail("SetFileAttributesByHandle", path))
    return false;
  // Normal stands alone, for "none"; a folder keeps its folder bit.
  n->Attributes = attributes & ~(uint32_t)(SysFileAttributeDirectory | SysFileAttributeNormal);
  SyncNames(*n);
  return true;
}

SysVersionInfo SysGetFileVersionInfo(const char* path) {
  bool faulted = Faulted("GetFileVersionInfo");
  FsNode* n = FindNode(path);
  if (faulted || !n || !n->Version) return nullptr;
  // VersionBlocks owns the block until SysFreeFileVersionInfo, EndProcess or Reset deletes it.
  SysVersionInfo block = new SysVersionInfoTag;
  block->Info = *n->Version;
  for (uint32_t t : block->Info.Translations)
    for (int shift = 0; shift < 32; shift += 8) block->Translations += (char)(t >> shift);
  M().VersionBlocks.insert(block);
  return block;
}

bool SysVerQueryValue(SysVersionInfo info, const char* subBlock, const void** value,
                      uint32_t* length) {
  // A pointer that SysGetFileVersionInfo did not hand out, or one already freed, fails.
  if (Faulted("VerQueryValue") || !M().VersionBlocks.count(info)) return false;
  // The translation sub-block matches without case; a file with no translations fails it.
  if (Lower(subBlock) == "\\varfileinfo\\translation") {
    if (info->Info.Translations.empty()) return false;
    *value = info->Translations.data();
    *length = (uint32_t)info->Translations.size();
    return true;
  }
  for (auto& v : info->Info.Values)
    if (Lower(v.first) == Lower(subBlock)) {
      *value = v.second.c_str();
      *length = (uint32_t)v.second.size() + 1;
      return true;
    }
  return false;
}

void SysFreeFileVersionInfo(SysVersionInfo info) {
  // An unknown or already freed block is ignored.
  if (M().VersionBlocks.erase(info)) delete info;
}

SysStream SysStreamOpen(const char* path, const char* mode) {
  Record("StreamOpen", {path, mode});
  // Any mode not starting with 'r' writes, and the file is emptied or made as for a creation; the
  // final link is followed.
  std::string full = Target(path, true);
  if (mode[0] != 'r') Change("StreamOpen", full);
  if (Faulted("StreamOpen") || ShouldFail("StreamOpen", path)) return nullptr;
  FsNode* node = FindNode(full);
  if (mode[0] == 'r') {
    if (!node || node->Folder) return nullptr;
  } else {
    if (node && (node->Folder || (node->Attributes & SysFileAttributeReadOnly) || node->InUse))
      return nullptr;
    std::string parent = Parent(full);
    if (parent.empty() || !mem::IsFolder(parent)) return nullptr;
    if (node) {
      // The same file, emptied: its other names show it too.
      node->Data.clear();
      SyncNames(*node);
    } else {
      mem::AddFile(full, "");
    }
  }
  SysStream s = (SysStream)M().NextHandle;
  M().NextHandle += 4;
  M().Streams[s] = Stream{Lower(full), 0};
  return s;
}

char* SysStreamGets(char* buffer, int size, SysStream stream) {
  auto it = M().Streams.find(stream);
  if (Faulted("StreamGets") || it == M().Streams.end() || size <= 0) return nullptr;
  auto node = M().Files.find(it->second.Key);
  if (node == M().Files.end() || ShouldFail("StreamGets", it->second.Key)) return nullptr;
  const std::string& data = node->second.Data;
  size_t& pos = it->second.Position;
  if (pos >= data.size()) return nullptr;
  int n = 0;
  // Reads as fgets does: up to size - 1 bytes, stopping after a newline, then a terminator; it
  // gives null once the end was reached before the call.
  while (n < size - 1 && pos < data.size()) {
    char c = data[pos++];
    buffer[n++] = c;
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return buffer;
}

size_t SysStreamWrite(const void* data, size_t size, SysStream stream) {
  auto it = M().Streams.find(stream);
  if (Faulted("StreamWrite") || it == M().Streams.end()) return 0;
  if (ShouldFail("StreamWrite", it->second.Key)) return 0;
  // Writes over the bytes at the position and lengthens the file as needed; hard-linked names see
  // the change.
  FsNode& node = M().Files[it->second.Key];
  node.Data.replace(it->second.Position, size, (const char*)data, size);
  SyncNames(node);
  it->second.Position += size;
  return size;
}

void SysStreamRewind(SysStream stream) {
  if (Faulted("StreamRewind")) return;
  auto it = M().Streams.find(stream);
  if (it != M().Streams.end()) it->second.Position = 0;
}

void SysStreamClose(SysStream stream) {
  Record("StreamClose", {M().Streams.count(stream) ? M().Streams[stream].Key : "?"});
  M().Streams.erase(stream);
}

// Not recorded: allocations are not part of what the tests compare. The
// size is the argument a failure is matched against.
void* SysMemAlloc(size_t size) {
  // A failure's argument is matched as a substring of the size in decimal, so "4096" also matches
  // 40960.
  return ShouldFail("MemAlloc", std::to_string(size)) ? nullptr : malloc(size);
}
void* SysMemRealloc(void* block, size_t size) {
  return ShouldFail("MemRealloc", std::to_string(size)) ? nullptr : realloc(block, size);
}
void SysMemFree(void* block) { free(block); }

// ---- System -----------------------------------------------------------------
bool SysGetVersion(SysVersion* version) {
  // Neither counted nor recorded, like the code-page queries below.
  if (ShouldFail("GetVersion", "")) return false;
  *version = M().Version;
  return true;
}


// A failure makes the size 0.
uint32_t SysAnsiMaxCharSize() { return ShouldFail("GetCPInfo", "") ? 0 : M().MaxCharSize; }
bool SysIsDbcsLeadByte(uint8_t byte) { return M().LeadBytes.count(byte) > 0; }

namespace {
bool Convert(const std::map<uint8_t, uint8_t>& table, const char* text, char* out,
             uint32_t length) {
  // Exactly length bytes are converted, terminators included; a byte not in the table passes
  // unchanged.
  for (uint32_t i = 0; i < length; ++i) {
    auto it = table.find((uint8_t)text[i]);
    out[i] = it == table.end() ? text[i] : (char)it->second;
  }
  return true;
}
}  // namespace

bool SysCharToOemBuff(const char* text, char* out, uint32_t length) {
  return !ShouldFail("CharToOemBuff", text) && Convert(M().ToOem, text, out, length);
}
bool SysOemToCharBuff(const char* text, char* out, uint32_t length) {
  return Convert(M().ToAnsi, text, out, length);
}

int SysCompareString(const char* a, const char* b) {
  int c = Lower(a).compare(Lower(b));
  // ASCII case is ignored; the result is 1, 2 or 3 for less, equal and greater, as CompareString
  // reports them.
  return c < 0 ? 1 : c == 0 ? 2 : 3;
}

void SysSleep(uint32_t milliseconds) { Record("Sleep", {std::to_string(milliseconds)}); }

void SysExitProcess(uint32_t code) {
  Record("ExitProcess", {std::to_string(code)});
  // The run ends by throwing, so a test catches the exit code instead of the process ending.
  throw mem::ProcessExit{code};
}

struct SysProcessTag {
  int Open;
};

bool SysCreateProcess(const char* commandLine, bool inheritHandles, uint32_t creationFlags,
                      const char* folder, const SysStartup* startup, SysProcess* process) {
  // The line records the command, the folder, the current folder, inheritance, flags, the show
  // state and, when standard handles are given, the key of the handle passed.
  Record("CreateProcess",
         {commandLine, folder ? folder : "", M().Current, inheritHandles ? "inherit" : "-",
          Hex(creationFlags), Hex(startup->Flags), std::to_string(startup->ShowWindow),
          startup->Flags & SysStartfUseStdHandles
              ? (M().Handles.count(startup->StdHandle) ? M().Handles[startup->StdHandle].Key
                                                       : "?")
              : "-"});
  std::string program = ProgramOf(commandLine);
  if (Faulted("CreateProcess") || program.empty() || ShouldFail("CreateProcess", commandLine)) return false;
  FsNode* node = FindNode(program);
  // A program named without an extension is found with ".exe" added.
  if (!node) node = FindNode(program + ".exe");
  if (!node || node->Folder) return false;
  M().Started.push_back(commandLine);
  // Every started process shares this one handle, and each start resets it to 2 open.
  static SysProcessTag handles;
  handles.Open = 2;
  if (process) *process = &handles;
  return true;
}

void SysWaitForProcess(SysProcess, uint32_t milliseconds) {
  Record("WaitForProcess", {std::to_string(milliseconds)});
}

void SysCloseProcess(SysProcess process) {
  Record("CloseProcess", {});
  // Marks the shared handle closed.
  process->Open = 0;
}

// ---- Shell ------------------------------------------------------------------
bool SysGetSpecialFolderPath(int csidl, char* buffer) {
  if (Faulted("GetSpecialFolderPath")) {
    // The buffer is taken to hold 260 bytes.
    Poison(buffer, 260);
    return false;
  }
  auto it = M().Special.find(csidl);
  if (it == M().Special.end()) return false;
  CopyOut(it->second, buffer, 260);
  return true;
}

int SysShFileDelete(const char* from, uint32_t flags) {
  Record("ShFileDelete", {from, Hex(flags)});
  std::string full = Normalize(from);
  Change("ShFileDelete", full);
  if (Faulted("ShFileDelete") || ShouldFail("ShFileDelete", from)) return 0x7C;
  if (!FindNode(full)) return 2;
  std::vector<std::string> items = mem::ListTree(full);
  items.push_back(full);
  // Longest paths come first, so every item comes before the folder that holds it, and a folder is
  // emptied before its turn.
  std::sort(items.begin(), items.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  int left = 0;
  for (auto& item : items) {
    FsNode* n = FindNode(item);
    // In-use items stay, and so does every folder above them; any item left changes the result.
    if (n->InUse || (n->Folder && HasChildren(item))) {
      ++left;
      continue;
    }
    M().Files.erase(Lower(item));
  }
  return left ? 5 : 0;
}

bool SysCreateShellLink(const char* target, const char* linkPath, const char* description) {
  Record("CreateShellLink", {target, linkPath, description});
  // Saved as CreateFileA with CREATE_ALWAYS saves: through a link at the
  // name to its target, and into the file that a second name shares.
  std::string full = Target(linkPath, true);
  Change("CreateShellLink", full);
  if (Faulted("CreateShellLink") || ShouldFail("CreateShellLink", linkPath) ||
      !mem::IsFolder(Parent(full)))
    return false;
  // The link's content is text naming the target and the description, which tests read back with
  // FileContents.
  std::string data = std::string("link:") + target + "|" + description;
  FsNode* n = FindNode(full);
  // An existing item is overwritten in place unless it is a folder, in use, or read-only.
  if (n && (n->Folder || n->InUse || (n->Attributes & SysFileAttributeReadOnly))) return false;
  if (!n) {
    mem::AddFile(full, data);
    return true;
  }
  n->Data = data;
  SyncNames(*n);
  return true;
}

bool SysCreateShellLinkAt(SysFile folder, const char* name, const char* target,
                          const char* description) {
  bool faulted = Faulted("CreateShellLinkAt");
  std::string full = PathAt(folder, name);
  Record("CreateShellLinkAt", {target, full.empty() ? name : full, description});
  Change("CreateShellLinkAt", full.empty() ? name : full);
  // Made new: anything at the name, a link to nowhere included, stops it.
  if (faulted || full.empty() || M().Files.count(Lower(full)) ||
      ShouldFail("CreateShellLinkAt", full))
    return false;
  mem::AddFile(full, std::string("link:") + target + "|" + description);
  return true;
}

void SysShChangeNotify(uint32_t event, uint32_t flags) {
  Record("ShChangeNotify", {Hex(event), Hex(flags)});
  Faulted("ShChangeNotify");  // a notification that fails is simply not sent
}

void SysShellExecute(const char* verb, const char* file, const char* parameters,
                     const char* folder, int show) {
  Record("ShellExecute", {verb ? verb : "<null>", file, parameters ? parameters : "<null>",
                          folder ? folder : "<null>", std::to_string(show)});
  // The call is counted, but its outcome is not reported.
  Faulted("ShellExecute");
}

void SysWinHelp(SysWindow, const char* file, uint32_t command, uintptr_t data) {
  Record("WinHelp", {file, Hex(command), std::to_string(data)});
  Faulted("WinHelp");
}

int SysMessageBox(const char* text, const char* caption, uint32_t style) {
  Record("MessageBox", {caption, text, Hex(style)});
  if (Faulted("MessageBox")) return 0;
  // Queued answers go out in order; with none left, a yes/no box answers No and any other box
  // answers OK.
  if (!M().Answers.empty()) {
    int answer = M().Answers.front();
    M().Answers.erase(M().Answers.begin());
    return answer;
  }
  return (style & 0xF) == SysMbYesNo ? SysIdNo : SysIdOk;
}

// ---- Elevation and the user's shell ----------------------------------------
namespace {
// The one shell window this machine has when a shell runs.
const SysWindow ShellWindow = (SysWindow)(uintptr_t)0x7000;
}  // namespace

// A property of the process, as the version is: not counted as a call. A
// token that cannot be read counts as elevated.
bool SysIsElevated() { return ShouldFail("IsElevated", "") || M().Elevated; }

uint32_t SysGetWindowsDirectory(char* buffer, uint32_t size) {
  if (Faulted("GetWindowsDirectory") || ShouldFail("GetWindowsDirectory", "")) {
    Poison(buffer, size);
    return 0;
  }
  return CopyOut(M().WindowsFolder, buffer, size);
}

SysWindow SysGetShellWindow() {
  if (Faulted("GetShellWindow") || ShouldFail("GetShellWindow", "")) return nullptr;
  // The shell window is a fixed handle, present unless the shell state says no shell runs.
  return M().Shell == mem::NoShell ? nullptr : ShellWindow;
}

bool SysIsWindowProcessElevated(SysWindow window) {
  // A failure counts as elevated, so OpenInUserShell starts nothing.
  if (Faulted("IsWindowProcessElevated") || ShouldFail("IsWindowProcessElevated", "")) return true;
  // Any window but the shell's counts as elevated; the shell's window counts as elevated unless
  // the state is an unelevated shell.
  return window != ShellWindow || M().Shell != mem::UnelevatedShell;
}

uint32_t SysGetModuleFileNameW(SysModule module, uint16_t* buffer, uint32_t size) {
  if (Faulted("GetModuleFileNameW") || ShouldFail("GetModuleFileNameW", "") || size == 0) return 0;
  auto it = M().Modules.find(module ? module : mem::ExeModule());
  if (it == M().Modules.end()) return 0;
  // Only the program's own module can have a separate wide path; otherwise each byte of the ANSI
  // path widens to one unit.
  std::u16string path = it->first == mem::ExeModule() ? M().ExeWide : std::u16string();
  if (path.empty())
    for (char c : it->second.Path) path += (char16_t)(uint8_t)c;
  size_t n = std::min<size_t>(path.size(), size - 1);
  for (size_t i = 0; i < n; ++i) buffer[i] = path[i];
  buffer[n] = 0;
  return (uint32_t)n;
}

// The ANSI code page here holds the units below 0x100, each as the byte of
// its value; no other has a form of its own.
bool SysWideCharToMultiByteExact(const uint16_t* text, char* buffer, uint32_t size) {
  for (uint32_t i = 0;; ++i) {
    // Units below 0x100 copy as their byte, the terminator included. Any other unit fails, and so
    // does a text with no terminator within size or within 1024 units.
    if (i >= size || i >= 1024 || text[i] >= 0x100) return false;
    buffer[i] = (char)text[i];
    if (!text[i]) return true;
  }
}

bool SysGetUserProfileDirectory(char* buffer, uint32_t size) {
  if (Faulted("GetUserProfileDirectory") || ShouldFail("GetUserProfileDirectory", "") ||
      M().Version.PlatformId != SysPlatformWin32Nt || M().Profile.empty()) {
    if (size) buffer[0] = 0;
    return false;
  }
  // CopyOut returns less than size only when it copied, so a profile path that does not fit fails.
  return CopyOut(M().Profile, buffer, size) < size;
}

// ---- Dialog controls --------------------------------------------------------
SysWindow SysGetDlgItem(SysWindow dialog, int id) {
  // A control marked Missing has no window; every other control gets a handle made from the dialog
  // and the id.
  if (M().Windows[dialog][id].Missing) return nullptr;
  return (SysWindow)((uintptr_t)dialog + 0x10000u + (unsigned)id);
}

unsigned SysIsDlgButtonChecked(SysWindow dialog, int id) {
  const mem::Control& control = M().Windows[dialog][id];
  // An absent control reads as unchecked and ignores checks.
  return control.Missing ? 0 : control.Checked;
}

void SysCheckDlgButton(SysWindow dialog, int id, unsigned state) {
  mem::Control& control = M().Windows[dialog][id];
  if (!control.Missing) control.Checked = state;
}

void SysEnableDlgItem(SysWindow dialog, int id, bool enable) {
  M().Windows[dialog][id].Enabled = enable;
}

void SysSetDlgItemText(SysWindow dialog, int id, const char* text) {
  M().Windows[dialog][id].Text = text;
}

void SysEndDialog(SysWindow dialog, intptr_t result) {
  Record("EndDialog", {std::to_string(result)});
  // The result stays for DialogEnded; a later end replaces it.
  M().Ended[dialog] = result;
}
