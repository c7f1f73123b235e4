// The removal run and the self-removal script.
#pragma once

// How far a removal run got.
enum RemovalOutcome {
  RemovalNothingChanged,    // no folder, the question answered No, or no list file
  RemovalScriptNotWritten,  // integration and listed items gone; the script could not be written
  RemovalScriptNotStarted,  // ... the script written, but its interpreter did not start
  RemovalScriptStarted,     // the script runs: the process must end now, it waits for that
};

// quiet: no question and no message box, and the script tells nobody when
// the executable stays.
RemovalOutcome RunUninstall(bool quiet);
void RemoveIntegration();
// exePath: the executable's full path. One of the three script outcomes.
// listFile, when not null, is deleted once the script is written, before it
// starts: while it is there, a run cut short can be run again in full.
RemovalOutcome WriteRemovalScript(const char* exePath, bool quiet, const char* listFile = nullptr);
