/*
 * Rebuilds a language file from the catalogue. Each catalogue text gets its old entry's body when
 * one exists, or else its escaped default with the untranslated mark. Every old item that is not
 * taken is then written afterwards as a commented kept entry. The taken set and the written pairs
 * keep any old item from appearing twice, and ComposeLanguageFile puts the translator's own lines
 * between the two parts.
 */
#include "LngUpdate.h"

#include <set>
#include <utility>

#include "LngEntries.h"
#include "LngWriter.h"

bool UpdateLanguageFile(const std::string& old, const std::vector<SystemText>& catalogue,
                        std::string* updated, UpdateCounts* counts, std::string* error) {
  TranslatorsFile file = ReadTranslatorsFile(old);
  if (!file.HasHeading) {
    *error = "no heading ***messages***: not a language file";
    return false;
  }
  *counts = UpdateCounts{0, 0, 0};
  std::set<const FileEntry*> taken;
  std::vector<WrittenEntry> entries;
  for (const SystemText& text : catalogue) {
    const FileEntry* entry = EntryFor(file, text.Key);
    // Runs only when EntryFor finds nothing, and stops at the first marked entry with the same
    // key.
    for (size_t i = 0; !entry && i < file.Entries.size(); ++i)  // a kept one comes back
      if (file.Entries[i].Entry && file.Entries[i].Key == text.Key) entry = &file.Entries[i];
    bool mark = IsTranslatable(text) && CountsAsUntranslated(file, entry, text);
    if (entry) {
      taken.insert(entry);
      ++counts->Carried;
    }
    if (mark) ++counts->Untranslated;
    entries.push_back(WrittenEntry{text.What + (mark ? UntranslatedMark : ""), text.Key,
                                   entry ? entry->Body : EscapeForEntry(text.Default), false,
                                   false});
  }

  std::vector<WrittenEntry> kept;
  std::set<std::pair<std::string, std::string>> written;
  for (const FileEntry& entry : file.Entries) {
    // Pointer identity skips the items already carried over; an item whose key and body both
    // repeat an earlier one is written once.
    if (taken.count(&entry) || !written.insert({entry.Key, entry.Body}).second) continue;
    const SystemText* text = nullptr;
    for (const SystemText& t : catalogue)
      if (entry.Entry && t.Key == entry.Key) text = &t;
    std::string comment;
    if (text)
      comment = UnusedMark + ("duplicate of " + text->What);
    else if (!entry.Entry)
      comment = UnusedMark + std::string("not an entry");
    else
      comment = ObsoleteMark + (entry.What.empty() ? "no longer in the program" : entry.What);
    // A line that is no entry is written back as it stood, so nothing of it changes.
    kept.push_back(WrittenEntry{comment, entry.Key, entry.Body, true, !entry.Entry});
  }
  counts->Kept = (int)kept.size();
  *updated = ComposeLanguageFile(file.OwnLines, entries, kept);
  return true;
}
