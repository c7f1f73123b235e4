// OLE for the program's one thread, started when a run first needs it: the
// links are OLE objects, and the shell's other calls may hand work to
// extensions that are. Runs that touch none of them never start it.
#pragma once

// Starts OLE once; later calls do nothing.
void NeedOle();
// Shuts OLE down if NeedOle started it.
void EndOle();
