// The removal run: one question, the integration undone, the listed items
// deleted in passes, then the self-removal script.
#include <string.h>

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/HeldFolders.h"
#include "platform/OwnPath.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "setup/Associations.h"
#include "setup/SetupOptions.h"
#include "setup/ShellExtension.h"
#include "setup/Shortcuts.h"
#include "setup/MadeKeys.h"
#include "setup/Registration.h"
#include "setup/UninstallEntry.h"
#include "uninstall/EntryStates.h"
#include "uninstall/ItemOperations.h"
#include "uninstall/ListFile.h"
#include "uninstall/PendingEntries.h"
#include "uninstall/PlainFolders.h"
#include "uninstall/Uninstall.h"

namespace {

const char* const ListFileName = "Uninstall.lst";

// The help engine's index files lie beside the help file; no list names them.
void DeleteHelpIndexFiles(const ItemOperations& calls, SysFile folder) {
  static const char* const names[] = {"ondavo.gid", "ondavo.fts"};
  for (const char* name : names) {
    Item item = {name, folder, name};
    calls.ClearAttributes(item);
    calls.DeleteFile(item);
  }
}

struct PassOutcome {
  int Removed;  // items that went
  int Pending;  // entries that a later pass would still work on
};

// What one pass does with each entry, wherever its line comes from. With a
// held installation folder (the NT family) it reaches items through held
// folders only; without one, by their paths, checked for links on the way.
class Pass {
 public:
  Pass(const char* folder, SysFile held, EntryStates* states)
      : Folder(folder), FolderLength(strlen(folder)), States(states),
        UseHeld(held != SYS_INVALID_FILE), Calls(UseHeld ? ItemsInHeldFolders : ItemsByName),
        Held(held, folder) {
    Plain.Path[0] = 0;
    Outcome.Removed = Outcome.Pending = 0;
  }

  // One attempt at the entry if it may still go; true when it may still go
  // after it.
  bool Try(uint32_t index, const char* line) {
    EntryState known = States->Get(index);
    if (known == EntryDone) return false;
    EntryState now = EntryDone;
    bool removed = false;
    Item item;
    switch (Find(line, &item)) {
      case HeldPath::Reached:
        now = AttemptEntry(known, Calls, item, &removed);
        break;
      case HeldPath::NotNow:
        now = known;
        break;
      default:  // nothing there, or reached only through a link
        break;
    }
    if (removed) ++Outcome.Removed;
    if (now != known) now = States->Set(index, now);
    if (now == EntryDone) return false;
    ++Outcome.Pending;
    return true;
  }

  PassOutcome Outcome;

 private:
  // Where the entry's item is: never reached through a link among the
  // folders on the way, which would lead outside the installation folder.
  HeldPath::Outcome Find(const char* line, Item* item) {
    if (!FormItemPath(Path, sizeof(Path), Folder, line)) return HeldPath::NothingThere;
    if (UseHeld) {
      HeldPath::Outcome outcome = Held.Find(line, &item->Folder, &item->Name);
      item->Path = Held.ItemPath();
      return outcome;
    }
    *item = Item{Path, SYS_INVALID_FILE, Path};
    return ReachedThroughPlainFolders(Path, FolderLength, &Plain) ? HeldPath::Reached
                                                                  : HeldPath::PassedOver;
  }

  const char* Folder;
  size_t FolderLength;
  EntryStates* States;
  bool UseHeld;
  const ItemOperations& Calls;
  HeldPath Held;
  PlainFolderMemory Plain;
  char Path[1024];
};

// A pass over the list, from where it stands; it records the entries left to
// try. *entries: how many entries the list holds.
PassOutcome PassOverList(SysStream list, const char* folder, SysFile held, EntryStates* states,
                         PendingEntries* pending, int* entries) {
  Pass pass(folder, held, states);
  pending->Clear();
  *entries = 0;
  char line[ListLineSize];
  while (ReadListEntry(list, line)) {
    uint32_t index = (uint32_t)(*entries)++;
    if (pass.Try(index, line)) pending->Add(index, line);
  }
  return pass.Outcome;
}

// A pass over the entries the previous pass left to try, in the list's order.
PassOutcome PassOverPending(const char* folder, SysFile held, EntryStates* states,
                            PendingEntries* pending) {
  Pass pass(folder, held, states);
  uint32_t index;
  const char* line;
  while (pending->Next(&index, &line))
    if (pass.Try(index, line)) pending->Keep();
  return pass.Outcome;
}

// The deletion passes over the list, from its start.
void DeleteListedItems(SysStream list, const char* folder, SysFile held) {
  // A folder goes only once it is empty, so passes repeat while any item
  // went and any entry is left to try. Each item goes once, so more passes
  // than entries + 1 mean that something keeps re-creating one.
  EntryStates states;
  PendingEntries pending;
  int entries = 0;
  bool fromList = true;
  for (int pass = 0;; ++pass) {
    PassOutcome outcome = fromList
                              ? PassOverList(list, folder, held, &states, &pending, &entries)
                              : PassOverPending(folder, held, &states, &pending);
    if (outcome.Removed == 0 || outcome.Pending == 0 || pass >= entries) break;
    // An entry that stays unknown, for want of memory, is tried again: the
    // record holds it too.
    fromList = !pending.Complete();
    if (fromList) SysStreamRewind(list);
  }
}

// The installation folder, held for the run on the NT family.
class HeldInstallation {
 public:
  HeldInstallation() : Handle(SYS_INVALID_FILE) {}
  ~HeldInstallation() { Release(); }
  bool Hold(const char* folder) { return (Handle = HoldFolder(folder)) != SYS_INVALID_FILE; }
  void Release() {
    if (Handle != SYS_INVALID_FILE) SysCloseHandle(Handle);
    Handle = SYS_INVALID_FILE;
  }
  SysFile Handle;

 private:
  HeldInstallation(const HeldInstallation&);
  HeldInstallation& operator=(const HeldInstallation&);
};

}  // namespace

void RemoveIntegration() {
  SetupOptions none;
  memset(&none, 0, sizeof(none));
  // The associations are given back from the backups under the product key,
  // so this comes before the product key goes; and while any could not be
  // given back, the key stays for a later run to finish the work.
  bool backupsDone = ApplyAssociations(&none);
  // The registration for every type goes too; while any of it is left, so
  // are the records of the keys it made.
  backupsDone = UnregisterApplication() && backupsDone;
  SysShChangeNotify(SysShcneAssocChanged, SysShcnfFlush);
  RegisterShellExtension(&none);
  UpdateShortcuts(&none, nullptr);
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, "Ondavo");
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, "Ondavo.ZIP");
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, "Ondavo.REV");
  // Another program's ".rev" stays, and one taken from it goes back.
  backupsDone = RestoreRev() && backupsDone;
  DeleteRegKey(SYS_HKEY_LOCAL_MACHINE,
               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver");
  DeleteRegKey(SYS_HKEY_LOCAL_MACHINE,
               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe");
  // Beside those: the keys the set-up made on their way, once they hold nothing.
  DeleteShellExtensionKeys();
  DeleteMadeKeys(SYS_HKEY_LOCAL_MACHINE, UninstallKey);
  if (backupsDone) {
    DeleteRegTree(SYS_HKEY_CURRENT_USER, "");
    DeleteRegTree(SYS_HKEY_LOCAL_MACHINE, "Software\\Ondavo");
  }
}

RemovalOutcome RunUninstall(bool quiet) {
  char exePath[1024];
  uint32_t n = SysGetModuleFileName(nullptr, exePath, sizeof(exePath));
  // Without its own path, or with one cut short (and then not terminated),
  // the run knows no installation.
  if (n == 0 || n >= sizeof(exePath) - 1) return RemovalNothingChanged;
  char folder[1024];
  CopyText(folder, sizeof(folder), exePath);
  if (!CutToFolder(folder)) return RemovalNothingChanged;
  // A name that the ANSI code page cannot hold comes back with look-alikes:
  // a path that is not the real one (a folder anybody may make), names no
  // file, or a folder that cannot be entered, is not the installation to
  // remove, and is no name to hand to the interpreter.
  if (!ExePathIsExact()) return RemovalNothingChanged;
  uint32_t exeAttributes = SysGetFileAttributes(exePath);
  if (exeAttributes == SysInvalidFileAttributes ||
      (exeAttributes & SysFileAttributeDirectory) || !SysSetCurrentDirectory(folder))
    return RemovalNothingChanged;
  AddSlash(folder);
  // On the NT family the items go only through the folder held now: what
  // its path or the paths below it come to name later does not count.
  HeldInstallation held;
  if (NtMajorVersion() && !held.Hold(folder)) return RemovalNothingChanged;

  if (!quiet && SysMessageBox(LoadText(StrConfirmUninstall), LoadText(StrUninstallCaption),
                              SysMbYesNo | SysMbIconQuestion | SysMbSetForeground) != SysIdYes)
    return RemovalNothingChanged;

  SysStream list = SysStreamOpen(ListFileName, "rb");
  if (!list) {
    if (!quiet) {
      char message[200];
      FormatText(message, sizeof(message), LoadText(StrCannotOpenList), ListFileName);
      SysMessageBox(message, LoadText(StrUninstallCaption), SysMbIconError | SysMbSetForeground);
    }
    return RemovalNothingChanged;
  }

  RemoveIntegration();
  // The language library is one of the listed files.
  LanguageLibrary.Free();
  DeleteHelpIndexFiles(held.Handle != SYS_INVALID_FILE ? ItemsInHeldFolders : ItemsByName,
                       held.Handle);

  DeleteListedItems(list, folder, held.Handle);
  SysStreamClose(list);
  held.Release();
  // The list goes only with the script ready: a run stopped before then is
  // repeated in full when started again.
  return WriteRemovalScript(exePath, quiet, ListFileName);
}
