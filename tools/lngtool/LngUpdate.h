// Carrying a translator's work into the template of a new release.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

struct UpdateCounts {
  int Carried;       // texts and settings taken over from the old file
  int Untranslated;  // texts that are marked untranslated
  int Kept;          // entries kept at the end for nothing
};

// The current template with the old file's translations, scales and direction
// for every key that still exists, taken as they are written; new texts in
// English and marked untranslated; the translator's own lines after the
// entries; and, at the end as comments, the entries of texts that are gone,
// duplicates and lines that are no entries. Applied to its own result it
// changes nothing.
// False with a message when old is no language file.
bool UpdateLanguageFile(const std::string& old, const std::vector<SystemText>& catalogue,
                        std::string* updated, UpdateCounts* counts, std::string* error);
