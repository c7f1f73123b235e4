// The executable's runs as whole processes on the in-memory machine: each
// starts with fresh process-wide state, as after a real start, and ends with
// whatever it left open closed, as when the system ends a process.
#pragma once

#include <string>
#include <vector>

namespace sweep {

extern const char* const Folder;   // the installation folder
extern const char* const ExePath;  // uninstall.exe in it
extern const char* const ScriptPath;

// The installer's list, as paths: the items inside the folder it names (one
// more entry tries to leave the folder and names nothing of ours).
std::vector<std::string> ListedItems();

// A fresh machine with Ondavo installed by its installer (files and list),
// before any set-up: NT 5.0, no product key.
void InstallFiles();

// "uninstall.exe /setup /s", started in the installation folder. Returns the
// changes it asked of the machine.
std::vector<std::string> RunSilentSetup();
// "uninstall.exe", answered Yes; nothing runs when the executable is gone.
// When the run started its script, the script's work follows. Returns the
// changes the run asked of the machine (the script's own are not among them).
std::vector<std::string> RunRemoval();

// The removal's script lies whole in the temporary folder and the list is
// gone: all that is left of the run is to start the script.
bool ReadyToHandOver();

}  // namespace sweep
