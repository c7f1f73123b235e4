/*
 * Gives the sweep its views of the in-memory machine: whole snapshots of registry and files, an
 * extension's live state and its backup in one comparable form, and a filter that keeps only
 * recorded changes that no allowed place covers. The allowed places are built once into a multimap
 * keyed by lower-cased target, and each change is lower-cased and matched against its key and
 * every parent key. MachineClasses must be set before ClassesRoot, ClassesPath or ExtensionState
 * serve a run that works on the machine's classes.
 */
#include "Checks.h"

#include <map>
#include <unordered_set>

#include "Processes.h"
#include "platform/memory/MemoryMachine.h"
#include "setup/SetupOptions.h"

namespace sweep {

// Off until a prior state sets it, so keys of the classes go to the classes root by default.
bool MachineClasses = false;

SysKey ClassesRoot() { return MachineClasses ? SYS_HKEY_LOCAL_MACHINE : SYS_HKEY_CLASSES_ROOT; }
// Example: with MachineClasses set, ".zip" becomes "Software\Classes\.zip" under HKLM; without it,
// ".zip" under the classes root.
std::string ClassesPath(const std::string& path) {
  return MachineClasses ? "Software\\Classes\\" + path : path;
}

namespace {

SysKey const HKCR = SYS_HKEY_CLASSES_ROOT;
SysKey const HKCU = SYS_HKEY_CURRENT_USER;
SysKey const HKLM = SYS_HKEY_LOCAL_MACHINE;

#define ODA_CLSID "{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}"

// Lower-cases only ASCII A to Z; every other byte passes unchanged, so matching ignores ASCII case
// alone.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

// A place the runs may change: one key or file, or a whole subtree, for the
// operations named (all when empty) and, for registry values, one name.
struct Place {
  // A key with its root prefix, such as HKCR\, or a file path; lower-cased when indexed.
  std::string Target;
  // When false the place covers only its own target, nothing below it.
  bool Subtree;
  // Names separated by blanks; empty allows every operation.
  std::string Operations;
  std::string Value;  // empty: any
};

// Each handler key is allowed by itself, not its subtree, for every operation.
const char* const Handlers[] = {
    "HKCR\\exefile\\shellex\\PropertySheetHandlers\\" ODA_CLSID,
    "HKCR\\*\\shellex\\ContextMenuHandlers\\Ondavo",
    "HKCR\\Folder\\shellex\\ContextMenuHandlers\\Ondavo",
    "HKCR\\Folder\\shellex\\DragDropHandlers\\Ondavo",
    "HKCR\\Drive\\shellex\\DragDropHandlers\\Ondavo",
    "HKCR\\Directory\\shellex\\ContextMenuHandlers\\Ondavo",
    "HKCR\\Directory\\shellex\\DragDropHandlers\\Ondavo",
};

const char* const CurrentVersion = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\";

// Entries with the same target add up: a change passes when any one of them allows it, as with the
// two Approved entries, one for creating the key and one for its single value.
std::vector<Place> AllowedPlaces() {
  std::vector<Place> places = {
      {"HKCU\\Software\\Ondavo", true, "", ""},
      {"HKLM\\Software\\Ondavo", true, "", ""},
      {"HKCR\\Ondavo", true, "", ""},
      {"HKCR\\Ondavo.ZIP", true, "", ""},
      {"HKCR\\Ondavo.REV", true, "", ""},
      {"HKCR\\.rev", false, "", ""},
      {"HKCR\\CLSID\\" ODA_CLSID, true, "", ""},
      {std::string(CurrentVersion) + "App Paths\\Ondavo.exe", false, "", ""},
      {std::string(CurrentVersion) + "Uninstall\\Ondavo archiver", false, "", ""},
      // A shared key: only the product's own value in it.
      {std::string(CurrentVersion) + "Shell Extensions\\Approved", false, "RegCreateKey", ""},
      {std::string(CurrentVersion) + "Shell Extensions\\Approved", false,
       "RegSetValue RegDeleteValue", ODA_CLSID},
      {std::string(Folder) + "\\Uninstall.lst", false, "DeleteFile", ""},
      {std::string(Folder) + "\\ondavo.gid", false,
       "SetFileAttributes DeleteFile SetFileAttributesByHandle DeleteFileAt", ""},
      {std::string(Folder) + "\\ondavo.fts", false,
       "SetFileAttributes DeleteFile SetFileAttributesByHandle DeleteFileAt", ""},
      {ScriptPath, false, "CreateOwnerOnlyFile CreateFile DeleteFile", ""},
      {"NUL", false, "CreateFile", ""},
      // The registration for "Open with" and the default-programs settings:
      // the application's own key, and its value in the machine's list,
      // which the set-up makes when it is missing.
      {"HKCR\\Applications\\Ondavo.exe", true, "", ""},
      {"HKCR\\Applications", false, "RegDeleteKey", ""},
      {"HKLM\\Software\\RegisteredApplications", false, "RegCreateKey RegDeleteKey", ""},
      {"HKLM\\Software\\RegisteredApplications", false, "RegSetValue RegDeleteValue", "Ondavo"},
  };
  for (const char* handler : Handlers) places.push_back({handler, false, "", ""});
  // The keys on the handlers' and entries' ways that the set-up made, which
  // the removal deletes once they hold nothing.
  for (const char* made : {"HKCR\\*\\shellex", "HKCR\\*\\shellex\\ContextMenuHandlers",
                           "HKCR\\Folder\\shellex", "HKCR\\Folder\\shellex\\ContextMenuHandlers",
                           "HKCR\\Folder\\shellex\\DragDropHandlers", "HKCR\\Drive\\shellex",
                           "HKCR\\Drive\\shellex\\DragDropHandlers", "HKCR\\Directory\\shellex",
                           "HKCR\\Directory\\shellex\\ContextMenuHandlers",
                           "HKCR\\Directory\\shellex\\DragDropHandlers", "HKCR\\exefile\\shellex",
                           "HKCR\\exefile\\shellex\\PropertySheetHandlers"})
    places.push_back({made, false, "RegDeleteKey", ""});
  // Only deletion of the App Paths key itself; entries below it other than the product's stay
  // outside.
  places.push_back({std::string(CurrentVersion) + "App Paths", false, "RegDeleteKey", ""});
  // Each archive type's extensions become allowed class keys with their whole subtree.
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    const char* cursor = ArchiveTypes[row].Extensions;
    char extension[32];
    while (NextExtension(&cursor, extension, sizeof(extension)))
      places.push_back({std::string("HKCR\\") + extension, true, "", ""});
  }
  // Volume extensions .o00 to .o99, each key alone: volume 7 gives '0' + 0 and '0' + 7, so ".o07".
  for (int volume = 0; volume < 100; ++volume) {
    char name[8] = {'.', 'o', (char)('0' + volume / 10), (char)('0' + volume % 10), 0};
    places.push_back({std::string("HKCR\\") + name, false, "", ""});
  }
  // Each item the list names is allowed as itself, for every operation.
  for (const std::string& item : ListedItems()) places.push_back({item, false, "", ""});
  for (int csidl : {SysCsidlDesktopDirectory, SysCsidlStartMenu})
    places.push_back({mem::SpecialFolder(csidl) + "\\Ondavo.lnk", false,
                      "CreateShellLink DeleteFile CreateShellLinkAt DeleteFileAt", ""});
  // On the NT family the groups' links go through their held folders, and
  // the groups' trees item by item.
  for (int csidl : {SysCsidlPrograms, SysCsidlCommonPrograms})
    places.push_back({mem::SpecialFolder(csidl) + "\\Ondavo", true,
                      "CreateDirectory CreateShellLink ShFileDelete CreateShellLinkAt DeleteFileAt "
                      "RemoveDirectoryAt SetFileAttributesByHandle",
                      ""});
  return places;
}

// The places by their lower-case target.
typedef std::multimap<std::string, Place> PlaceIndex;

// Target and value are lower-cased so lower-cased changes find them; operation names keep their
// case and are compared exactly.
PlaceIndex IndexPlaces() {
  PlaceIndex index;
  for (Place& place : AllowedPlaces()) {
    place.Target = Lower(place.Target);
    place.Value = Lower(place.Value);
    index.emplace(place.Target, place);
  }
  return index;
}

// Padding both sides with blanks makes the operation match only a whole name: "RegDeleteKey" is
// not found inside "RegDeleteKeyEx".
bool Allows(const Place& place, const std::string& operation, bool subtree,
            const std::string& value, bool hasValue) {
  if (subtree && !place.Subtree) return false;
  if (!place.Operations.empty() &&
      (" " + place.Operations + " ").find(" " + operation + " ") == std::string::npos)
    return false;
  // A place with no value allows a change with or without a value name; a place with one needs a
  // change naming exactly it.
  return place.Value.empty() || (hasValue && value == place.Value);
}

// Whether a place holds the key, as itself or as one of its parents.
bool AllowedAnywhere(const PlaceIndex& places, const std::string& operation,
                     const std::string& key, const std::string& value, bool hasValue) {
  // Tries the key, then each prefix before a backslash, longest first: "hkcr\ondavo\shell" looks
  // up itself, then "hkcr\ondavo", then "hkcr", and only the first is not a subtree match. The
  // loop stops when no backslash is left or one stands at index 0.
  for (size_t end = key.size(); end != std::string::npos && end > 0; end = key.rfind('\\', end - 1)) {
    auto range = places.equal_range(key.substr(0, end));
    for (auto it = range.first; it != range.second; ++it)
      if (Allows(it->second, operation, end != key.size(), value, hasValue)) return true;
  }
  return false;
}

// Presence is checked first so a missing value yields absent, while a present empty string stays
// empty.
std::string ValueOr(SysKey root, const std::string& key, const char* name, const char* absent) {
  mem::Value value;
  if (!mem::GetValue(root, key, name, &value)) return absent;
  return mem::GetString(root, key, name);
}

}  // namespace

// The three roots' dumps, then one line per path under C:\, folders marked by a trailing backslash
// and files by " = " and their contents.
std::string Snapshot() {
  std::string s = mem::DumpKey(HKCR, "") + mem::DumpKey(HKCU, "") + mem::DumpKey(HKLM, "");
  for (const std::string& path : mem::ListTree("C:\\"))
    s += path + (mem::IsFolder(path) ? "\\" : " = " + mem::FileContents(path)) + "\n";
  return s;
}

std::string SnapshotBesideHandOver() {
  std::string s = mem::DumpKey(HKCR, "") + mem::DumpKey(HKCU, "") + mem::DumpKey(HKLM, "");
  std::string folder = Lower(Folder);
  for (const std::string& path : mem::ListTree("C:\\")) {
    std::string lower = Lower(path);
    // Only these three exact paths are left out, compared case-insensitively; entries below the
    // folder still appear.
    if (lower == folder || lower == Lower(ExePath) || lower == Lower(ScriptPath)) continue;
    s += path + (mem::IsFolder(path) ? "\\" : " = " + mem::FileContents(path)) + "\n";
  }
  return s;
}

std::string ExtensionState(const std::string& extension) {
  SysKey root = ClassesRoot();
  std::string key = ClassesPath(extension), shellNew = key + "\\ShellNew";
  if (!mem::KeyExists(root, key)) return "<no key>";
  return "class=" + ValueOr(root, key, "", "<none>") +
         " content=" + ValueOr(root, key, "Content Type", "<none>") +
         " filename=" + ValueOr(root, shellNew, "FileName", "<none>") +
         " nullfile=" + ValueOr(root, shellNew, "NullFile", "<none>");
}

std::string BackupState(const std::string& extension) {
  std::string key = "Software\\Ondavo\\Setup\\" + extension;
  mem::Value exist;
  // The machine's copy is the one given back, when there is one.
  SysKey root = mem::GetValue(HKLM, key, "Exist", nullptr) ? HKLM : HKCU;
  if (!mem::GetValue(root, key, "Exist", &exist)) return "<none>";
  // Four zero bytes in Exist map to "<no key>", the form ExtensionState gives for an absent key,
  // so the two compare directly.
  if (exist.Data == std::string(4, '\0')) return "<no key>";
  std::string content = ValueOr(root, key, "Content", "");
  std::string shellNew = ValueOr(root, key, "ShellNew", "");
  return "class=" + ValueOr(root, key, "Type", "") +
         " content=" + (content.empty() ? "<none>" : content) +
         " filename=" + (shellNew.empty() || shellNew[0] == '*' ? "<none>" : shellNew) +
         " nullfile=" + (!shellNew.empty() && shellNew[0] == '*' ? "" : "<none>");
}

// Each change is an operation name, a blank, then its target; registry targets carry the value
// name after a '|'.
std::vector<std::string> ChangesOutside(const std::vector<std::string>& changes) {
  // The index is built once per process; allowed changes are remembered across calls so repeats
  // skip the search, while those outside are checked again every time.
  static const PlaceIndex places = IndexPlaces();
  static std::unordered_set<std::string> known;  // changes found allowed before
  std::vector<std::string> outside;
  for (const std::string& change : changes) {
    if (known.count(change)) continue;
    size_t blank = change.find(' ');
    std::string operation = change.substr(0, blank);
    std::string target = Lower(change.substr(blank + 1));
    // The machine's own classes are the classes root to a run that works on them.
    static const std::string machineClasses = "hklm\\software\\classes\\";
    // Example: "hklm\software\classes\.zip" becomes "hkcr\.zip", so the classes places cover both
    // roots whatever MachineClasses says.
    if (target.compare(0, machineClasses.size(), machineClasses) == 0)
      target = "hkcr\\" + target.substr(machineClasses.size());
    // Only operations named from "Reg" are split at '|'; a file path keeps any '|' in its target.
    bool registry = operation.compare(0, 3, "Reg") == 0;
    size_t bar = registry ? target.find('|') : std::string::npos;
    std::string key = target.substr(0, bar);
    std::string value = bar == std::string::npos ? "" : target.substr(bar + 1);
    // hasValue tells "key|", naming an empty value, apart from a key with no '|', so a place bound
    // to a value rejects changes without one.
    if (AllowedAnywhere(places, operation, key, value, bar != std::string::npos))
      known.insert(change);
    else
      outside.push_back(change);
  }
  return outside;
}

}  // namespace sweep
