// Language files for property tests: the fuzz corpus, the sample files and
// a template as seeds, and random damage of them.
#pragma once

#include <ctype.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Catalogue.h"
#include "LngWriter.h"
#include "RcScript.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Random damage of the kinds that make the program read a file otherwise
// than its author thought: line ends, quotes, escapes, keys, lengths near
// 255 bytes and the section's 64 KiB, zero bytes, lines that only begin like
// entries.
class Mutator {
 public:
  Mutator(const std::vector<SystemText>& catalogue, unsigned seed)
      : Catalogue(catalogue), Random(seed) {}

  std::string Mutate(std::string file) {
    int count = 1 + Pick(3);
    for (int i = 0; i < count; ++i) file = Once(file);
    return file;
  }

 private:
  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(Random) : 0; }
  const SystemText& AnyText() { return Catalogue[Pick(Catalogue.size())]; }

  size_t LineStart(const std::string& file) {
    size_t at = Pick(file.size() + 1);
    while (at > 0 && file[at - 1] != '\n' && file[at - 1] != '\r') --at;
    return at;
  }

  std::string Body(size_t length) {
    static const char pieces[] = "ab \"\\nrt%s&\xe9\x83";
    std::string body;
    while (body.size() < length) body += pieces[Pick(sizeof(pieces) - 1)];
    return body;
  }

  std::string Once(std::string file) {
    static const char bytes[] = {'"', '\\', '\r', '\n', '\f', '\0', 'n', '=', ' ', ';', 'A'};
    size_t at = Pick(file.size() + 1);
    switch (Pick(11)) {
      case 0:
        return file.insert(at, 1, bytes[Pick(sizeof(bytes))]);
      case 1:
        return file.erase(at, 1 + Pick(20));
      case 2: {  // a copy of a line elsewhere
        size_t from = LineStart(file), end = file.find_first_of("\r\n", from);
        std::string line = file.substr(from, end == std::string::npos ? end : end - from);
        return file.insert(LineStart(file), line + "\r\n");
      }
      case 3: {  // a line end becomes a form feed
        size_t end = file.find_first_of("\r\n", at);
        if (end != std::string::npos) file[end] = '\f';
        return file;
      }
      case 4: {  // a last line without line end, near 255 bytes
        while (!file.empty() && (file.back() == '\r' || file.back() == '\n')) file.pop_back();
        static const size_t lengths[] = {250, 253, 254, 255, 256, 300};
        std::string body = Body(lengths[Pick(6)]);
        return file + "\r\n" + AnyText().Key + "=\"" + body + (Pick(2) ? "\"" : "");
      }
      case 5: {  // an entry meets the end of the section's 64 KiB
        size_t heading = file.find("***messages**");
        if (heading == std::string::npos) return file;
        size_t line = LineStart(file);
        if (line <= heading) return file;
        size_t shift = heading + 65536 - line - 15 + Pick(24);
        if (shift > 70000) return file;
        return file.insert(line, ";" + std::string(shift, 'x') + "\r\n");
      }
      case 6: {  // a key's digit in upper case
        size_t line = LineStart(file);
        for (size_t i = line; i < line + 8 && i < file.size(); ++i)
          if (file[i] >= 'a' && file[i] <= 'f')
            return file.replace(i, 1, 1, (char)toupper(file[i]));
        return file;
      }
      case 7: {  // a line that only begins like an entry
        static const char* tails[] = {"", "=", "= \"x\"", " x", "=\"", "=\"\"", "=x\"y\""};
        return file.insert(LineStart(file), AnyText().Key + tails[Pick(7)] + "\r\n");
      }
      case 8:
        return file.insert(LineStart(file), AnyText().Key + "=\"" + Body(Pick(40)) + "\"\r\n");
      case 9:
        return file.substr(0, at);
      default: {  // escapes against line ends and quotes
        static const char* pieces[] = {"\\\r", "\\\"", "\\\\\"", "\"\\", "\\\n"};
        return file.insert(at, pieces[Pick(5)]);
      }
    }
  }

  const std::vector<SystemText>& Catalogue;
  std::mt19937 Random;
};

// The system's catalogue from the resource script of a source tree.
std::vector<SystemText> SystemCatalogueOf(const std::string& source) {
  RcScript rc;
  std::string error;
  std::vector<SystemText> catalogue;
  if (!ReadRcScript(source + "/resources/uninstall.rc", &rc, &error) ||
      !BuildCatalogue(rc, &catalogue, &error))
    ADD_FAILURE() << error;
  return catalogue;
}

// The last SampleSeeds of the seeds are the sample files and the template.
const size_t SampleSeeds = 3;

// Name and bytes of each seed.
std::vector<std::pair<std::string, std::string>> LanguageFileSeeds(
    const std::string& source, const std::vector<SystemText>& catalogue) {
  std::vector<std::pair<std::string, std::string>> seeds;
  std::string corpus = source + "/tests/fuzz/corpus/language";
  if (DIR* dir = opendir(corpus.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.')
        seeds.push_back({entry->d_name, ReadBytes(corpus + "/" + entry->d_name)});
    closedir(dir);
  }
  for (const char* name : {"pseudo.lng", "rtl.lng"})
    seeds.push_back({name, ReadBytes(source + "/resources/lang/" + name)});
  seeds.push_back({"template", WriteLanguageFile(catalogue, TemplateText, true)});
  return seeds;
}

}  // namespace
