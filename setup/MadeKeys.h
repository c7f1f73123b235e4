// Keys the set-up makes where other programs' keys live (the shared classes,
// the machine's lists). Each is recorded before it is made, under
// HKEY_LOCAL_MACHINE\Software\Ondavo\Made, which only administrators can
// change, so that the removal deletes it again once it holds nothing.
#pragma once

#include "platform/System.h"

// Before path is written under root (the classes root or the machine's):
// records the first key on its way that does not exist, if one does not.
// False when that record could not be stored; the caller then makes nothing.
bool RecordMadeKeys(SysKey root, const char* path);
// Deletes path and its parents up to the first one recorded as made, each
// once it holds nothing; one that holds anything stays, and so do its
// parents. Nothing goes without a record.
void DeleteMadeKeys(SysKey root, const char* path);
