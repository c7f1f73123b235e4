/*
 * Registers the main program under the machine's application paths, and registers or unregisters
 * the shell extension's class and its handler keys, all from one table of handler paths. Any write
 * into a key outside the application's own classes (the application path, the server key, the
 * shared handler keys, the approved list) runs only after RecordMadeKeys succeeds for that path.
 * DeleteShellExtensionKeys later passes the same paths to DeleteMadeKeys. RegisterShellExtension
 * with integration off empties those keys before that final step.
 */
#include "setup/ShellExtension.h"

#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "setup/MadeKeys.h"

const char* const AppPathKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ondavo.exe";
// Must stay the same text as ODA_CLSID below, which spells the class identifier again for the key
// paths.
const char* const ShellExtensionClsid = "{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}";

namespace {

// A macro, not a constant, so that adjacent string literals join into the key paths at compile
// time.
#define ODA_CLSID "{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}"

const char* const ClassKey = "CLSID\\" ODA_CLSID;
const char* const ServerKey = "CLSID\\" ODA_CLSID "\\InProcServer32";
const char* const ApprovedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

struct HandlerKey {
  const char* Path;
  // Empty where the handler list names the CLSID as its key; the CLSID itself where the key has a
  // fixed name such as DropHandler or "Ondavo".
  const char* Value;     // default value when registered
  bool DeleteKey;        // unregistering deletes the key, else only its default value
  bool Shared;           // under a class of the system's, not the application's own
};

// In the order in which they are written and removed.
const HandlerKey HandlerKeys[] = {
    {"Ondavo\\shellex\\ContextMenuHandlers\\" ODA_CLSID, "", true, false},
    {"Ondavo\\shellex\\PropertySheetHandlers\\" ODA_CLSID, "", true, false},
    {"Ondavo.ZIP\\shellex\\ContextMenuHandlers\\" ODA_CLSID, "", true, false},
    {"Ondavo.ZIP\\shellex\\PropertySheetHandlers\\" ODA_CLSID, "", true, false},
    {"exefile\\shellex\\PropertySheetHandlers\\" ODA_CLSID, "", true, true},
    {"Ondavo\\shellex\\DropHandler", ODA_CLSID, true, false},
    {"Ondavo.ZIP\\shellex\\DropHandler", ODA_CLSID, true, false},
    {"*\\shellex\\ContextMenuHandlers\\Ondavo", ODA_CLSID, false, true},
    {"Folder\\shellex\\ContextMenuHandlers\\Ondavo", ODA_CLSID, false, true},
    {"Folder\\shellex\\DragDropHandlers\\Ondavo", ODA_CLSID, false, true},
    {"Drive\\shellex\\DragDropHandlers\\Ondavo", ODA_CLSID, false, true},
    {"Directory\\shellex\\ContextMenuHandlers\\Ondavo", ODA_CLSID, false, true},
    {"Directory\\shellex\\DragDropHandlers\\Ondavo", ODA_CLSID, false, true},
};

SysKey const Classes = SYS_HKEY_CLASSES_ROOT;
SysKey const Machine = SYS_HKEY_LOCAL_MACHINE;

}  // namespace

// The default value gets the full path of Ondavo.exe beside the executable, and "Path" gets the
// current folder. Nothing is written when RecordMadeKeys refuses the key.
void RegisterAppPath() {
  if (!RecordMadeKeys(Machine, AppPathKey)) return;
  char program[1024];
  if (ExeSiblingPath(program, sizeof(program), "Ondavo.exe"))
    SetRegString(Machine, AppPathKey, "", program);
  char folder[1024];
  uint32_t n = SysGetCurrentDirectory(sizeof(folder), folder);
  // A result of zero, or one not below the buffer size, is taken as failure, and "Path" is left
  // unwritten.
  if (n > 0 && n < sizeof(folder)) SetRegString(Machine, AppPathKey, "Path", folder);
}

void RegisterShellExtension(const SetupOptions* options) {
  if (options->ShellIntegration) {
    char library[1024];
    // The class and its server are registered only when odaext.dll exists beside the executable.
    // The handler keys below are written either way.
    if (ExeSiblingPath(library, sizeof(library), "odaext.dll") &&
        SysGetFileAttributes(library) != SysInvalidFileAttributes &&
        RecordMadeKeys(Classes, ServerKey)) {
      SetRegString(Classes, ClassKey, "", "Ondavo");
      SetRegString(Classes, ServerKey, "", library);
      SetRegString(Classes, ServerKey, "ThreadingModel", "Apartment");
    }
    // Keys under the application's own classes are written directly. Shared ones are first
    // recorded with RecordMadeKeys and are skipped if that fails.
    for (const HandlerKey& handler : HandlerKeys)
      if (!handler.Shared || RecordMadeKeys(Classes, handler.Path))
        SetRegString(Classes, handler.Path, "", handler.Value);
    // Only a value named by the CLSID goes into the approved list; the list key itself belongs to
    // the system.
    if (RecordMadeKeys(Machine, ApprovedKey))
      SetRegString(Machine, ApprovedKey, ODA_CLSID, "Ondavo shell extension");
  } else {
    // InProcServer32 goes before the class key that holds it.
    DeleteRegKey(Classes, ServerKey);
    DeleteRegKey(Classes, ClassKey);
    // Two passes: keys the application owns go whole, while the "Ondavo" entries under shared
    // classes lose only their default value, so the key is kept.
    for (const HandlerKey& handler : HandlerKeys)
      if (handler.DeleteKey) DeleteRegKey(Classes, handler.Path);
    for (const HandlerKey& handler : HandlerKeys)
      if (!handler.DeleteKey) DeleteRegValue(Classes, handler.Path, "");
    DeleteRegValue(Machine, ApprovedKey, ODA_CLSID);
  }
}

// Only the shared handler paths are passed here. Keys under the application's own classes are left
// to the removal of those classes.
void DeleteShellExtensionKeys() {
  DeleteMadeKeys(Classes, ServerKey);
  for (const HandlerKey& handler : HandlerKeys)
    if (handler.Shared) DeleteMadeKeys(Classes, handler.Path);
  DeleteMadeKeys(Machine, ApprovedKey);
  DeleteMadeKeys(Machine, AppPathKey);
}
