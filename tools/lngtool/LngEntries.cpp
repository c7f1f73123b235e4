/*
 * Builds the translator's view of a language file from the heading on. Zero bytes are stripped
 * first, the rest is split with SplitLngLines, and each line that begins with eight hex digits
 * becomes a FileEntry; a line of ';' plus such a key becomes a kept entry. A ';' comment line
 * directly above an entry, and not already claimed, becomes that entry's What. Lines that no entry
 * claims, other than kept headings, are collected as the translator's own lines, which EntryFor
 * and CountsAsUntranslated never look at.
 */
#include "LngEntries.h"

#include <ctype.h>
#include <string.h>

#include "LngReading.h"
#include "LngWriter.h"

namespace {

bool BeginsWithKey(const std::string& text) {
  if (text.size() < 8) return false;
  for (size_t i = 0; i < 8; ++i)
    if (!isxdigit((unsigned char)text[i])) return false;
  return true;
}

// The text must not be empty; lines from SplitLngLines never are.
bool IsKeptLine(const std::string& text) { return text[0] == ';' && BeginsWithKey(text.substr(1)); }

bool IsKeptHeading(const std::string& text) {
  return text.compare(0, strlen(KeptHeadingStart), KeptHeadingStart) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TranslatorsFile ReadTranslatorsFile(const std::string& bytes) {
  TranslatorsFile file{false, false, {}, {}};
  std::string clean;
  // All later offsets index clean, not bytes. Line numbers still match the file because a zero
  // byte never ends a line.
  for (char c : bytes)
    if (c) clean += c;
  // Matches the heading's first thirteen characters, so the written "***messages***" is found as
  // well.
  size_t heading = clean.find("***messages**");
  if (heading == std::string::npos) return file;
  file.HasHeading = true;
  // The note of files written since the marks exist explains them.
  file.MarksKnown = clean.substr(0, heading).find(UntranslatedMark) != std::string::npos;

  std::vector<LngLine> lines =
      SplitLngLines(clean, heading, clean.size(), LngLineNumberAt(clean, heading));
  std::vector<bool> used(lines.size(), false);
  // Lines[0] starts at the heading, so it can never be an entry or a What.
  used[0] = true;  // the heading's line
  for (size_t i = 1; i < lines.size(); ++i) {
    const LngLine& line = lines[i];
    bool kept = IsKeptLine(line.Text);
    if (!kept && !BeginsWithKey(line.Text)) continue;
    used[i] = true;
    std::string text = line.Text.substr(kept ? 1 : 0);
    std::string raw =
        clean.substr(line.Start + (kept ? 1 : 0), line.End - line.Start - (kept ? 1 : 0));
    FileEntry entry{text.substr(0, 8), raw, "", "", false, kept, LooksLikeEntry(text), line.Number};
    if (entry.Entry) {
      // from is the raw offset where the translation begins. For raw 0123abcd="a\"b" the text
      // reads 0123abcd="a"b", the last quote is at 13, Text is a"b, and Body is raw[10,
      // RawOffsetOf(raw, 13) = 14), which is a\"b.
      size_t from = RawOffsetOf(raw, 10);
      size_t quote = text.rfind('"');
      bool closed = quote != std::string::npos && quote >= 10;
      entry.Text = closed ? text.substr(10, quote - 10) : text.substr(10);
      entry.Body = raw.substr(from, (closed ? RawOffsetOf(raw, quote) : raw.size()) - from);
      // Without a closing quote the line may end in a lone backslash, which
      // the quote that an entry gets would turn into an escaped quote.
      if (!closed && RawOffsetOf(raw, text.size() - 1) == raw.size() - 1 && raw.back() == '\\')
        entry.Body += '\\';
    }
    const LngLine& above = lines[i - 1];
    // The comment must be on the file line just above, so a blank line between them breaks the
    // link. Checking used stops a comment already taken as the previous line's What from being
    // claimed twice.
    if (i > 1 && above.Number == line.Number - 1 && above.Text[0] == ';' &&
        !IsKeptLine(above.Text) && !IsKeptHeading(above.Text) && !used[i - 1]) {
      used[i - 1] = true;
      std::string what = clean.substr(above.Start, above.End - above.Start);
      what = what.substr(what.size() > 1 && what[1] == ' ' ? 2 : 1);
      // Each mark is removed at most once and only at the start, first the obsolete mark and then
      // the unused one.
      for (const char* mark : {ObsoleteMark, UnusedMark})
        if (what.compare(0, strlen(mark), mark) == 0) what = what.substr(strlen(mark));
      if (EndsWith(what, UntranslatedMark)) {
        what.resize(what.size() - strlen(UntranslatedMark));
        entry.Marked = true;
      }
      entry.What = what;
    }
    file.Entries.push_back(entry);
  }
  for (size_t i = 1; i < lines.size(); ++i)
    if (!used[i] && !IsKeptHeading(lines[i].Text))
      file.OwnLines.push_back(clean.substr(lines[i].Start, lines[i].End - lines[i].Start));
  return file;
}

// The key is compared exactly as written, so an entry whose key is in upper case is never found
// for a lower-case key.
const FileEntry* EntryFor(const TranslatorsFile& file, const std::string& key) {
  for (const FileEntry& entry : file.Entries)
    if (entry.Entry && !entry.Kept && entry.Key == key) return &entry;
  return nullptr;
}

bool CountsAsUntranslated(const TranslatorsFile& file, const FileEntry* entry,
                          const SystemText& text) {
  if (!entry) return true;
  // When the note mentions the mark, an entry equal to the English text but unmarked counts as
  // translated.
  return entry->Text == text.English && (entry->Marked || !file.MarksKnown);
}
