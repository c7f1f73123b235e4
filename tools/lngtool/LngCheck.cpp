/*
 * Checks a language file against the catalogue the way the program reads it. ReadLngSection finds
 * the heading and the section. CheckLine reads each section line into findings and a per-key
 * outcome, and CheckUnseenEntries looks at entries that lie outside the section. Each key starts
 * as KeyMissing. It becomes KeyTranslated when the line the program takes for it is read, or
 * KeyUnreachable when an entry for it exists only where the program never looks. The findings are
 * then ordered: file-wide errors first, then line findings by line, then file-wide notes such as
 * missing entries.
 */
#include "LngCheck.h"

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>

#include "LngReading.h"
#include "LngWriter.h"

namespace {

// Only pages that appear both here and in the caller's codePages are scanned by DoubleByteEscape.
struct DoubleByteCodePage {
  unsigned Number;
  unsigned char LeadRanges[2][2];  // inclusive; an unused range is 0, 0
};

const DoubleByteCodePage CodePageTable[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
    {936, {{0x81, 0xFE}, {0, 0}}},
    {949, {{0x81, 0xFE}, {0, 0}}},
    {950, {{0x81, 0xFE}, {0, 0}}},
};

// A range whose upper bound is 0 is skipped, so a page with one range checks only that range.
bool IsLeadByte(const DoubleByteCodePage& page, unsigned char c) {
  for (const auto& range : page.LeadRanges)
    if (range[1] && c >= range[0] && c <= range[1]) return true;
  return false;
}

bool IsEscapeLetter(char c) { return c == '"' || c == '\\' || c == 'n' || c == 'r' || c == 't'; }

// Gives two upper-case digits, high nibble first: 0x81 gives "81".
std::string Hex(unsigned char c) {
  const char* digits = "0123456789ABCDEF";
  return std::string(1, digits[c >> 4]) + digits[c & 15];
}

// Where the second byte of a double-byte character is the byte of "\" and an
// escape letter follows it: the program, reading bytes, takes the two for an
// escape. One message for the line, naming the code pages concerned.
std::string DoubleByteEscape(const std::string& raw, const std::vector<unsigned>& codePages) {
  // first keeps the message for the first page that matches; pages collects every page that
  // matches, so the line gets one message.
  std::string first, pages;
  for (const DoubleByteCodePage& page : CodePageTable) {
    bool wanted = false;
    for (unsigned n : codePages) wanted = wanted || n == page.Number;
    if (!wanted) continue;
    // At a lead byte the scan steps over the whole character, so a trail byte is never taken for a
    // new lead.
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
      if (!IsLeadByte(page, (unsigned char)raw[i])) continue;
      if (raw[i + 1] == '\\' && i + 2 < raw.size() && IsEscapeLetter(raw[i + 2])) {
        if (first.empty())
          first = "the double-byte character " + Hex((unsigned char)raw[i]) +
                  " 5C ends in the byte of \"\\\", and the program reads that byte with the \"" +
                  raw[i + 2] + "\" after it as an escape";
        pages += (pages.empty() ? "" : ", ") + std::to_string(page.Number);
        // One match is enough for a page; its scan stops there.
        break;
      }
      ++i;  // the second byte of the character
    }
  }
  if (pages.empty()) return "";
  return first + " (if the file is written in code page " + pages +
         "); put another character between them";
}

std::string Quoted(const std::string& text) { return "\"" + EscapeForEntry(text) + "\""; }

// A line is cut when it has no line end, runs to the section's end, and that end is a zero byte or
// lies before the file's end. A last line with no line end at the true end of the file is not cut.
bool IsSectionCut(const LngSection& s, const LngLine& line, size_t fileSize) {
  return !line.Ended && line.End == s.End && (s.EndsAtZero || s.End < fileSize);
}

}  // namespace

const std::vector<unsigned>& DoubleByteCodePages() {
  static const std::vector<unsigned> pages = {932, 936, 949, 950};
  return pages;
}

// "%%" is skipped as a pair, so its second % cannot begin a placeholder: "100%%s" counts 0, and
// "%s and %s" counts 2.
int CountPlaceholders(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == 's') ++n;
    if (s[i + 1] == 's' || s[i + 1] == '%') ++i;
  }
  return n;
}

namespace {

typedef std::map<std::string, size_t> KeyIndex;  // key -> catalogue index
typedef std::function<void(bool error, const std::string& message)> Note;

// What a translation says, once the program's reading of it is known.
void CheckContent(const SystemText& system, const std::string& shown, const Note& note) {
  // Only strings are compared. A %s count that differs from the English text's is an error, while
  // dialog texts may have any count.
  if (system.Kind == KindString && CountPlaceholders(shown) != CountPlaceholders(system.English))
    note(true, "the translation has " + std::to_string(CountPlaceholders(shown)) +
                   " %s, the English text " + std::to_string(CountPlaceholders(system.English)));
  if (system.Kind == KindScale) {
    size_t star = shown.find('*');
    if (star == std::string::npos) {
      note(false, "scale without an asterisk: the dialog keeps its size");
    } else {
      // strtol reads the number before the asterisk and the one after it. A part without digits
      // reads as 0 and falls outside the range: "120*90" passes, and "120*x" is noted.
      long h = strtol(shown.c_str(), nullptr, 10);
      long v = strtol(shown.c_str() + star + 1, nullptr, 10);
      if (h < 50 || h > 400 || v < 50 || v > 400)
        note(false, "scale " + shown + " lies outside 50*50 to 400*400");
    }
  }
  // The comparison is exact, so "rtl" is reported as left to right.
  if (system.Kind == KindDirection && shown != "RTL" && shown != "LTR")
    note(false, "direction \"" + shown + "\" means left to right; only RTL turns it");
}

// One line of the section as the program reads it.
void CheckLine(const std::string& bytes, const LngSection& section, size_t n,
               const std::vector<SystemText>& catalogue, const KeyIndex& known,
               const std::vector<unsigned>& codePages, CheckReport* report) {
  const LngLine& line = section.Lines[n];
  bool lineError = false;
  // Each note is recorded under the line's number. An error also marks the outcome, so outcome
  // must be called after the notes for that line.
  Note note = [&](bool error, const std::string& message) {
    report->Findings.push_back({line.Number, error, message});
    lineError = lineError || error;
  };
  auto outcome = [&](size_t text, const std::string& shown) {
    report->Keys[text] = KeyOutcome{&catalogue[text], KeyTranslated, shown, line.Number, lineError};
  };
  const std::string& text = line.Text;
  // A comment line gives neither a finding nor an outcome.
  if (text[0] == ';') return;
  if (IsSectionCut(section, line, bytes.size()))
    note(true, section.EndsAtZero ? "cut by a zero byte, which ends the section"
                                  : "cut by the end of the section's first 65536 bytes");
  // The byte at line.End is the one that ended the line.
  if (line.End < bytes.size() && bytes[line.End] == '\f')
    note(false,
         "a form feed (byte 12) ends a line for the program: what follows it is a "
         "line of its own");
  std::string dbcs = DoubleByteEscape(bytes.substr(line.Start, line.End - line.Start), codePages);
  if (!dbcs.empty()) note(false, dbcs);

  // The key is the first eight characters, all hexadecimal digits in either case; a shorter line,
  // or one with another character there, is not an entry.
  bool hexKey = text.size() >= 8;
  for (size_t i = 0; hexKey && i < 8; ++i) hexKey = isxdigit((unsigned char)text[i]) != 0;
  if (!hexKey) {
    note(false, "not an entry, ignored (comment lines begin with ;)");
    return;
  }
  std::string key = text.substr(0, 8);
  // Only a lower-case key is looked up. taken holds only for the line TakenLine picks for the key,
  // so among duplicates only that line gives an outcome.
  auto it = IsLowerHexKey(key) ? known.find(key) : known.end();
  bool taken = it != known.end() && TakenLine(section, key) == (int)n;
  if (!LooksLikeEntry(text)) {
    std::string message =
        "not an entry: an entry is the key, =, and the translation in double quotes";
    // The program's sorted index takes such a line all the same; the
    // destination holds what fits of it.
    std::string shown = CopiedText(line);
    if (taken)
      message += "; the program still takes this line for " + catalogue[it->second].What +
                 " and shows " + Quoted(shown);
    note(true, message);
    // The text is cut one byte short of the destination, leaving room for the terminator: 300
    // bytes in a 256-byte destination show 255.
    if (taken) outcome(it->second, shown.substr(0, catalogue[it->second].Capacity - 1));
    return;
  }
  if (!IsLowerHexKey(key)) {
    std::string lower = key;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    note(true, "key " + key + " in upper case never matches; write " + lower);
    return;
  }
  if (it == known.end()) {
    note(true, "key " + key + " matches no text of the system");
    return;
  }
  const SystemText& system = catalogue[it->second];
  if (!taken) {
    int first = TakenLine(section, key);
    note(true, "duplicate key " + key + " (" + system.What + "); line " +
                   std::to_string(first < 0 ? 0 : section.Lines[(size_t)first].Number) +
                   " has it first and is used");
    return;
  }

  // CopiedText is what the program copies and IntendedText is what the quotes enclose. When the
  // closing quote is there and the two still differ, the missing line end is the cause.
  std::string shown = CopiedText(line), intended;
  if (!IntendedText(line, &intended)) {
    note(true, "no closing double quote; the program shows " + Quoted(shown));
  } else if (shown != intended) {
    note(true,
         "the line has no line end, so the program copies only its first 255 bytes "
         "and the translation is cut at 255: it shows " +
             Quoted(shown));
  }
  // Capacity counts the terminator: a string's 256-byte destination holds 255 bytes of text.
  if (shown.size() > system.Capacity - 1) {
    note(true, "translation of " + std::to_string(shown.size()) + " bytes; its destination holds " +
                   std::to_string(system.Capacity - 1));
    outcome(it->second, shown.substr(0, system.Capacity - 1));
    return;
  }
  // Content is checked only for a text that fits; an overlong one gets its outcome without this
  // check.
  CheckContent(system, shown, note);
  outcome(it->second, shown);
}

// Entries the program never sees: before the heading, past the section's
// end, or in a file it ignores. Their texts are unreachable.
void CheckUnseenEntries(const std::string& bytes, const LngSection& section, const KeyIndex& known,
                        CheckReport* report) {
  // When the section was not read, seenFrom and seenTo both sit at the file's end, so every line
  // counts as unseen.
  bool read = section.State == SectionRead;
  size_t seenFrom = read ? section.Heading : bytes.size();
  size_t seenTo = read ? section.End : bytes.size();
  // A zero byte ends a line here as well, so that an entry right after it counts.
  std::string unseen = bytes;
  std::replace(unseen.begin(), unseen.end(), '\0', '\f');
  // Lines are split over the whole file and numbered from 1, apart from the section's own lines.
  for (const LngLine& line : SplitLngLines(unseen, 0, unseen.size(), 1)) {
    if (line.Start >= seenFrom && line.End <= seenTo) continue;
    if (!LooksLikeEntry(line.Text)) continue;
    auto it = known.find(line.Text.substr(0, 8));
    // Only a key that is still missing becomes unreachable; a key the section translated keeps its
    // outcome.
    if (it != known.end() && report->Keys[it->second].State == KeyMissing)
      report->Keys[it->second].State = KeyUnreachable;
    // The line the section's end cuts is reported with the section.
    if (!read || (line.Start < seenTo && line.End > seenTo)) continue;
    // The reason depends on where the line lies: before the heading, or past an end that is either
    // a zero byte or the size limit.
    const char* why = line.Start < section.Heading ? "an entry before the heading is ignored"
                      : section.EndsAtZero ? "after the zero byte that ends the section: ignored"
                                           : "beyond the first 65536 bytes of the section: ignored";
    report->Findings.push_back({line.Number, true, why});
  }
}

}  // namespace

CheckReport CheckLanguageFile(const std::string& bytes, const std::vector<SystemText>& catalogue,
                              const std::vector<unsigned>& codePages) {
  CheckReport report;
  std::vector<Finding>& findings = report.Findings;
  KeyIndex known;
  // If two catalogue texts share a key, the later index wins in known.
  for (size_t i = 0; i < catalogue.size(); ++i) known[catalogue[i].Key] = i;
  // Keys holds one outcome per catalogue text, in catalogue order, and each Text points into the
  // caller's catalogue, so the report stays usable only while that catalogue lives.
  for (const SystemText& text : catalogue)
    report.Keys.push_back(KeyOutcome{&text, KeyMissing, "", 0, false});

  LngSection section = ReadLngSection(bytes);
  switch (section.State) {
    case FileTooShort:
      findings.push_back({0, true, "a file shorter than 16 bytes is ignored"});
      break;
    case NoHeading:
      findings.push_back(
          {0, true, std::string("no heading ") + LngHeading + ": nothing is translated"});
      break;
    case HeadingTooLate:
      findings.push_back({LngLineNumberAt(bytes, section.Heading), true,
                          "the heading lies beyond the first 130,832 bytes: the file is ignored"});
      break;
    case SectionRead:
      for (size_t n = 1; n < section.Lines.size(); ++n)  // the first is the heading's own
        CheckLine(bytes, section, n, catalogue, known, codePages, &report);
      // The zero-byte finding is placed on the line where the section ends.
      if (section.EndsAtZero)
        findings.push_back({LngLineNumberAt(bytes, section.End), true,
                            "a zero byte ends the section here; what follows is ignored"});
      break;
  }
  // This runs for every state, so entries in an ignored file still turn their keys unreachable.
  CheckUnseenEntries(bytes, section, known, &report);

  for (const KeyOutcome& outcome : report.Keys)
    if (outcome.State == KeyMissing)
      findings.push_back({0, false,
                          "no entry for " + outcome.Text->What + " " +
                              Quoted(outcome.Text->English) + " (key " + outcome.Text->Key +
                              "): it stays as it is"});
  // What concerns the whole file first, then by line, then the missing entries.
  auto rank = [](const Finding& f) { return f.Line == 0 ? (f.Error ? 0 : 2) : 1; };
  // stable_sort keeps findings of equal rank and line in the order they were made, so one line's
  // findings keep CheckLine's order.
  std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a.Line < b.Line;
  });
  return report;
}
