// The translator's check reads the same outside input as the program and
// must agree with it on every text: any bytes as uninstall.lng, and the
// check's report compared with what the program's Translate gives. Seeds:
// corpus/lngcheck, corpus/language and the sample files in resources/lang.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Catalogue.h"
#include "RcScript.h"
#include "ReaderAgreement.h"
#include "localisation/ExtResource.h"
#include "platform/memory/MemoryMachine.h"

namespace {

const std::vector<SystemText>& SystemCatalogue() {
  static std::vector<SystemText> catalogue;
  if (catalogue.empty()) {
    RcScript rc;
    std::string error;
    if (!ReadRcScript(ODA_SOURCE_DIR "/resources/uninstall.rc", &rc, &error) ||
        !BuildCatalogue(rc, &catalogue, &error)) {
      fprintf(stderr, "%s\n", error.c_str());
      __builtin_trap();
    }
  }
  return catalogue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<SystemText>& catalogue = SystemCatalogue();
  mem::Reset();
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  std::string disagreement =
      DisagreementWithProgram(std::string((const char*)data, size), catalogue);
  if (!disagreement.empty()) {
    fprintf(stderr, "%s\n", disagreement.c_str());
    __builtin_trap();
  }
  return 0;
}
