/*
 * Builds the list of texts a language file can translate, from a parsed resource script. The list
 * holds the strings of CatalogueStrings first, then, for each dialog of SystemDialogs, its
 * caption, its non-empty control texts and one scale entry, and last a single direction entry.
 * Each entry's key comes from KeyOf, a CRC over a one-character prefix, the context and the
 * English text, so rewording the English gives a new key. BuildCatalogue stops with a message at
 * the first string or dialog the script lacks.
 */
#include "Catalogue.h"

#include <set>

#include "localisation/LanguageResources.h"
#include "platform/Text.h"

namespace {

// What each string is for, so that its translation fits where it is shown.
const char* StringUse(unsigned id) {
  // Ids without a case fall back to "string"; each id in CatalogueStrings has its own case.
  switch (id) {
    case 5101: return "name in the list of installed software";
    case 5102: return "name of the help link in the program group";
    case 5103: return "name of the console manual link in the program group";
    case 5104: return "caption of the message boxes of the removal";
    case 5105: return "first line of the message after the removal";
    case 5106: return "second line of that message; %s is the path of uninstall.exe";
    case 5107: return "question that starts the removal";
    case 5108: return "error message; %s is the name of the list file";
    case 5109: return "file type name of the product's own archives";
    case 5110: return "file type name of ZIP archives";
    case 5111: return "file type name of recovery volumes";
    case 5112: return "home page address opened by the completion dialog";
    case 5115: return "description of the program in the system's list of default programs";
    default: return "string";
  }
}

// The strings of the table, in their order.
const unsigned CatalogueStrings[] = {5101, 5102, 5103, 5104, 5105, 5106, 5107,
                                     5108, 5109, 5110, 5111, 5112, 5115};

}  // namespace

std::string KeyOf(char prefix, const std::string& context, const std::string& text) {
  // The CRC starts at all ones and is inverted at the end. The prefix keeps a string and a dialog
  // text with the same words on different keys.
  uint32_t crc = UpdateCrc(0xFFFFFFFFu, &prefix, 1);
  crc = UpdateCrc(crc, context.data(), context.size());
  crc = ~UpdateCrc(crc, text.data(), text.size());
  char key[9];
  // Eight hexadecimal digits plus the terminator fill key[9].
  FormatHex(key, sizeof(key), crc, 8);
  return key;
}

const std::vector<std::string>& SystemDialogs() {
  // This order fixes the order of the dialogs' entries in the catalogue.
  static const std::vector<std::string> dialogs = {"SETUPDLG", "CONTEXTITEMS", "DONEDLG"};
  return dialogs;
}

bool BuildCatalogue(const RcScript& script, std::vector<SystemText>* catalogue,
                    std::string* error) {
  catalogue->clear();
  // Strings come first. Each has an empty context and a 256-byte destination, and its key is taken
  // over its English text.
  for (unsigned id : CatalogueStrings) {
    auto it = script.Strings.find(id);
    if (it == script.Strings.end()) {
      *error = "the string table has no string " + std::to_string(id);
      return false;
    }
    catalogue->push_back(SystemText{KindString, KeyOf('s', "", it->second), "",
                                    "string " + std::to_string(id) + ": " + StringUse(id),
                                    it->second, it->second, 256});
  }
  for (const std::string& name : SystemDialogs()) {
    const RcDialog* dialog = nullptr;
    // Without a break, a name the script repeats resolves to the last dialog of that name.
    for (const RcDialog& d : script.Dialogs)
      if (d.Name == name) dialog = &d;
    if (!dialog) {
      *error = "the script has no dialog " + name;
      return false;
    }
    // keys starts fresh for each dialog, so the same text in two dialogs gets two entries whose
    // keys differ by context.
    std::set<std::string> keys;
    auto add = [&](const std::string& what, const std::string& text) {
      // The key comes from the text, not the control's id, so an entry survives a change of id but
      // not a change of wording.
      std::string key = KeyOf('$', name, text);
      if (!keys.insert(key).second) return;  // the same text twice: one entry serves both
      catalogue->push_back(SystemText{KindDialogText, key, name, what, text, text, 1024});
    };
    if (!dialog->Caption.empty()) add(name + " caption", dialog->Caption);
    for (const RcControl& control : dialog->Controls)
      if (!control.Text.empty())
        add(name + " " + control.Keyword + " " + control.Id, control.Text);
    // The scale entry's key is taken over an empty text, and its default of 100*100 leaves the
    // dialog as it is.
    catalogue->push_back(SystemText{KindScale, KeyOf('$', name, ""), name,
                                    name + " scale: width*height in percent", "", "100*100",
                                    512});
  }
  // There is one direction entry for all dialogs, added after them; its English text and its
  // default are both LTR.
  catalogue->push_back(SystemText{KindDirection, KeyOf('$', "LTR", "LTR"), "LTR",
                                  "text direction: RTL for a language written right to left",
                                  "LTR", "LTR", 1024});
  return true;
}
