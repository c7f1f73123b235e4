// Where the set-up writes and deletes links on the NT family: a special
// folder, held open with the folders on its way for as long as links are
// written or deleted there, so that nobody can rename or replace them
// meanwhile; the links go through its handle.
//
// The per-user folders (desktop, Start menu, Programs) come from the user's
// registry, which the user's unelevated programs can point anywhere: at the
// all-users StartUp folder, or at a folder whose "Ondavo" is a link to
// somebody else's tree. A run with administrators' rights uses one only when
// it lies in the user's profile, as the machine records it, and every folder
// from the profile down to it is a plain one, no junction or symbolic link.
// A run with the user's own rights, who could change those places anyway,
// and the all-users Programs folder, which only administrators can set,
// take the folder as the shell gives it.
#pragma once

#include "platform/System.h"

class LinkPlace {
 public:
  LinkPlace() : Count(0) { Path[0] = 0; }
  ~LinkPlace() { Close(); }

  // Looks the special folder up and holds it; false when the lookup fails,
  // the folder is not one to use, or it cannot be held now.
  bool Open(int csidl);
  void Close();
  // The held folder and its full path (valid after Open succeeded).
  SysFile Folder() const { return Held[Count - 1]; }
  const char* FolderPath() const { return Path; }

 private:
  enum { MaxDepth = 16 };  // the profile and the folders below it
  bool Hold(const char* root, const char* below);

  int Count;
  SysFile Held[MaxDepth];
  char Path[1024];

  LinkPlace(const LinkPlace&);
  LinkPlace& operator=(const LinkPlace&);
};

// The rest of path below folder: "" for the folder itself, null when path
// does not lie in it. Single-byte letters are compared without regard to
// case, double-byte characters as they are.
const char* BelowFolder(const char* path, const char* folder);
