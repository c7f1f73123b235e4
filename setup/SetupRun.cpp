#include "setup/SetupRun.h"

uint8_t SilentSetup = 0;
char GroupFolderPath[1024] = "";
