/*
 * Models how the program reads a language file. ReadLngSection applies the size and heading tests
 * and ends the section at 65536 bytes past the heading or at an earlier zero. It splits that
 * section into non-empty, unescaped lines and records each line's offset in the program's section
 * text, where every line-end byte counts as one byte. TakenLine needs those Lines and Positions,
 * so ReadLngSection must run first. TakenLine replays an indexed lookup and then a full scan;
 * CopiedText and IntendedText give what is shown and what was meant; LooksLikeEntry and
 * IsLowerHexKey sort out keys.
 */
#include "LngReading.h"

#include <algorithm>

const char* const LngHeading = "***messages***";

namespace {

const char HeadingStart[] = "***messages**";  // what the program looks for
const size_t HeadingStartLength = 13;
const size_t ShortestFile = 16;  // the program's first read must bring this many

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\f'; }

// Returns 0 for any other byte, and callers use that as the test for an escape.
char Escaped(char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

bool IsHexDigit(char c, bool upperToo) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (upperToo && c >= 'A' && c <= 'F');
}

}  // namespace

std::vector<LngLine> SplitLngLines(const std::string& bytes, size_t from, size_t to,
                                   int firstNumber) {
  std::vector<LngLine> lines;
  int number = firstNumber;
  size_t start = from;
  for (size_t i = from; i < to; ++i) {
    if (!IsLineEnd(bytes[i])) continue;
    if (i > start)
      lines.push_back(LngLine{number, start, i, UnescapeLng(bytes.substr(start, i - start)), true});
    if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < to && bytes[i + 1] == '\n'))) ++number;
    start = i + 1;
  }
  if (start < to)
    lines.push_back(
        LngLine{number, start, to, UnescapeLng(bytes.substr(start, to - start)), false});
  return lines;
}

int LngLineNumberAt(const std::string& bytes, size_t position) {
  int number = 1;
  for (size_t i = 0; i < position && i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
      ++number;
  }
  return number;
}

std::string UnescapeLng(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && Escaped(raw[i + 1])) {
      out += Escaped(raw[++i]);
    } else {
      out += raw[i];
    }
  }
  return out;
}

// For raw a\nb with count 2, the escape takes two bytes, so the result is 3.
size_t RawOffsetOf(const std::string& raw, size_t count) {
  size_t i = 0;
  for (size_t made = 0; made < count && i < raw.size(); ++made)
    i += (raw[i] == '\\' && i + 1 < raw.size() && Escaped(raw[i + 1])) ? 2 : 1;
  return i;
}

LngSection ReadLngSection(const std::string& bytes) {
  LngSection s{SectionRead, 0, 0, false, {}, {}, 0};
  if (bytes.size() < ShortestFile) {
    s.State = FileTooShort;
    return s;
  }
  s.Heading = bytes.find(HeadingStart);
  if (s.Heading == std::string::npos) {
    s.State = NoHeading;
    return s;
  }
  if (s.Heading + HeadingStartLength > LngHeadingLimit) {
    s.State = HeadingTooLate;
    return s;
  }
  // A zero byte counts only when it lies before this bound.
  s.End = std::min(bytes.size(), s.Heading + LngSectionLimit);
  size_t zero = bytes.find('\0', s.Heading);
  if (zero < s.End) {
    s.End = zero;
    s.EndsAtZero = true;
  }
  s.Lines = SplitLngLines(bytes, s.Heading, s.End, LngLineNumberAt(bytes, s.Heading));
  // Every byte between two lines is a line end, which the program turns into
  // one form feed each.
  size_t position = 0, previousEnd = s.Heading;
  // With the heading at offset 100, a 14-byte heading line and CR LF, the next line starting at
  // 116 gets 0+14+2 = 16. Escapes shrink Text, so positions run ahead of file offsets by less than
  // the raw lengths.
  for (const LngLine& line : s.Lines) {
    position += line.Start - previousEnd;
    s.Positions.push_back(position);
    position += line.Text.size();
    previousEnd = line.End;
  }
  s.TextSize = position + (s.End - previousEnd);
  return s;
}

int TakenLine(const LngSection& section, const std::string& key) {
  auto startsWithKey = [&](const LngLine& line) { return line.Text.compare(0, 8, key) == 0; };
  // The sorted index holds every line but the heading's that starts at least
  // nine bytes before the section's end; of equal keys the first in the file
  // is found, and one too short to reach byte 10 gives nothing.
  for (size_t i = 1; i < section.Lines.size(); ++i) {
    // The index pass skips Lines[0] and stops at the first line starting with the key. If that
    // line is shorter than 10 bytes it yields nothing, and the scan below may still find a later
    // full entry; for example, 0123abcd= followed by 0123abcd="x" returns the second line.
    if (section.Positions[i] + 9 > section.TextSize) break;
    if (!startsWithKey(section.Lines[i])) continue;
    if (section.Lines[i].Text.size() >= 10) return (int)i;
    break;
  }
  // Then the scan of the whole section for key=".
  for (size_t i = 0; i < section.Lines.size(); ++i) {
    const std::string& t = section.Lines[i].Text;
    if (t.size() >= 10 && startsWithKey(section.Lines[i]) && t[8] == '=' && t[9] == '"')
      return (int)i;
  }
  return -1;
}

std::string CopiedText(const LngLine& line) {
  std::string text = line.Text.size() > 10 ? line.Text.substr(10) : std::string();
  // The cut at 255 comes before the quote search, so a closing quote beyond byte 255 is never
  // found and the text keeps all 245 bytes from byte 10.
  if (!line.Ended && text.size() > LngUnendedLimit) text.resize(LngUnendedLimit);
  size_t quote = text.rfind('"');
  if (quote != std::string::npos) text.resize(quote);
  return text;
}

bool IntendedText(const LngLine& line, std::string* text) {
  size_t quote = line.Text.rfind('"');
  // A quote at index 9 is the opening quote, so a line whose last quote is that one counts as
  // unclosed.
  if (quote == std::string::npos || quote < 10) return false;
  *text = line.Text.substr(10, quote - 10);
  return true;
}

bool LooksLikeEntry(const std::string& text) {
  // Hex digits may be upper case here, whereas IsLowerHexKey accepts only lower case and needs no
  // =".
  if (text.size() < 10 || text[8] != '=' || text[9] != '"') return false;
  for (size_t i = 0; i < 8; ++i)
    if (!IsHexDigit(text[i], true)) return false;
  return true;
}

bool IsLowerHexKey(const std::string& text) {
  if (text.size() < 8) return false;
  for (size_t i = 0; i < 8; ++i)
    if (!IsHexDigit(text[i], false)) return false;
  return true;
}
