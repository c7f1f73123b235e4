// A small catalogue of system texts for the translator's tool's tests, and
// the entry lines of a language file for it.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

namespace {

// A string-table text: its key comes from 's' and the English, it has no context, and it has room
// for 256 bytes.
inline SystemText StringText(const std::string& english, const std::string& what) {
  return SystemText{KindString, KeyOf('s', "", english), "", what, english, english, 256};
}

// A dialog control's text, keyed from '$', the dialog and the English, with room for 1024 bytes.
inline SystemText DialogText(const std::string& dialog, const std::string& english,
                             const std::string& what) {
  return SystemText{KindDialogText,
                    KeyOf('$', dialog, english),
                    dialog,
                    dialog + " " + what,
                    english,
                    english,
                    1024};
}

// The dialog's scale entry: an empty English with "100*100" beside it, in 512 bytes.
inline SystemText ScaleText(const std::string& dialog) {
  return SystemText{KindScale, KeyOf('$', dialog, ""), dialog, dialog + " scale", "", "100*100",
                    512};
}

inline SystemText DirectionText() {
  return SystemText{KindDirection, KeyOf('$', "LTR", "LTR"), "LTR", "text direction", "LTR", "LTR",
                    1024};
}

// Order matters here, because the tests pick these texts by index 0 to 5.
inline std::vector<SystemText> SmallCatalogue() {
  return {StringText("Uninstall Ondavo", "string 5104"),
          StringText("Delete %s", "string 5106"),
          DialogText("SETUPDLG", "OK", "PUSHBUTTON IDOK"),
          DialogText("SETUPDLG", "Help", "PUSHBUTTON IDHELP"),
          ScaleText("SETUPDLG"),
          DirectionText()};
}

// One entry line without a line end: key, equals sign, then the body in double quotes, left
// unescaped.
inline std::string Entry(const SystemText& text, const std::string& body) {
  return text.Key + "=\"" + body + "\"";
}

}  // namespace
