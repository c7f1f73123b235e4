// Writing language files for the catalogue of the system's texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Catalogue.h"

// The comment line above an entry ends with this while its text is still the
// English one and waits for a translator.
extern const char* const UntranslatedMark;
// The comment line above a kept entry begins with one of these: its text is no
// longer in the program, or it is a duplicate or a line that is no entry.
extern const char* const ObsoleteMark;
extern const char* const UnusedMark;
// The line that opens the block of those entries begins with this.
extern const char* const KeptHeadingStart;

// An entry as it is written: the comment line above it, then key="body".
struct WrittenEntry {
  std::string Comment;  // without the leading "; "
  std::string Key;
  std::string Body;  // between the quotes, as it stands in the file
  bool Kept;         // written as ;key="body": kept for the translator, unused
  bool Verbatim;     // Body is a whole line that is no entry (Key unused)
};

// A complete language file with CR LF line ends: a note for the translator,
// the heading, one comment line and one entry per text, the translator's own
// lines, and last the kept entries that the program does not use.
std::string ComposeLanguageFile(const std::vector<std::string>& translatorLines,
                                const std::vector<WrittenEntry>& entries,
                                const std::vector<WrittenEntry>& kept);

// A language file with one entry per text, its translation what translate
// gives; with markUntranslated every text's comment line carries the mark.
std::string WriteLanguageFile(const std::vector<SystemText>& catalogue,
                              const std::function<std::string(const SystemText&)>& translate,
                              bool markUntranslated = false);
// Whether the system's text needs a translator at all (scales and the
// direction are settings).
bool IsTranslatable(const SystemText& text);

// The translation of a template: the system's own texts, 100*100, LTR.
std::string TemplateText(const SystemText& text);
// Accented and about a third longer, in code page 1252; scales of 125*115.
std::string PseudoText(const SystemText& text);
// The English texts written backwards, marked right to left.
std::string MirroredText(const SystemText& text);

// A text as it stands between the quotes of an entry.
std::string EscapeForEntry(const std::string& text);
