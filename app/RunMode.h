// Reading the command line's switches, and the texts of the auxiliary runs.
#pragma once

#include <stddef.h>

enum RunMode { RunRemoval, RunSetup, RunWait, RunWarning, RunNothing };

// tail: the command line less the program's name. Sets *silent when the last
// switch is exactly "/s".
RunMode ChooseRunMode(const char* tail, bool* silent);

// The "/warning" message: string 5105, a line feed, then string 5106 with the
// executable's path. Cut to fit its buffer.
void ComposeWarning(char* message, size_t size, const char* exePath);
