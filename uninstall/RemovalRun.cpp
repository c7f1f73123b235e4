// The removal run: one question, the integration undone, the listed items
// deleted in passes, then the self-removal script.
#include <string.h>

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "setup/Associations.h"
#include "setup/SetupOptions.h"
#include "setup/ShellExtension.h"
#include "setup/Shortcuts.h"
#include "uninstall/ListFile.h"
#include "uninstall/PlainFolders.h"
#include "uninstall/Uninstall.h"

namespace {

const char* const ListFileName = "Uninstall.lst";

// The help engine's index files lie beside the help file; no list names them.
void DeleteHelpIndexFiles() {
  static const char* const names[] = {"ondavo.gid", "ondavo.fts"};
  for (const char* name : names) {
    SysSetFileAttributes(name, 0);
    SysDeleteFile(name);
  }
}

// One attempt at every listed item; returns how many were removed. *entries:
// how many entries the list holds.
int DeletionPass(SysStream list, const char* folder, int* entries) {
  int removed = 0;
  *entries = 0;
  char line[ListLineSize];
  char item[1024];
  PlainFolderMemory plain;
  plain.Path[0] = 0;
  size_t folderLength = strlen(folder);
  while (ReadListEntry(list, line)) {
    ++*entries;
    if (!FormItemPath(item, sizeof(item), folder, line)) continue;
    // A link among the folders on the way would lead outside the folder.
    if (!ReachedThroughPlainFolders(item, folderLength, &plain)) continue;
    uint32_t attributes = SysGetFileAttributes(item);
    // A read-only item could not be deleted otherwise. A link's attributes
    // are its target's: the link goes as it is.
    if (attributes == SysInvalidFileAttributes || !(attributes & SysFileAttributeReparsePoint))
      SysSetFileAttributes(item, 0);
    bool done;
    if (attributes != SysInvalidFileAttributes && (attributes & SysFileAttributeDirectory))
      done = SysRemoveDirectory(item);
    else
      done = SysDeleteFile(item);
    if (done) ++removed;
  }
  return removed;
}

}  // namespace

void RemoveIntegration() {
  SetupOptions none;
  memset(&none, 0, sizeof(none));
  // The associations are given back from the backups under the product key,
  // so this comes before the product key goes; and while any could not be
  // given back, the key stays for a later run to finish the work.
  bool backupsDone = ApplyAssociations(&none);
  SysShChangeNotify(SysShcneAssocChanged, SysShcnfFlush);
  RegisterShellExtension(&none);
  UpdateShortcuts(&none, nullptr);
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, "Ondavo");
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, "Ondavo.ZIP");
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, "Ondavo.REV");
  DeleteRegTree(SYS_HKEY_CLASSES_ROOT, ".rev");
  DeleteRegKey(SYS_HKEY_LOCAL_MACHINE,
               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ondavo archiver");
  DeleteRegKey(SYS_HKEY_LOCAL_MACHINE,
               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe");
  if (backupsDone) DeleteRegTree(SYS_HKEY_CURRENT_USER, "");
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
  // a path that names no file, or a folder that cannot be entered, is not
  // the installation to remove, and is no name to hand to the interpreter.
  uint32_t exeAttributes = SysGetFileAttributes(exePath);
  if (exeAttributes == SysInvalidFileAttributes ||
      (exeAttributes & SysFileAttributeDirectory) || !SysSetCurrentDirectory(folder))
    return RemovalNothingChanged;
  AddSlash(folder);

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
  DeleteHelpIndexFiles();

  // A folder goes only once it is empty, so passes repeat while any item went.
  // Each item goes once, so more passes than entries + 1 mean that something
  // keeps re-creating one.
  int entries = 0;
  for (int pass = 0; DeletionPass(list, folder, &entries) != 0 && pass < entries; ++pass)
    SysStreamRewind(list);
  SysStreamClose(list);
  // The list goes only with the script ready: a run stopped before then is
  // repeated in full when started again.
  return WriteRemovalScript(exePath, quiet, ListFileName);
}
