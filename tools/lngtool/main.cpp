// lngtool: the translator's tool for uninstall.lng.
//
//   lngtool template [-r SCRIPT] [-o FILE]     every key with its English text
//   lngtool pseudo   [-r SCRIPT] [-o FILE]     accented, lengthened, scaled 125*115
//   lngtool rtl      [-r SCRIPT] [-o FILE]     English backwards, right to left
//   lngtool check    [-r SCRIPT] [-c CODEPAGE] FILE   findings with line numbers
//   lngtool update   [-r SCRIPT] OLD [-o NEW]  the template with OLD's translations
//   lngtool stats    [-r SCRIPT] FILE          translated, untranslated, obsolete
//   lngtool fit      [options] FILE            every dialog text that is cut, under Wine
//
// SCRIPT is the resource script (resources/uninstall.rc by default, looked
// for in the current folder and then in the source tree this tool came from).
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "LngCheck.h"
#include "LngStats.h"
#include "LngUpdate.h"
#include "LngWriter.h"
#include "RcScript.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: lngtool template|pseudo|rtl [-r SCRIPT] [-o FILE]\n"
          "       lngtool check [-r SCRIPT] [-c CODEPAGE] FILE\n"
          "       lngtool update [-r SCRIPT] OLD [-o NEW]\n"
          "       lngtool stats [-r SCRIPT] FILE\n"
          "       lngtool fit [-l odalng.dll] [-e uninstall.exe] [-c CODEPAGE] [--dpi N] [-s FOLDER]\n"
          "                   [-a] FILE\n");
  return 2;
}

// The source tree this tool was built from.
std::string SourceFolder() {
  std::string source = __FILE__;  // .../tools/lngtool/main.cpp
  size_t tools = source.rfind("tools/lngtool/");
  return tools == std::string::npos ? "" : source.substr(0, tools);
}

std::string DefaultScript() {
  const char* local = "resources/uninstall.rc";
  if (std::ifstream(local)) return local;
  return SourceFolder() + local;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "lngtool: cannot read %s\n", path.c_str());
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

int Emit(const std::string& file, const std::string& output) {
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

int Check(const std::string& input, const std::vector<SystemText>& catalogue,
          const std::vector<unsigned>& codePages) {
  std::string bytes;
  if (!ReadFile(input, &bytes)) return 2;
  int errors = 0, warnings = 0;
  for (const Finding& f : CheckLanguageFile(bytes, catalogue, codePages).Findings) {
    (f.Error ? errors : warnings)++;
    if (f.Line > 0)
      printf("%s:%d: %s: %s\n", input.c_str(), f.Line, f.Error ? "error" : "warning",
             f.Message.c_str());
    else
      printf("%s: %s: %s\n", input.c_str(), f.Error ? "error" : "warning", f.Message.c_str());
  }
  printf("%s: %d error%s, %d warning%s\n", input.c_str(), errors, errors == 1 ? "" : "s", warnings,
         warnings == 1 ? "" : "s");
  return errors ? 1 : 0;
}

int Update(const std::string& input, const std::string& output,
           const std::vector<SystemText>& catalogue) {
  std::string old, updated, error;
  if (!ReadFile(input, &old)) return 2;
  UpdateCounts counts;
  if (!UpdateLanguageFile(old, catalogue, &updated, &counts, &error)) {
    fprintf(stderr, "lngtool: %s: %s\n", input.c_str(), error.c_str());
    return 2;
  }
  fprintf(stderr, "lngtool: %d entries carried over, %d texts untranslated, %d kept unused\n",
          counts.Carried, counts.Untranslated, counts.Kept);
  return Emit(updated, output);
}

// The fit check runs the Windows tool lngfit.exe under Wine, through the
// end-to-end harness's prefix and display.
int Fit(int argc, char** argv) {
  std::string runner = SourceFolder() + "tools/lngfit/fit.py";
  std::vector<char*> args = {(char*)"python3", (char*)runner.c_str()};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("python3", args.data());
  fprintf(stderr, "lngtool: cannot start python3 for %s\n", runner.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "fit") return Fit(argc, argv);

  std::string script = DefaultScript(), output, input;
  std::vector<unsigned> codePages = DoubleByteCodePages();
  bool takesInput = command == "check" || command == "update" || command == "stats";
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "-r" || arg == "-o") && i + 1 < argc) {
      (arg == "-r" ? script : output) = argv[++i];
    } else if (arg == "-c" && i + 1 < argc && command == "check") {
      codePages = {(unsigned)strtoul(argv[++i], nullptr, 10)};
    } else if (takesInput && input.empty() && arg[0] != '-') {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (takesInput && input.empty()) return Usage();
  if ((command == "check" || command == "stats") && !output.empty()) return Usage();

  RcScript rc;
  std::string error;
  std::vector<SystemText> catalogue;
  if (!ReadRcScript(script, &rc, &error) || !BuildCatalogue(rc, &catalogue, &error)) {
    fprintf(stderr, "lngtool: %s\n", error.c_str());
    return 2;
  }

  if (command == "check") return Check(input, catalogue, codePages);
  if (command == "update") return Update(input, output, catalogue);
  if (command == "stats") {
    std::string bytes;
    if (!ReadFile(input, &bytes)) return 2;
    printf("%s", FormatStats(TranslationStats(bytes, catalogue)).c_str());
    return 0;
  }
  if (command == "template") return Emit(WriteLanguageFile(catalogue, TemplateText, true), output);
  if (command == "pseudo") return Emit(WriteLanguageFile(catalogue, PseudoText), output);
  if (command == "rtl") return Emit(WriteLanguageFile(catalogue, MirroredText), output);
  return Usage();
}
