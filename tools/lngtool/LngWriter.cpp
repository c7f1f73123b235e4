/*
 * Writes language files. ComposeLanguageFile lays out the note, the heading, the entries with a
 * comment line each, the translator's lines and the kept block. WriteLanguageFile feeds it one
 * entry per catalogue text, built by a translate function. TemplateText, PseudoText and
 * MirroredText are such functions; the pseudo and mirrored ones cut the English text into units so
 * that an accelerator, a %s or a CR LF pair stays whole. The mark and heading constants are
 * declared in the header so other files can match them.
 */
#include "LngWriter.h"

#include <algorithm>
#include <map>

#include "LngReading.h"

namespace {

const char* const Note =
    "Language file of the Ondavo uninstall program.\r\n"
    "Save it as uninstall.lng beside uninstall.exe, in the ANSI code page of its language.\r\n"
    "Each entry is a key, an equals sign and the translation in double quotes. Keys are\r\n"
    "checksums of the English texts: translate the text between the quotes and never change\r\n"
    "a key. Inside a translation a backslash stands before n (line feed), r (carriage\r\n"
    "return), t (tab), a double quote or a backslash. Lines that are not entries are\r\n"
    "ignored; the comment line above each entry says what it is. The scale entries make a\r\n"
    "dialog wider and taller in percent (120*110); the direction entry RTL lays the\r\n"
    "dialogs out right to left. A comment line ending in (untranslated) marks a text that\r\n"
    "is still English; it counts as translated once it differs from the English text or\r\n"
    "the mark is gone. Lines of your own, an empty line apart from the entries, are kept\r\n"
    "after them by lngtool update. Check the file with: lngtool check uninstall.lng\r\n";

// Begins with the same characters as KeptHeadingStart, so the two must change together.
const char* const KeptHeading =
    "; ---- Entries the program does not use: texts it no longer has, duplicates and lines "
    "that are no entries, kept so that no translation is lost.";

// Characters a translation is cut into without splitting what belongs
// together: an accelerator and its letter, a placeholder, a CR LF pair.
std::vector<std::string> Units(const std::string& text) {
  std::vector<std::string> units;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    // An ampersand always takes the next character with it, so "&&" stays one unit, but a trailing
    // ampersand stands alone.
    if (i + 1 < text.size() &&
        ((text[i] == '&') || (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == '%')) ||
         (text[i] == '\r' && text[i + 1] == '\n')))
      n = 2;
    units.push_back(text.substr(i, n));
    i += n;
  }
  return units;
}

char Accented(char c) {
  // Characters not in the table come back unchanged, digits and punctuation included.
  static const std::map<char, unsigned char> accents = {
      {'a', 0xE1}, {'e', 0xE9}, {'i', 0xED}, {'o', 0xF3}, {'u', 0xFA}, {'y', 0xFD}, {'c', 0xE7},
      {'n', 0xF1}, {'s', 0x9A}, {'z', 0x9E}, {'A', 0xC1}, {'E', 0xC9}, {'I', 0xCD}, {'O', 0xD3},
      {'U', 0xDA}, {'Y', 0xDD}, {'C', 0xC7}, {'N', 0xD1}, {'S', 0x8A}, {'Z', 0x8E}};
  auto it = accents.find(c);
  return it == accents.end() ? c : (char)it->second;
}

}  // namespace

// Backslash, line feed, carriage return and tab become two-character escapes, so a tab turns into
// a backslash and t; every other byte is copied as it is.
std::string EscapeForEntry(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

const char* const UntranslatedMark = " (untranslated)";
const char* const ObsoleteMark = "obsolete: ";
const char* const UnusedMark = "unused: ";
const char* const KeptHeadingStart = "; ---- ";

bool IsTranslatable(const SystemText& text) {
  return text.Kind == KindString || text.Kind == KindDialogText;
}

std::string ComposeLanguageFile(const std::vector<std::string>& translatorLines,
                                const std::vector<WrittenEntry>& entries,
                                const std::vector<WrittenEntry>& kept) {
  std::string out = Note;
  out += "\r\n";
  out += LngHeading;
  out += "\r\n";
  // Every entry is preceded by an empty line and its comment line. A kept entry gets a leading
  // semicolon so that it is no entry, and a verbatim one writes Body alone, without key or quotes.
  auto write = [&](const WrittenEntry& entry) {
    out += "\r\n; " + entry.Comment + "\r\n";
    out += entry.Kept ? ";" : "";
    out += entry.Verbatim ? entry.Body : entry.Key + "=\"" + entry.Body + "\"";
    out += "\r\n";
  };
  for (const WrittenEntry& entry : entries) write(entry);
  // After the entries, so that however long they are they cannot push an
  // entry beyond the part of the file the program reads.
  if (!translatorLines.empty()) {
    out += "\r\n";
    for (const std::string& line : translatorLines) out += line + "\r\n";
  }
  if (!kept.empty()) {
    // These line ends leave empty lines between the last entry or translator line and the kept
    // heading.
    out += "\r\n\r\n";
    out += KeptHeading;
    out += "\r\n";
    for (const WrittenEntry& entry : kept) write(entry);
  }
  return out;
}

std::string WriteLanguageFile(const std::vector<SystemText>& catalogue,
                              const std::function<std::string(const SystemText&)>& translate,
                              bool markUntranslated) {
  std::vector<WrittenEntry> entries;
  for (const SystemText& text : catalogue) {
    // Scales and the direction never get the mark, even with markUntranslated.
    bool mark = markUntranslated && IsTranslatable(text);
    entries.push_back(WrittenEntry{text.What + (mark ? UntranslatedMark : ""), text.Key,
                                   EscapeForEntry(translate(text)), false, false});
  }
  return ComposeLanguageFile({}, entries, {});
}

std::string TemplateText(const SystemText& text) { return text.Default; }

std::string PseudoText(const SystemText& text) {
  if (text.Kind == KindScale) return "125*115";
  if (text.Kind == KindDirection) return "LTR";
  if (text.English.compare(0, 8, "https://") == 0 || text.English.compare(0, 7, "http://") == 0)
    return text.English;  // an address must still lead somewhere
  std::string body;
  for (const std::string& unit : Units(text.English))
    body += unit.size() == 1 ? std::string(1, Accented(unit[0])) : unit;
  // For "Cancel" (6 characters) padding is 6/3+1 = 3, and the result is a bracket, the six
  // converted characters, a space, three exclamation marks and a bracket: 12 bytes. Padding never
  // exceeds 30.
  size_t padding = std::min<size_t>(text.English.size() / 3 + 1, 30);
  // The result never exceeds room: a body that is too long is cut without brackets, and otherwise
  // the padding shrinks to fit.
  size_t room = text.Capacity - 1;
  if (body.size() + 3 > room) return body.substr(0, room);
  if (body.size() + 3 + padding > room) padding = room - body.size() - 3;
  return "[" + body + " " + std::string(padding, '!') + "]";
}

std::string MirroredText(const SystemText& text) {
  if (text.Kind == KindScale) return "100*100";
  if (text.Kind == KindDirection) return "RTL";
  if (text.English.compare(0, 8, "https://") == 0 || text.English.compare(0, 7, "http://") == 0)
    return text.English;
  // Reversing whole units keeps each pair in order, so "&Yes" becomes "se&Y".
  std::vector<std::string> units = Units(text.English);
  std::string out;
  for (auto it = units.rbegin(); it != units.rend(); ++it) out += *it;
  return out;
}
