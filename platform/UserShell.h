// Opening files, folders and web addresses for the signed-in user. A run with
// administrators' rights opens nothing itself: the shell's handler lookup
// reads the user's own classes (HKEY_CURRENT_USER\Software\Classes), which
// the user's unelevated programs can change, and what it starts would run
// with the run's rights. It hands the name to the user's running shell
// instead, which opens it unelevated, as the user.
#pragma once

// Starts <Windows folder>\explorer.exe "target" by its full path: the running
// shell takes the name over and opens it in its own context. False, with
// nothing started, when no shell runs, the shell runs elevated too, or target
// cannot travel as one quoted argument.
bool OpenInUserShell(const char* target);

// Opens target as the user would: ShellExecuteA with "open" when the run is
// not elevated, else through OpenInUserShell.
void OpenForUser(const char* target);
