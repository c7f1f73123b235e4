// How much a folder tree holds, for the list of installed software.
#pragma once

#include <stdint.h>

// Bytes of every file in folder and its subfolders. A subfolder that is a
// junction or a symbolic link is not entered, since it may lead anywhere; a
// subfolder whose path does not fit 1024 bytes is not entered either.
uint64_t FolderTreeBytes(const char* folder);

// The same in KiB, rounded up, and at most 0xFFFFFFFF.
uint32_t FolderTreeKiB(const char* folder);
