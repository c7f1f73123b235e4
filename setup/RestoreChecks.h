// What an association backup may give back to the machine. The backup lies
// under the user's own key, while the restore runs with the rights of the
// machine's classes, so its values are checked before they are written.
#pragma once

// A class name that exists under the classes root, names one key (no
// backslash) and is none of the classes that run the file they open.
bool RestorableClass(const char* className);
// A new-file template path that does not lead to another computer.
bool RestorableTemplate(const char* path);
