/*
 * Runs the translator's check on a language file's bytes, then loads the same bytes into the
 * global Language and compares, key by key, the check's verdict with what Translate shows and
 * whether either search finds the key's line. Language is freed before the load and again at the
 * end, so each call starts and ends with no file loaded; the file must be in the in-memory machine
 * before Load reads it.
 */
#include "ReaderAgreement.h"

#include <string.h>

#include "LngCheck.h"
#include "LngWriter.h"
#include "localisation/LanguageResources.h"
#include "platform/memory/MemoryMachine.h"

std::string DisagreementWithProgram(const std::string& bytes,
                                    const std::vector<SystemText>& catalogue) {
  CheckReport report = CheckLanguageFile(bytes, catalogue);
  Language.Free();
  mem::AddFile("C:\\Program Files\\Ondavo\\uninstall.lng", bytes);
  Language.Load("uninstall.lng");
  std::string disagreement;
  for (const KeyOutcome& outcome : report.Keys) {
    const SystemText& text = *outcome.Text;
    bool isString = text.Kind == KindString;
    // Sized to the capacity the catalogue gives the text, so Translate works under the same size
    // limit as the program.
    std::vector<char> shown(text.Capacity);
    Language.Translate(text.English.c_str(), shown.data(), shown.size(),
                       isString ? TextString : TextDialog,
                       isString ? nullptr : text.Context.c_str());
    // The sorted search is tried first and the linear one only when it fails; either finding the
    // key counts as the program having a line.
    bool found = Language.FindSorted(text.Key.c_str()) || Language.FindLinear(text.Key.c_str());
    // The check's model of the program is exact, so even a translation it
    // reports an error for must come out as it says.
    if (outcome.State == KeyTranslated && !found) {
      disagreement = text.What + ": the check says line " + std::to_string(outcome.Line) +
                     " is taken, the program finds no line";
    } else if (outcome.State == KeyTranslated && outcome.Translation != shown.data()) {
      disagreement = text.What + ": the check says \"" + EscapeForEntry(outcome.Translation) +
                     "\" (line " + std::to_string(outcome.Line) + "), the program shows \"" +
                     EscapeForEntry(shown.data()) + "\"";
    } else if (outcome.State != KeyTranslated && found) {
      disagreement = text.What + ": the check says " +
                     (outcome.State == KeyMissing ? "missing" : "unreachable") +
                     ", the program finds a line and shows \"" + EscapeForEntry(shown.data()) +
                     "\"";
    }
    // Only the first disagreement is reported; the keys after it are not translated.
    if (!disagreement.empty()) break;
  }
  Language.Free();
  return disagreement;
}
