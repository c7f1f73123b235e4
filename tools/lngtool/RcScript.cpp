/*
 * Extracts the string table and the dialog texts from a resource script in two passes. Tokenize
 * turns the text into words, strings and punctuation and drops comments. It reads quoted #include
 * headers recursively, only for their #define macros, and replaces each use of a string macro with
 * its string. One Macros object is shared by the script and all its headers, so a definition
 * applies to everything tokenized after it. ParseRcScript then walks the tokens, hands STRINGTABLE
 * blocks and name DIALOG or DIALOGEX blocks to their parsers, and skips every other BEGIN or brace
 * block whole.
 */
#include "RcScript.h"

#include <ctype.h>
#include <stdlib.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

enum TokenKind { Word, String, Punct };

// Line is the line the token's first character stands on, used in messages.
struct Token {
  TokenKind Kind;
  std::string Text;
  int Line;
};

struct Macros {
  // A later #define of the same name replaces the earlier one. A String value is substituted while
  // tokenizing, a Word value only when an id is resolved.
  std::map<std::string, Token> Values;  // name -> its single token
  std::vector<std::string> IncludeFolders;  // searched after the script's own
};

bool ReadFileText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// One quoted string starting at text[i] == '"'; i ends after its closing quote.
// Doubled quotes stand for one, and backslash escapes are resolved as the
// resource compiler does.
bool ReadString(const std::string& text, size_t* i, std::string* out) {
  // On success i points after the closing quote; on failure it is left unchanged and out holds
  // what was read so far.
  size_t p = *i + 1;
  out->clear();
  while (p < text.size()) {
    char c = text[p];
    if (c == '"') {
      if (p + 1 < text.size() && text[p + 1] == '"') {
        *out += '"';
        p += 2;
        continue;
      }
      *i = p + 1;
      return true;
    }
    // A string may not run past its line: a raw line feed counts as unterminated, as does reaching
    // the end of the text.
    if (c == '\n') return false;
    if (c == '\\' && p + 1 < text.size()) {
      char e = text[p + 1];
      p += 2;
      switch (e) {
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'a': *out += '\a'; break;
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        // Up to four hex digits are read; with none at all, a zero byte is added.
        case 'x': {
          int value = 0, digits = 0;
          while (digits < 4 && p < text.size() && isxdigit((unsigned char)text[p])) {
            value = value * 16 + (isdigit((unsigned char)text[p]) ? text[p] - '0'
                                                                 : tolower(text[p]) - 'a' + 10);
            ++p;
            ++digits;
          }
          *out += (char)value;
          break;
        }
        default:
          // One to three octal digits, so \101 gives 65 and \0 a zero byte; any other escaped
          // character keeps its backslash.
          if (e >= '0' && e <= '7') {
            int value = e - '0', digits = 1;
            while (digits < 3 && p < text.size() && text[p] >= '0' && text[p] <= '7') {
              value = value * 8 + (text[p++] - '0');
              ++digits;
            }
            *out += (char)value;
          } else {
            *out += '\\';
            *out += e;
          }
      }
      continue;
    }
    *out += c;
    ++p;
  }
  return false;
}

bool Tokenize(const std::string& text, const std::string& name, const std::string& folder,
              Macros* macros, std::vector<Token>* tokens, std::string* error, int depth);

bool IncludeHeader(const std::string& file, const std::string& folder, Macros* macros,
                   std::string* error, int depth) {
  // An empty folder means the current one. Headers included by a header are also looked up beside
  // folder, not beside the including header, because folder is passed on unchanged.
  std::string path = folder.empty() ? file : folder + "/" + file;
  std::string text;
  bool read = ReadFileText(path, &text);
  // The include folders are tried in order and the first readable file wins; the error names only
  // the first path tried.
  for (size_t i = 0; !read && i < macros->IncludeFolders.size(); ++i)
    read = ReadFileText(macros->IncludeFolders[i] + "/" + file, &text);
  if (!read) {
    *error = "cannot read " + path;
    return false;
  }
  std::vector<Token> ignored;  // only a header's macros are of interest
  return Tokenize(text, path, folder, macros, &ignored, error, depth + 1);
}

bool Tokenize(const std::string& text, const std::string& name, const std::string& folder,
              Macros* macros, std::vector<Token>* tokens, std::string* error, int depth) {
  // The script is depth 0 and headers up to depth 8 are read; this also stops a header that
  // includes itself.
  if (depth > 8) {
    *error = name + ": includes nested too deeply";
    return false;
  }
  int line = 1;
  // Stays true until the first token of a line, because whitespace and comments do not clear it;
  // only then is # a directive.
  bool lineStart = true;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (isspace((unsigned char)c)) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      // An unclosed block comment swallows the rest of the text, and the line feeds inside it are
      // still counted.
      if (end == std::string::npos) end = text.size();
      for (size_t k = i; k < end; ++k)
        if (text[k] == '\n') ++line;
      i = end + 2;
      continue;
    }
    if (c == '#' && lineStart) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      std::string directive = text.substr(i + 1, end - i - 1);
      std::istringstream words(directive);
      std::string keyword;
      words >> keyword;
      if (keyword == "include") {
        std::string target;
        words >> target;
        // Only quoted includes are read; an angle-bracket include is ignored. The quotes are cut
        // off as the first and last characters.
        if (target.size() > 2 && target[0] == '"') {
          if (!IncludeHeader(target.substr(1, target.size() - 2), folder, macros, error, depth))
            return false;
        }
      } else if (keyword == "define") {
        std::string macro;
        words >> macro;
        // The value starts right after the macro's name, which is searched for only behind the
        // word define, so a name that also occurs inside define is not found there.
        size_t at = directive.find(macro, directive.find("define") + 6) + macro.size();
        std::string value = directive.substr(at);
        size_t v = value.find_first_not_of(" \t\r");
        // A define without a value records nothing. For #define IDC_OK 1001 the token is the Word
        // 1001, with trailing spaces and CR trimmed.
        if (!macro.empty() && v != std::string::npos) {
          Token token{Word, "", line};
          if (value[v] == '"') {
            std::string s;
            size_t p = v;
            if (!ReadString(value, &p, &s)) {
              *error = name + ":" + std::to_string(line) + ": unterminated string";
              return false;
            }
            token = Token{String, s, line};
          } else {
            size_t e = value.find_last_not_of(" \t\r");
            token.Text = value.substr(v, e - v + 1);
          }
          macros->Values[macro] = token;
        }
      }
      // Stopping at the line feed lets the main loop count the line and set lineStart again.
      i = end;
      continue;
    }
    lineStart = false;
    if (c == '"') {
      std::string s;
      int at = line;
      if (!ReadString(text, &i, &s)) {
        *error = name + ":" + std::to_string(at) + ": unterminated string";
        return false;
      }
      tokens->push_back(Token{String, s, at});
      continue;
    }
    // Identifiers and numbers alike become Word tokens; a minus sign before a number is a separate
    // Punct token.
    if (isalnum((unsigned char)c) || c == '_') {
      size_t start = i;
      while (i < text.size() && (isalnum((unsigned char)text[i]) || text[i] == '_')) ++i;
      std::string word = text.substr(start, i - start);
      auto macro = macros->Values.find(word);
      // Only string macros are replaced here; a number macro stays as its name for ResolveId and
      // ParseStringTable.
      if (macro != macros->Values.end() && macro->second.Kind == String)
        tokens->push_back(Token{String, macro->second.Text, line});
      else
        tokens->push_back(Token{Word, word, line});
      continue;
    }
    tokens->push_back(Token{Punct, std::string(1, c), line});
    ++i;
  }
  return true;
}

// Case-insensitive: word must be given in upper case, and begin, Begin or BEGIN all match it.
bool Is(const Token& t, const char* word) {
  if (t.Kind != Word) return false;
  std::string a = t.Text;
  for (char& ch : a) ch = (char)toupper((unsigned char)ch);
  return a == word;
}
bool IsOpen(const Token& t) { return Is(t, "BEGIN") || (t.Kind == Punct && t.Text == "{"); }
bool IsClose(const Token& t) { return Is(t, "END") || (t.Kind == Punct && t.Text == "}"); }

const std::set<std::string>& TextControls() {
  // Controls whose first argument is their text; CONTROL belongs here because its text also comes
  // first.
  static const std::set<std::string> set = {
      "PUSHBUTTON", "DEFPUSHBUTTON", "PUSHBOX",        "GROUPBOX", "AUTOCHECKBOX",
      "CHECKBOX",   "STATE3",        "AUTO3STATE",     "RADIOBUTTON", "AUTORADIOBUTTON",
      "LTEXT",      "CTEXT",         "RTEXT",          "CONTROL"};
  return set;
}
const std::set<std::string>& PlainControls() {
  static const std::set<std::string> set = {"EDITTEXT", "COMBOBOX", "LISTBOX", "SCROLLBAR",
                                            "ICON"};
  return set;
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = (char)toupper((unsigned char)ch);
  return s;
}

bool IsControlKeyword(const Token& t) {
  if (t.Kind != Word) return false;
  std::string u = Upper(t.Text);
  return TextControls().count(u) || PlainControls().count(u);
}

std::string Where(const Token& t) { return "line " + std::to_string(t.Line); }

// The number an id stands for, directly or through a macro.
void ResolveId(const Macros& macros, RcControl* control) {
  std::string number = control->Id;
  auto macro = macros.Values.find(number);
  // Only a Word macro is followed, and only one level deep.
  if (macro != macros.Values.end() && macro->second.Kind == Word) number = macro->second.Text;
  char* end = nullptr;
  // Base 0 reads 0x3E9 and 1001 alike. Numbered is set only when the whole id is a number, so an
  // undefined symbol such as IDOK gives Numbered false and Number 0.
  long value = strtol(number.c_str(), &end, 0);
  control->Numbered = !number.empty() && !*end;
  control->Number = control->Numbered ? value : 0;
}

bool ParseDialog(const std::vector<Token>& tokens, size_t* pos, const Macros& macros,
                 RcDialog* dialog, std::string* error) {
  size_t p = *pos;
  // Before the body only CAPTION is read; STYLE, FONT and other statements, including their
  // strings, are passed over.
  while (p < tokens.size() && !IsOpen(tokens[p])) {
    if (Is(tokens[p], "CAPTION")) {
      if (p + 1 >= tokens.size() || tokens[p + 1].Kind != String) {
        *error = Where(tokens[p]) + ": CAPTION without a string";
        return false;
      }
      dialog->Caption = tokens[++p].Text;
    }
    ++p;
  }
  if (p >= tokens.size()) {
    *error = "dialog " + dialog->Name + " has no BEGIN";
    return false;
  }
  ++p;
  while (p < tokens.size() && !IsClose(tokens[p])) {
    if (!IsControlKeyword(tokens[p])) {
      ++p;
      continue;
    }
    RcControl control;
    control.Keyword = Upper(tokens[p].Text);
    ++p;
    if (TextControls().count(control.Keyword)) {
      if (p >= tokens.size() || tokens[p].Kind != String) {
        *error = Where(tokens[p - 1]) + ": " + control.Keyword + " without its text";
        return false;
      }
      control.Text = tokens[p++].Text;
      if (p < tokens.size() && tokens[p].Kind == Punct && tokens[p].Text == ",") ++p;
    } else if (control.Keyword == "ICON" && p < tokens.size()) {
      ++p;  // the icon's resource name
      if (p < tokens.size() && tokens[p].Kind == Punct && tokens[p].Text == ",") ++p;
    }
    // The id is every token up to the next comma glued together, so - and 1 become "-1".
    while (p < tokens.size() && !(tokens[p].Kind == Punct && tokens[p].Text == ",") &&
           !IsControlKeyword(tokens[p]) && !IsClose(tokens[p]))
      control.Id += tokens[p++].Text;
    while (p < tokens.size() && !IsControlKeyword(tokens[p]) && !IsClose(tokens[p])) ++p;
    ResolveId(macros, &control);
    dialog->Controls.push_back(control);
  }
  if (p >= tokens.size()) {
    *error = "dialog " + dialog->Name + " has no END";
    return false;
  }
  *pos = p + 1;
  return true;
}

bool ParseStringTable(const std::vector<Token>& tokens, size_t* pos, const Macros& macros,
                      RcScript* script, std::string* error) {
  size_t p = *pos;
  while (p < tokens.size() && !IsOpen(tokens[p])) ++p;
  ++p;
  while (p < tokens.size() && !IsClose(tokens[p])) {
    const Token& id = tokens[p];
    std::string number = id.Text;
    auto macro = macros.Values.find(number);
    // A Word macro's text replaces the id; strtoul with base 0 then needs the whole of it to be a
    // number.
    if (id.Kind == Word && macro != macros.Values.end()) number = macro->second.Text;
    char* end = nullptr;
    unsigned long value = strtoul(number.c_str(), &end, 0);
    if (id.Kind != Word || number.empty() || *end) {
      *error = Where(id) + ": string table entry without a number";
      return false;
    }
    ++p;
    if (p < tokens.size() && tokens[p].Kind == Punct && tokens[p].Text == ",") ++p;
    if (p >= tokens.size() || tokens[p].Kind != String) {
      *error = Where(id) + ": string " + number + " without its text";
      return false;
    }
    // A second entry with the same number replaces the first.
    script->Strings[(unsigned)value] = tokens[p++].Text;
  }
  if (p >= tokens.size()) {
    *error = "string table has no END";
    return false;
  }
  *pos = p + 1;
  return true;
}

}  // namespace

bool ParseRcScript(const std::string& text, const std::string& folder, RcScript* script,
                   std::string* error, const std::vector<std::string>& includeFolders) {
  Macros macros;
  macros.IncludeFolders = includeFolders;
  std::vector<Token> tokens;
  if (!Tokenize(text, "script", folder, &macros, &tokens, error, 0)) return false;
  size_t p = 0;
  while (p < tokens.size()) {
    if (Is(tokens[p], "STRINGTABLE")) {
      if (!ParseStringTable(tokens, &p, macros, script, error)) return false;
    } else if (p + 1 < tokens.size() && (tokens[p].Kind == Word || tokens[p].Kind == String) &&
               (Is(tokens[p + 1], "DIALOG") || Is(tokens[p + 1], "DIALOGEX"))) {
      // A dialog's name may be an identifier or a quoted string, and the DIALOG keyword matches in
      // any case.
      RcDialog dialog;
      dialog.Name = tokens[p].Text;
      p += 2;
      if (!ParseDialog(tokens, &p, macros, &dialog, error)) return false;
      script->Dialogs.push_back(dialog);
    } else if (IsOpen(tokens[p])) {
      // A block of another resource kind: skipped whole.
      int depth = 0;
      // depth counts nested blocks, so a menu with its popups is skipped up to its matching close;
      // the first token is the open itself, so depth starts at 1.
      do {
        if (IsOpen(tokens[p])) ++depth;
        if (IsClose(tokens[p])) --depth;
        ++p;
      } while (p < tokens.size() && depth > 0);
    } else {
      ++p;
    }
  }
  return true;
}

bool ReadRcScript(const std::string& path, RcScript* script, std::string* error,
                  const std::vector<std::string>& includeFolders) {
  std::string text;
  if (!ReadFileText(path, &text)) {
    *error = "cannot read " + path;
    return false;
  }
  // The folder is everything before the last slash or backslash, empty for a bare file name, so
  // headers are looked up beside the script.
  size_t slash = path.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  if (!ParseRcScript(text, folder, script, error, includeFolders)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}
