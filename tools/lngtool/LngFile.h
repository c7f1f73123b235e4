// Writing and checking language files against the catalogue of the system's
// texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Catalogue.h"

// A complete language file: a note for the translator, the heading, then one
// comment line and one entry per text, with CR LF line ends. The entry's
// translation is what translate gives for the text.
std::string WriteLanguageFile(const std::vector<SystemText>& catalogue,
                              const std::function<std::string(const SystemText&)>& translate);

// The translation of a template: the system's own texts, 100*100, LTR.
std::string TemplateText(const SystemText& text);
// Accented and about a third longer, in code page 1252; scales of 125*115.
std::string PseudoText(const SystemText& text);
// The English texts written backwards, marked right to left.
std::string MirroredText(const SystemText& text);

// A text as it stands between the quotes of an entry.
std::string EscapeForEntry(const std::string& text);

struct Finding {
  int Line;  // 0 for the file as a whole
  bool Error;
  std::string Message;
};
std::vector<Finding> CheckLanguageFile(const std::string& bytes,
                                       const std::vector<SystemText>& catalogue);
