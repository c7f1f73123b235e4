// How far a translation has come: per dialog and for the strings.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

struct StatsRow {
  std::string Group;  // "strings", a dialog's name, "other" or "all"
  int Translated;
  int Untranslated;
  int Obsolete;
};

// One row for the strings, one per dialog, one for obsolete entries that
// belong to neither (only when there are some), and the sum last.
std::vector<StatsRow> TranslationStats(const std::string& bytes,
                                       const std::vector<SystemText>& catalogue);

// The rows as a table with the percentage translated.
std::string FormatStats(const std::vector<StatsRow>& rows);
