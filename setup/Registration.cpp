/*
 * Writes and removes the application's registration in the shared classes root and the machine's
 * hive. Each key it would create in a shared place is first recorded through RecordMadeKeys, and
 * removal deletes such keys through DeleteMadeKeys once they hold nothing. The Capabilities keys
 * under Software\Ondavo are written without a record and deleted as whole trees. ForEachExtension
 * walks ArchiveTypes through NextExtension, so registration and removal cover the same extensions
 * whatever the user ticked.
 */
#include "setup/Registration.h"

#include "localisation/ExtResource.h"
#include "platform/Helpers.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "setup/MadeKeys.h"
#include "setup/SetupOptions.h"

namespace {

SysKey const Classes = SYS_HKEY_CLASSES_ROOT;
SysKey const Machine = SYS_HKEY_LOCAL_MACHINE;

const char* const ApplicationKey = "Applications\\Ondavo.exe";
const char* const ApplicationCommandKey = "Applications\\Ondavo.exe\\shell\\open\\command";
const char* const ApplicationIconKey = "Applications\\Ondavo.exe\\DefaultIcon";
const char* const SupportedTypesKey = "Applications\\Ondavo.exe\\SupportedTypes";
// Under HKEY_LOCAL_MACHINE.
const char* const CapabilitiesKey = "Software\\Ondavo\\Capabilities";
const char* const FileAssociationsKey = "Software\\Ondavo\\Capabilities\\FileAssociations";
const char* const RegisteredApplicationsKey = "Software\\RegisteredApplications";
const char* const RegisteredName = "Ondavo";

// For ".zip" the key is ".zip\OpenWithProgids"; the same extension fails here in both directions,
// so removal skips exactly what registration skipped.
bool OpenWithKey(char* key, size_t size, const char* extension) {
  return FormatText(key, size, "%s\\OpenWithProgids", extension);
}

// Every extension of every archive type, with the class it would get.
template <typename Visit>
void ForEachExtension(Visit visit) {
  for (const ArchiveType& type : ArchiveTypes) {
    const char* cursor = type.Extensions;
    // NextExtension cuts a longer extension to 31 bytes but still moves past all of it.
    char extension[32];
    while (NextExtension(&cursor, extension, sizeof(extension))) visit(extension, type.ClassName);
  }
}

// A read that fails gives "absent": something counts as gone only when two
// reads agree.
bool ValueGone(SysKey root, const char* path, const char* name) {
  return !RegValuePresent(root, path, name) && !RegValuePresent(root, path, name);
}
bool KeyGone(SysKey root, const char* path) {
  return !RegKeyPresent(root, path) && !RegKeyPresent(root, path);
}

}  // namespace

void RegisterApplication() {
  char program[1024];
  // Without the program's path nothing at all is written.
  if (!ExeSiblingPath(program, sizeof(program), "Ondavo.exe")) return;
  char open[1100], icon[1100];
  // For C:\P\Ondavo.exe the command is "C:\P\Ondavo.exe" "%1" (the %% gives one %), and the icon
  // is C:\P\Ondavo.exe,0.
  FormatText(open, sizeof(open), "\"%s\" \"%%1\"", program);
  FormatText(icon, sizeof(icon), "%s,0", program);
  // The keys it makes in the shared classes are recorded first, so that
  // the removal leaves none of them behind.
  ForEachExtension([](const char* extension, const char* className) {
    char key[64];
    // The value is named after the class and holds nothing; an extension whose record fails gets
    // no value.
    if (OpenWithKey(key, sizeof(key), extension) && RecordMadeKeys(Classes, key))
      RegKeyWriter(Classes, key).SetEmpty(className);
  });
  // The subkeys below lie under ApplicationKey, so its single record covers them all.
  if (RecordMadeKeys(Classes, ApplicationKey)) {
    SetRegString(Classes, ApplicationKey, "FriendlyAppName", LoadText(StrDisplayName));
    SetRegString(Classes, ApplicationCommandKey, "", open);
    SetRegString(Classes, ApplicationIconKey, "", icon);
    RegKeyWriter types(Classes, SupportedTypesKey);
    ForEachExtension([&types](const char* extension, const char*) { types.SetEmpty(extension); });
  }
  {
    // Software\Ondavo is the application's own, so no record is kept.
    RegKeyWriter capabilities(Machine, CapabilitiesKey);
    capabilities.SetString("ApplicationName", LoadText(StrDisplayName));
    capabilities.SetString("ApplicationDescription", LoadText(StrAppDescription));
    capabilities.SetString("ApplicationIcon", icon);
  }
  {
    RegKeyWriter associations(Machine, FileAssociationsKey);
    ForEachExtension([&associations](const char* extension, const char* className) {
      // For example ".tgz" maps to "Ondavo" and ".zip" to "Ondavo.ZIP".
      associations.SetString(extension, className);
    });
  }
  // Listed last, once what it names is there.
  if (RecordMadeKeys(Machine, RegisteredApplicationsKey))
    SetRegString(Machine, RegisteredApplicationsKey, RegisteredName, CapabilitiesKey);
}

bool UnregisterOpenWith(const char* extension, const char* className) {
  char key[64];
  // A key that cannot be formed was never written, so there is nothing to remove.
  if (!OpenWithKey(key, sizeof(key), extension)) return true;
  DeleteRegValue(Classes, key, className);
  DeleteMadeKeys(Classes, key);
  return ValueGone(Classes, key, className);
}

bool UnregisterApplication() {
  // The list's entry goes first, so that it never names what is gone.
  DeleteRegValue(Machine, RegisteredApplicationsKey, RegisteredName);
  DeleteMadeKeys(Machine, RegisteredApplicationsKey);
  // Checked before the rest is deleted, while the entry's key may still be there.
  bool gone = ValueGone(Machine, RegisteredApplicationsKey, RegisteredName);
  DeleteRegTree(Machine, CapabilitiesKey);
  ForEachExtension([&gone](const char* extension, const char* className) {
    // The call comes first so that every extension is still unregistered after one has failed.
    gone = UnregisterOpenWith(extension, className) && gone;
  });
  DeleteRegTree(Classes, ApplicationKey);
  // Removes the recorded key on the way to ApplicationKey once it holds nothing; one another
  // program still uses stays.
  DeleteMadeKeys(Classes, ApplicationKey);
  // Each check reads twice, so a failed read cannot make this true on its own.
  return gone && KeyGone(Machine, CapabilitiesKey) && KeyGone(Classes, ApplicationKey);
}
