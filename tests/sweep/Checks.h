// What the sweep compares and checks on the in-memory machine.
#pragma once

#include "platform/System.h"

#include <string>
#include <vector>

namespace sweep {

// The classes as a run with an administrator's rights on Windows 2000 and
// later works on them: the machine's own key, HKLM\Software\Classes, instead
// of the classes root. Set for the prior states that run so.
extern bool MachineClasses;
// Where a key of the classes lies for the runs: its root and full path.
SysKey ClassesRoot();
std::string ClassesPath(const std::string& path);

// The whole registry and every file with its contents.
std::string Snapshot();
// The same without the executable, its folder and the script: what a
// removal stopped as it handed over to its script leaves behind.
std::string SnapshotBesideHandOver();

// An extension as another program sees it: its class (or "<no key>"), its
// content type, and its new-file entry's "FileName" and "NullFile".
std::string ExtensionState(const std::string& extension);
// The backup of an extension's previous state (the machine's copy, else the
// one under the product key), in the same form; "<none>" when it holds no
// backup.
std::string BackupState(const std::string& extension);

// The changes the machine recorded that fall outside the product's keys, the
// listed items and the link places.
std::vector<std::string> ChangesOutside(const std::vector<std::string>& changes);

}  // namespace sweep
