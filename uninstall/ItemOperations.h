// The calls that the deletion passes make on an item, in two ways: by its
// full path, on the 9x family, which knows no links and opens no folders;
// and on the NT family through the held folder it lies in, never through a
// path that another process could have changed on the way.
#pragma once

#include <stdint.h>

#include "platform/System.h"

// Where an item is.
struct Item {
  const char* Path;  // its full path, as the system reads it
  SysFile Folder;    // the held folder it lies in, for the calls through it
  const char* Name;  // its name there
};

struct ItemOperations {
  bool (*DeleteFile)(const Item& item);         // DeleteFileA: a file, or a link as itself
  bool (*RemoveDirectory)(const Item& item);    // RemoveDirectoryA: an empty folder, or a link
  uint32_t (*GetAttributes)(const Item& item);  // GetFileAttributesA
  // SetFileAttributesA with 0. Through held folders it clears no link, nor
  // a file that other names share, and says false then.
  bool (*ClearAttributes)(const Item& item);
};

extern const ItemOperations ItemsByName;
extern const ItemOperations ItemsInHeldFolders;
