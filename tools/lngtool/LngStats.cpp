/*
 * Counts, for each group of texts, how many of the catalogue's translatable texts a language file
 * translates or leaves untranslated, and how many of its entries have keys the catalogue no longer
 * has, then prints the counts as a table. TranslationStats builds the rows in a fixed order
 * (strings, each system dialog, other) and appends their sum, and FormatStats only formats the
 * rows it is given.
 */
#include "LngStats.h"

#include <stdio.h>

#include "LngEntries.h"

namespace {

// The group of a text or an obsolete entry, by the first word of what it is.
std::string GroupOf(const std::string& what) {
  // With no space, find gives npos and the whole of what becomes the word.
  std::string word = what.substr(0, what.find(' '));
  if (word == "string") return "strings";
  for (const std::string& dialog : SystemDialogs())
    if (word == dialog) return dialog;
  return "other";
}

}  // namespace

std::vector<StatsRow> TranslationStats(const std::string& bytes,
                                       const std::vector<SystemText>& catalogue) {
  std::vector<StatsRow> rows = {{"strings", 0, 0, 0}};
  for (const std::string& dialog : SystemDialogs()) rows.push_back({dialog, 0, 0, 0});
  rows.push_back({"other", 0, 0, 0});
  // An unknown group falls to the last row, which is "other" as long as it has not been popped.
  auto row = [&](const std::string& group) -> StatsRow& {
    for (StatsRow& r : rows)
      if (r.Group == group) return r;
    return rows.back();
  };

  TranslatorsFile file = ReadTranslatorsFile(bytes);
  for (const SystemText& text : catalogue) {
    if (text.Kind != KindString && text.Kind != KindDialogText) continue;
    StatsRow& r = row(GroupOf(text.What));
    // Without the heading no entry is looked up, so every text is judged as having none.
    if (CountsAsUntranslated(file, file.HasHeading ? EntryFor(file, text.Key) : nullptr, text))
      ++r.Untranslated;
    else
      ++r.Translated;
  }
  for (const FileEntry& entry : file.Entries) {
    if (!entry.Entry) continue;
    bool current = false;
    for (const SystemText& text : catalogue) current = current || text.Key == entry.Key;
    if (!current) ++row(GroupOf(entry.What)).Obsolete;
  }

  if (rows.back().Obsolete == 0) rows.pop_back();
  StatsRow all{"all", 0, 0, 0};
  for (const StatsRow& r : rows) {
    all.Translated += r.Translated;
    all.Untranslated += r.Untranslated;
    all.Obsolete += r.Obsolete;
  }
  rows.push_back(all);
  return rows;
}

std::string FormatStats(const std::vector<StatsRow>& rows) {
  std::string out;
  char line[160];
  snprintf(line, sizeof(line), "%-14s %10s %12s %8s %8s\n", "", "translated", "untranslated",
           "obsolete", "percent");
  out += line;
  for (const StatsRow& r : rows) {
    // For 199 translated of 200 texts the percentage is 99%, and a row without texts prints a dash
    // instead of dividing by zero.
    int texts = r.Translated + r.Untranslated;
    // Rounded down, so that 100% means nothing is left.
    std::string percent = texts ? std::to_string(r.Translated * 100 / texts) + "%" : "-";
    snprintf(line, sizeof(line), "%-14s %10d %12d %8d %8s\n", r.Group.c_str(), r.Translated,
             r.Untranslated, r.Obsolete, percent.c_str());
    out += line;
  }
  return out;
}
