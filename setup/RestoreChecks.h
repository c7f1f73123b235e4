// What an association backup may give back to the machine. The restore runs
// with the rights of the machine's classes, so a backup's values are checked
// before they are written.
#pragma once

// A class name that exists under the classes root, names one key (no
// backslash) and is none of the classes that run the file they open.
bool RestorableClass(const char* className);
// The class of a backup under the user's own key, where the machine keeps no
// copy (earlier versions kept backups only there), whatever the user wrote:
// besides RestorableClass, it is one of the machine's own classes, and none
// of its verbs runs the opened file itself or hands it to a program of the
// Windows folder (those run scripts, libraries, control-panel items and
// installer packages).
bool UserBackupClassTrusted(const char* className);
// A new-file template given back: a file name of the system's templates
// folder, or a full path on a local drive; never one on another computer,
// a device or a stream.
bool RestorableTemplate(const char* path);
