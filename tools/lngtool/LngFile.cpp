/*
 * Writes and checks language files against the catalogue. WriteLanguageFile emits the note, the
 * heading, and then a "; What" comment and a key="..." entry for each text, taking each
 * translation from TemplateText, PseudoText or MirroredText. CheckLanguageFile follows the
 * reader's limits in turn: the file's size, whether and where the heading appears, a zero byte,
 * and the section's 65536 bytes. It then checks each line for its key form, a known key,
 * duplicates, capacity, placeholders, and scale and direction values. A map of the keys seen,
 * holding the first line of each, feeds the final list of texts with no entry.
 */
#include "LngFile.h"

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>
#include <map>

namespace {

const char Heading[] = "***messages***";
const char HeadingStart[] = "***messages**";  // what the reader looks for
const size_t HeadingStartLength = 13;
const size_t HeadingLimit = 130832;  // the reader's sixteen overlapping reads
// Measured from the heading's offset, not from the start of the file.
const size_t SectionLimit = 65536;
const size_t UnendedLimit = 255;  // a last line without line end is cut here

const char* const Note =
    "Language file of the Ondavo uninstall program.\r\n"
    "Save it as uninstall.lng beside uninstall.exe, in the ANSI code page of its language.\r\n"
    "Each entry is a key, an equals sign and the translation in double quotes. Keys are\r\n"
    "checksums of the English texts: translate the text between the quotes and never change\r\n"
    "a key. Inside a translation a backslash stands before n (line feed), r (carriage\r\n"
    "return), t (tab), a double quote or a backslash. Lines that are not entries are\r\n"
    "ignored; the comment line above each entry says what it is. The scale entries make a\r\n"
    "dialog wider and taller in percent (120*110); the direction entry RTL lays the\r\n"
    "dialogs out right to left. Check the file with: lngtool check uninstall.lng\r\n";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Scans left to right and steps past the 's', so "a%sb%s" gives 2 and "%%s" gives 1.
int CountPlaceholders(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '%' && s[i + 1] == 's') ++n, ++i;
  return n;
}

// Characters a translation is cut into without splitting what belongs
// together: an accelerator and its letter, a placeholder, a CR LF pair.
std::vector<std::string> Units(const std::string& text) {
  std::vector<std::string> units;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    // A '&' always takes the byte after it, so "&Yes %s\r\n" becomes "&Y", "e", "s", " ", "%s" and
    // "\r\n". A '&' at the very end stays alone.
    if (i + 1 < text.size() &&
        ((text[i] == '&') || (text[i] == '%' && text[i + 1] == 's') ||
         (text[i] == '\r' && text[i + 1] == '\n')))
      n = 2;
    units.push_back(text.substr(i, n));
    i += n;
  }
  return units;
}

char Accented(char c) {
  // Letters found in this table are swapped for their table byte; every other char comes back
  // unchanged.
  static const std::map<char, unsigned char> accents = {
      {'a', 0xE1}, {'e', 0xE9}, {'i', 0xED}, {'o', 0xF3}, {'u', 0xFA}, {'y', 0xFD},
      {'c', 0xE7}, {'n', 0xF1}, {'s', 0x9A}, {'z', 0x9E}, {'A', 0xC1}, {'E', 0xC9},
      {'I', 0xCD}, {'O', 0xD3}, {'U', 0xDA}, {'Y', 0xDD}, {'C', 0xC7}, {'N', 0xD1},
      {'S', 0x8A}, {'Z', 0x8E}};
  auto it = accents.find(c);
  return it == accents.end() ? c : (char)it->second;
}

std::string Unescape(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // Only the five escapes are resolved. A backslash before any other byte, or at the end of the
    // line, is kept as it is.
    if (line[i] == '\\' && i + 1 < line.size()) {
      char e = line[i + 1];
      char b = e == '"' ? '"' : e == '\\' ? '\\' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : 0;
      if (b) {
        out += b;
        ++i;
        continue;
      }
    }
    out += line[i];
  }
  return out;
}

struct RawLine {
  size_t Start, End;  // bytes of the line in the file, line end excluded
  int Number;
  bool Ended;  // a line end follows
};

std::vector<RawLine> SplitLines(const std::string& bytes, size_t from, size_t to, int firstNumber) {
  std::vector<RawLine> lines;
  int number = firstNumber;
  size_t start = from;
  for (size_t i = from; i < to; ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(RawLine{start, i, number, true});
    if (bytes[i] == '\r' && i + 1 < to && bytes[i + 1] == '\n') ++i;
    ++number;
    start = i + 1;
  }
  if (start < to) lines.push_back(RawLine{start, to, number, false});
  return lines;
}

int LineNumberAt(const std::string& bytes, size_t position) {
  int number = 1;
  for (size_t i = 0; i < position; ++i) {
    // CR LF is counted once, through its LF; a CR alone counts by itself.
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
      ++number;
  }
  return number;
}

}  // namespace

// A double quote passes through unchanged; only backslash, LF, CR and tab are escaped.
std::string EscapeForEntry(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::string WriteLanguageFile(const std::vector<SystemText>& catalogue,
                              const std::function<std::string(const SystemText&)>& translate) {
  std::string out = Note;
  out += "\r\n";
  out += Heading;
  out += "\r\n";
  for (const SystemText& text : catalogue) {
    out += "\r\n; " + text.What + "\r\n";
    out += text.Key + "=\"" + EscapeForEntry(translate(text)) + "\"\r\n";
  }
  return out;
}

// Returns the catalogue's Default as it is.
std::string TemplateText(const SystemText& text) { return text.Default; }

std::string PseudoText(const SystemText& text) {
  if (text.Kind == KindScale) return "125*115";
  if (text.Kind == KindDirection) return "LTR";
  if (text.English.compare(0, 8, "https://") == 0 || text.English.compare(0, 7, "http://") == 0)
    return text.English;  // an address must still lead somewhere
  std::string body;
  for (const std::string& unit : Units(text.English))
    body += unit.size() == 1 ? std::string(1, Accented(unit[0])) : unit;
  // With "Cancel" (6 bytes) and Capacity 64, padding is min(6/3+1, 30) = 3, which gives "[" + body
  // + " !!!]", 12 bytes long.
  size_t padding = std::min<size_t>(text.English.size() / 3 + 1, 30);
  // This is the bound CheckLanguageFile applies, Capacity - 1. With Capacity 10 and the same body,
  // 6+3+3 > 9, so padding drops to 0 and the result "[body ]" is exactly 9 bytes.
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
  std::vector<std::string> units = Units(text.English);
  std::string out;
  // Whole units are reversed, so "&Yes" becomes "se&Y". The accelerator still comes before its
  // letter, and "%s" and CR LF stay intact.
  for (auto it = units.rbegin(); it != units.rend(); ++it) out += *it;
  return out;
}

std::vector<Finding> CheckLanguageFile(const std::string& bytes,
                                       const std::vector<SystemText>& catalogue) {
  std::vector<Finding> findings;
  size_t heading = bytes.find(HeadingStart);
  if (bytes.size() < 16) {
    findings.push_back({0, true, "a file shorter than 16 bytes is ignored"});
    return findings;
  }
  if (heading == std::string::npos) {
    findings.push_back({0, true, std::string("no heading ") + Heading + ": nothing is translated"});
    return findings;
  }
  // The heading passes only when its thirteen matched bytes end by byte 130832.
  if (heading + HeadingStartLength > HeadingLimit) {
    findings.push_back({LineNumberAt(bytes, heading), true,
                        "the heading lies beyond the first 130,832 bytes: the file is ignored"});
    return findings;
  }
  size_t end = bytes.size();
  // The search starts at the heading, so a zero byte before the heading does not end the section.
  size_t zero = bytes.find('\0', heading);
  if (zero != std::string::npos) {
    findings.push_back({LineNumberAt(bytes, zero), true,
                        "a zero byte ends the section here; what follows is ignored"});
    end = zero;
  }
  size_t limit = heading + SectionLimit;

  std::map<std::string, const SystemText*> known;
  // If the catalogue repeats a key, the later text replaces the earlier one in this map.
  for (const SystemText& text : catalogue) known[text.Key] = &text;
  std::map<std::string, int> seen;

  std::vector<RawLine> lines = SplitLines(bytes, heading, end, LineNumberAt(bytes, heading));
  for (size_t n = 1; n < lines.size(); ++n) {  // the first is the heading's own
    const RawLine& raw = lines[n];
    // Empty lines are neither entries nor findings.
    if (raw.Start == raw.End) continue;
    auto report = [&](bool error, const std::string& message) {
      findings.push_back({raw.Number, error, message});
    };
    if (raw.Start >= limit) {
      report(true, "beyond the first 65536 bytes of the section: ignored");
      continue;
    }
    // Escapes are resolved before any test, so an escaped quote counts in the search for the last
    // quote.
    std::string line = Unescape(bytes.substr(raw.Start, raw.End - raw.Start));
    if (line[0] == ';') continue;
    bool hexKey = line.size() >= 8;
    for (size_t i = 0; hexKey && i < 8; ++i) hexKey = IsHex(line[i]);
    if (!hexKey) {
      report(false, "not an entry, ignored (comment lines begin with ;)");
      continue;
    }
    if (line.size() < 10 || line[8] != '=' || line[9] != '"') {
      report(true, "not an entry: an entry is the key, =, and the translation in double quotes");
      continue;
    }
    std::string key = line.substr(0, 8);
    std::string lower = key;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    if (key != lower) {
      report(true, "key " + key + " in upper case never matches; write " + lower);
      continue;
    }
    size_t quote = line.find_last_of('"');
    bool closed = quote != std::string::npos && quote >= 10;
    if (!closed) report(true, "no closing double quote");
    std::string translation = line.substr(10, closed ? quote - 10 : std::string::npos);
    if (raw.End > limit) report(true, "cut by the end of the section's first 65536 bytes");

    auto it = known.find(key);
    if (it == known.end()) {
      report(true, "key " + key + " matches no text of the system");
      continue;
    }
    const SystemText& text = *it->second;
    auto first = seen.find(key);
    // Only the first line with a key is checked further; each later one just gets this error.
    if (first != seen.end()) {
      report(true, "duplicate key " + key + " (" + text.What + "); line " +
                       std::to_string(first->second) + " has it first and is used");
      continue;
    }
    // This is recorded before the capacity check, so a first entry that is too long still hides
    // the ones after it.
    seen[key] = raw.Number;

    // With Capacity 32, at most 31 bytes pass.
    if (translation.size() > text.Capacity - 1) {
      report(true, "translation of " + std::to_string(translation.size()) +
                       " bytes; its destination holds " + std::to_string(text.Capacity - 1));
      continue;
    }
    if (!raw.Ended && translation.size() > UnendedLimit)
      report(true, "the last line has no line end, so its translation is cut at 255 bytes");
    if (text.Kind == KindString &&
        CountPlaceholders(translation) != CountPlaceholders(text.English))
      report(true, "the translation has " + std::to_string(CountPlaceholders(translation)) +
                       " %s, the English text " + std::to_string(CountPlaceholders(text.English)));
    if (text.Kind == KindScale) {
      size_t star = translation.find('*');
      if (star == std::string::npos) {
        report(false, "scale without an asterisk: the dialog keeps its size");
      } else {
        // strtol reads the leading number on each side of the asterisk. "120*110" gives 120 and
        // 110; "abc*110" gives 0 and lands outside the range. Both bounds are inclusive.
        long h = strtol(translation.c_str(), nullptr, 10);
        long v = strtol(translation.c_str() + star + 1, nullptr, 10);
        if (h < 50 || h > 400 || v < 50 || v > 400)
          report(false, "scale " + translation + " lies outside 50*50 to 400*400");
      }
    }
    if (text.Kind == KindDirection && translation != "RTL" && translation != "LTR")
      report(false, "direction \"" + translation + "\" means left to right; only RTL turns it");
  }

  for (const SystemText& text : catalogue)
    if (!seen.count(text.Key))
      findings.push_back({0, false, "no entry for " + text.What + " \"" +
                                        EscapeForEntry(text.English) + "\" (key " + text.Key +
                                        "): it stays as it is"});
  return findings;
}
