// How the program reads a language file, modelled line by line, so that the
// translator's tools see exactly what the program sees: where its messages
// section begins and ends, its lines, escapes, and which line and which text
// it takes for a key.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

extern const char* const LngHeading;    // as the tools write it
const size_t LngHeadingLimit = 130832;  // the heading must end within these bytes
const size_t LngSectionLimit = 65536;
const size_t LngUnendedLimit = 255;  // a line without line end is copied this far

// A line of the file as the program splits it: every carriage return, line
// feed and form feed ends one.
struct LngLine {
  int Number;         // line number as an editor shows it (CR, LF or CR LF end a line)
  size_t Start, End;  // its bytes in the file, line end excluded
  std::string Text;   // with escapes resolved
  bool Ended;         // a line end follows it
};

// Splits bytes [from, to) into non-empty lines; firstNumber is the number of
// the line that holds from.
std::vector<LngLine> SplitLngLines(const std::string& bytes, size_t from, size_t to,
                                   int firstNumber);
// The editor's line number of a byte.
int LngLineNumberAt(const std::string& bytes, size_t position);
// The five escapes: \" \\ \n \r \t; any other backslash stays.
std::string UnescapeLng(const std::string& raw);
// Where raw's unescaped text reaches count bytes: the raw offset just after
// the escape or byte that makes the count-th byte (raw.size() when shorter).
size_t RawOffsetOf(const std::string& raw, size_t count);

enum LngSectionState { SectionRead, FileTooShort, NoHeading, HeadingTooLate };

struct LngSection {
  LngSectionState State;
  size_t Heading;                 // file offset of the heading
  size_t End;                     // file offset where the program stops reading
  bool EndsAtZero;                // a zero byte ends it
  std::vector<LngLine> Lines;     // Lines[0] holds the heading
  std::vector<size_t> Positions;  // each line's offset in the program's section text
  size_t TextSize;                // bytes of the program's section text
};

LngSection ReadLngSection(const std::string& bytes);

// The line the program takes for an eight-digit key, or -1 for none.
int TakenLine(const LngSection& section, const std::string& key);
// What the program copies from a line it takes: from byte 10 to the line's
// last double quote, a line without line end only within its first 255 bytes.
// Before the destination's capacity shortens it.
std::string CopiedText(const LngLine& line);
// What the translator means by an entry line: byte 10 to the last double
// quote of the whole line. False when the line has no closing quote.
bool IntendedText(const LngLine& line, std::string* text);
// key="..." with eight digits of any case.
bool LooksLikeEntry(const std::string& text);
bool IsLowerHexKey(const std::string& text);
