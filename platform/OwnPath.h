// Whether the executable's own path, as the ANSI calls give it, is its real one.
#pragma once

// A name that the ANSI code page cannot hold comes back from
// GetModuleFileNameA with look-alikes (a plain "O" for a fullwidth one): a
// folder that anybody may make, not the installation. True when the wide
// path (GetModuleFileNameW) converts to the ANSI code page exactly and gives
// the same bytes; always on the 9x family, whose names are ANSI ones.
bool ExePathIsExact();
