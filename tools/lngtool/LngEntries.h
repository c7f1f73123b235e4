// The translator's view of a language file: its entries with the comment
// lines above them, the entries kept for nothing, and the translator's own
// lines. What update carries forward and stats counts.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

struct FileEntry {
  std::string Key;   // as written
  std::string Body;  // between the quotes as written; the whole line for a line that is no entry
  std::string Text;  // the translation as the program reads it
  std::string What;  // the comment line above it, without "; " and the marks
  bool Marked;       // that comment line carries the untranslated mark
  bool Kept;         // written ;key="...": not read by the program
  bool Entry;        // false: a line that begins like a key but is no entry
  int Line;
};

struct TranslatorsFile {
  bool HasHeading;
  bool MarksKnown;                    // its note explains the untranslated mark
  std::vector<std::string> OwnLines;  // lines of the translator's own
  std::vector<FileEntry> Entries;     // in file order
};

// Everything from the heading on; zero bytes are dropped.
TranslatorsFile ReadTranslatorsFile(const std::string& bytes);

// The first entry the program would read for the text, or null.
const FileEntry* EntryFor(const TranslatorsFile& file, const std::string& key);

// A text still waits for its translator when it has no entry, or when its
// entry holds the English text and is marked so. In a file from before the
// marks the English text alone counts.
bool CountsAsUntranslated(const TranslatorsFile& file, const FileEntry* entry,
                          const SystemText& text);
