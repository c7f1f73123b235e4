// Every text of the system that a language file can translate, with its key:
// the strings, the dialogs' captions and control texts, each dialog's scale
// entry and the direction entry.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "RcScript.h"

enum SystemTextKind { KindString, KindDialogText, KindScale, KindDirection };

struct SystemText {
  SystemTextKind Kind;
  std::string Key;      // eight lower-case hexadecimal digits
  std::string Context;  // the dialog's name, "LTR" for the direction, empty for strings
  std::string What;     // names the text for a translator
  std::string English;  // the text the key is computed over
  std::string Default;  // the translation that leaves the system as it is
  size_t Capacity;      // bytes of the destination, terminator included
};

// The key of a text: CRC-32 over prefix, context and text, as "%08x".
std::string KeyOf(char prefix, const std::string& context, const std::string& text);

// The dialogs of the system, by resource name.
const std::vector<std::string>& SystemDialogs();

// Strings 5101-5112 and 5115 and the texts of the system's dialogs, in script order.
// False with a message when the script lacks one of them.
bool BuildCatalogue(const RcScript& script, std::vector<SystemText>* catalogue,
                    std::string* error);
