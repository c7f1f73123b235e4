// The language file is outside input: any bytes beside the executable must
// load and translate without reading or writing out of bounds.
//
// Input: the first byte picks the code page (single byte, or one of two
// double-byte ones, whose lead bytes change where characters end) and the
// destination's capacity; the rest is the file. Seeds in corpus/language
// hold entries for the texts looked up below.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "platform/Helpers.h"
#include "platform/memory/MemoryMachine.h"

namespace {

// Lead bytes of a Japanese and of a Chinese double-byte code page.
std::vector<uint8_t> LeadBytesOf(int codePage) {
  std::vector<uint8_t> lead;
  for (int b = 0x81; b <= 0xFE; ++b)
    if (codePage == 936 || b <= 0x9F || (b >= 0xE0 && b <= 0xFC)) lead.push_back((uint8_t)b);
  return lead;
}

const char* const Texts[][2] = {
    {"OK", "SETUPDLG"},  {"", "SETUPDLG"}, {"LTR", "LTR"}, {"Uninstall Ondavo", nullptr},
    {"", nullptr},       {"&ODA", "SETUPDLG"}, {"Done", "DONEDLG"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const size_t Capacities[] = {1, 2, 9, 255, 256, 511, 512, 1023, 1024};
  static const int CodePages[] = {1252, 932, 936};
  size_t capacity = Capacities[(data[0] / 3) % (sizeof(Capacities) / sizeof(Capacities[0]))];
  int codePage = CodePages[data[0] % 3];

  mem::Reset();
  if (codePage != 1252) mem::SetCodePage(2, LeadBytesOf(codePage));
  InitLeadByteTable(&LeadByteTable);
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  mem::AddFile("C:\\Program Files\\Ondavo\\uninstall.lng",
               std::string((const char*)data + 1, size - 1));
  LanguageResources language;
  language.Load("uninstall.lng");

  // Exactly the capacity on the heap, so that a write past it is caught.
  std::vector<char> destination(capacity);
  for (const auto& text : Texts) {
    int type = text[1] ? TextDialog : TextString;
    language.Translate(text[0], destination.data(), capacity, type, text[1]);
    if (strlen(destination.data()) >= capacity) __builtin_trap();
  }
  // Lines' own keys through both searches; a few suffice, as each linear
  // search may scan the whole section.
  for (int i = 0; i < language.LineIndex.Count && i < 64; ++i) {
    char key[9];
    memcpy(key, language.Text + language.LineIndex.Items[i], 8);
    key[8] = 0;
    if (strlen(key) < 8) continue;
    language.FindSorted(key);
    language.FindLinear(key);
  }
  return 0;
}
