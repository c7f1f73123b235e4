// Reading the command line's switches, the removal run's exit code, and the
// texts of the auxiliary runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum RunMode {
  RunRemoval,          // no switch: the removal, exit code 0 whatever happens
  RunSetup,            // "/setup"
  RunWait,             // "/wait"
  RunWarning,          // "/warning"
  RunNothing,          // any other switch: exit code 1639
  RunUninstallSwitch,  // "/uninstall": the removal, its outcome in the exit code
  RunModify,           // "/modify": the set-up, in the executable's folder
};

// Exit codes besides 0 that a run ends with.
enum : uint32_t {
  ExitNothingChanged = 1,       // the set-up or "/uninstall" changed nothing
  ExitInvalidCommandLine = 1639,  // switches that run nothing, as other installers say it
};

// What the switch rules read of a command-line tail: the tail without its
// modifiers ("/norestart", anywhere) and without the blanks and tabs that end
// it. False when it does not fit out's size bytes.
bool SwitchText(const char* tail, char* out, size_t size);

// tail: the command line less the program's name. Sets *silent when the last
// switch is exactly "/s". The rules read the tail's SwitchText.
RunMode ChooseRunMode(const char* tail, bool* silent);

// The removal run. When its script has started the process ends here with 0,
// since the script waits for that. Otherwise returns the exit code: for
// "/uninstall" (withExitCode) 1 when nothing changed and 2 when the script
// could not be written or started; without a switch always 0.
uint32_t RunRemovalMode(bool withExitCode, bool quiet);

// Makes the executable's folder the current folder, as the set-up expects.
bool EnterExeFolder();

// Whether a set-up may run: the executable's path is its real one
// (ExePathIsExact), and, fromAnyFolder ("/modify"), its folder is now the
// current folder. Otherwise the set-up registers nothing.
bool SetupMayRun(bool fromAnyFolder);

// The "/warning" message: string 5105, a line feed, then string 5106 with the
// executable's path. Cut to fit its buffer.
void ComposeWarning(char* message, size_t size, const char* exePath);
