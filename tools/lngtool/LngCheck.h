// The translator's check of a language file: every finding with its line, and
// for every text of the system what the program will show for it.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

struct Finding {
  int Line;  // 0 for the file as a whole
  bool Error;
  std::string Message;
};

enum KeyState {
  KeyTranslated,   // the program takes a line of the file for it
  KeyMissing,      // the file has no entry for it
  KeyUnreachable,  // the file has an entry, but the program never sees it
};

struct KeyOutcome {
  const SystemText* Text;
  KeyState State;
  std::string Translation;  // what the program shows, when translated
  int Line;                 // the line it comes from, when translated
  bool Error;               // an error concerns that line
};

struct CheckReport {
  std::vector<Finding> Findings;
  std::vector<KeyOutcome> Keys;  // in catalogue order
};

// The code pages whose double-byte characters may end in the byte of a
// backslash: 932, 936, 949 and 950.
const std::vector<unsigned>& DoubleByteCodePages();

// codePages: those the file may be written in, for the warning about
// double-byte characters whose second byte the program reads as a backslash.
CheckReport CheckLanguageFile(const std::string& bytes, const std::vector<SystemText>& catalogue,
                              const std::vector<unsigned>& codePages = DoubleByteCodePages());

// How many placeholders a string fills, read as FormatText reads them: "%s"
// is one, "%%" a literal percent sign.
int CountPlaceholders(const std::string& text);
