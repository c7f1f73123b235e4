// lngtool: the translator's tool for uninstall.lng.
//
//   lngtool template [-r SCRIPT] [-o FILE]   every key with its English text
//   lngtool pseudo   [-r SCRIPT] [-o FILE]   accented, lengthened, scaled 125*115
//   lngtool rtl      [-r SCRIPT] [-o FILE]   English backwards, right to left
//   lngtool check    [-r SCRIPT] FILE        findings with line numbers
//
// SCRIPT is the resource script (resources/uninstall.rc by default, looked
// for in the current folder and then in the source tree this tool came from).
#include <stdio.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Catalogue.h"
#include "LngFile.h"
#include "RcScript.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: lngtool template|pseudo|rtl [-r SCRIPT] [-o FILE]\n"
          "       lngtool check [-r SCRIPT] FILE\n");
  return 2;
}

std::string DefaultScript() {
  const char* local = "resources/uninstall.rc";
  if (std::ifstream(local)) return local;
  std::string source = __FILE__;  // .../tools/lngtool/main.cpp
  size_t tools = source.rfind("tools/lngtool/");
  if (tools != std::string::npos) return source.substr(0, tools) + local;
  return local;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::string script = DefaultScript(), output, input;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "-r" || arg == "-o") && i + 1 < argc) {
      (arg == "-r" ? script : output) = argv[++i];
    } else if (command == "check" && input.empty() && arg[0] != '-') {
      input = arg;
    } else {
      return Usage();
    }
  }

  RcScript rc;
  std::string error;
  std::vector<SystemText> catalogue;
  if (!ReadRcScript(script, &rc, &error) || !BuildCatalogue(rc, &catalogue, &error)) {
    fprintf(stderr, "lngtool: %s\n", error.c_str());
    return 2;
  }

  if (command == "check") {
    if (input.empty() || !output.empty()) return Usage();
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      fprintf(stderr, "lngtool: cannot read %s\n", input.c_str());
      return 2;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    int errors = 0, warnings = 0;
    for (const Finding& f : CheckLanguageFile(bytes.str(), catalogue)) {
      (f.Error ? errors : warnings)++;
      if (f.Line > 0)
        printf("%s:%d: %s: %s\n", input.c_str(), f.Line, f.Error ? "error" : "warning",
               f.Message.c_str());
      else
        printf("%s: %s: %s\n", input.c_str(), f.Error ? "error" : "warning", f.Message.c_str());
    }
    printf("%s: %d error%s, %d warning%s\n", input.c_str(), errors, errors == 1 ? "" : "s",
           warnings, warnings == 1 ? "" : "s");
    return errors ? 1 : 0;
  }

  std::string file;
  if (command == "template")
    file = WriteLanguageFile(catalogue, TemplateText);
  else if (command == "pseudo")
    file = WriteLanguageFile(catalogue, PseudoText);
  else if (command == "rtl")
    file = WriteLanguageFile(catalogue, MirroredText);
  else
    return Usage();

  if (output.empty()) {
    fwrite(file.data(), 1, file.size(), stdout);
    return 0;
  }
  std::ofstream out(output, std::ios::binary);
  out.write(file.data(), (std::streamsize)file.size());
  if (!out) {
    fprintf(stderr, "lngtool: cannot write %s\n", output.c_str());
    return 2;
  }
  return 0;
}
