// Where the process looks for a library that it, or a library of the
// system, loads by name.
#pragma once

// Limits the search to the system folder where the system offers that, and
// otherwise takes the current folder out of it. Called first thing at start.
void RestrictLibrarySearch();
