// What the sweep compares and checks on the in-memory machine.
#pragma once

#include <string>
#include <vector>

namespace sweep {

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
