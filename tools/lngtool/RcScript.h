// What the translator's tool needs of the resource script: the string table
// and, for every dialog, its caption and control texts as its windows hold
// them at creation (RC escapes and doubled quotes resolved).
#pragma once

#include <map>
#include <string>
#include <vector>

struct RcControl {
  std::string Keyword;  // PUSHBUTTON, AUTOCHECKBOX, CONTROL, ...
  std::string Id;       // as written: a number, -1 or a symbol
  std::string Text;
  bool Numbered = false;  // Id is a number, or a macro of one from an included header
  long Number = 0;
};

struct RcDialog {
  std::string Name;
  std::string Caption;
  std::vector<RcControl> Controls;  // in template order
};

struct RcScript {
  std::map<unsigned, std::string> Strings;
  std::vector<RcDialog> Dialogs;  // in script order
};

// Reads the script and the headers it includes with quotes (for #define
// macros of strings and numbers). A header is looked up beside the script,
// then in each of the include folders in turn. False with a message naming
// file and line on failure.
bool ReadRcScript(const std::string& path, RcScript* script, std::string* error,
                  const std::vector<std::string>& includeFolders = {});

// The same from text; headers are looked up beside folder first.
bool ParseRcScript(const std::string& text, const std::string& folder, RcScript* script,
                   std::string* error, const std::vector<std::string>& includeFolders = {});
