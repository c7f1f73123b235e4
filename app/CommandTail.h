// The command-line tail: what follows the program's own name.
#pragma once

// The tail of a whole command line (GetCommandLineA): a quoted program name
// ends at its closing quote, an unquoted one at the first blank or tab; the
// blanks and tabs after it are skipped. Points into commandLine.
const char* CommandTail(const char* commandLine);
