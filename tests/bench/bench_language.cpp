// Translation from a full 64 KiB messages section: hits through the sorted
// index, misses through the scan, the load itself, and the key checksum.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "platform/Text.h"
#include "platform/memory/MemoryMachine.h"

namespace {

const char* const LngPath = "C:\\Program Files\\Ondavo\\uninstall.lng";

// The CRC-32 of the bytes (all-ones start, inverted result) as eight hex digits, the key form the
// messages section uses.
std::string KeyOf(const std::string& bytes) {
  char key[9];
  FormatHex(key, sizeof(key), ~UpdateCrc(0xFFFFFFFFu, bytes.data(), bytes.size()), 8);
  return key;
}

// Entries of about 40 bytes (translations of 20-40 bytes) until the section
// holds 64 KiB; the texts are "text <n>".
struct FullSection {
  std::string File;
  int Entries = 0;
  FullSection() {
    File = "***messages***\r\n";
    for (;;) {
      std::string text = "text " + std::to_string(Entries);
      // The key covers "s" followed by the text, the form that BM_TranslateHit expects its
      // TextString lookups to match. Entry n carries n % 20 dots, so entry 19 is "translated text
      // 19..................." and entry 20 has none, which varies the line lengths.
      std::string line = KeyOf("s" + text) + "=\"translated " + text +
                         std::string(Entries % 20, '.') + "\"\r\n";
      // Stops before the line that would cross 65536 bytes, so the section never exceeds 64 KiB,
      // header included.
      if (File.size() + line.size() > 65536) break;
      File += line;
      ++Entries;
    }
  }
};

const FullSection& Section() {
  // Built once on first use and shared by every benchmark, so building it is never timed.
  static FullSection section;
  return section;
}

void LoadSection(LanguageResources* language) {
  // The in-memory machine is cleared, and the language library is loaded from the executable
  // module before the file appears.
  mem::Reset();
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  mem::AddFile(LngPath, Section().File);
  language->Load("uninstall.lng");
}

void BM_TranslateHit(benchmark::State& state) {
  LanguageResources language;
  LoadSection(&language);
  std::vector<std::string> texts;
  // Every seventh text, so the lookups spread over the whole index instead of hitting one entry
  // again and again.
  for (int i = 0; i < Section().Entries; i += 7) texts.push_back("text " + std::to_string(i));
  char out[256];
  size_t n = 0;
  for (auto _ : state) {
    language.Translate(texts[n].c_str(), out, sizeof(out), TextString, nullptr);
    benchmark::DoNotOptimize(out);
    if (++n == texts.size()) n = 0;
  }
  // Reported so a run shows that the section was in fact loaded full.
  state.counters["entries"] = language.LineIndex.Count;
  state.counters["section_bytes"] = language.TextSize;
}
BENCHMARK(BM_TranslateHit);

void BM_TranslateMiss(benchmark::State& state) {
  LanguageResources language;
  LoadSection(&language);
  char out[1024];
  for (auto _ : state) {
    // A dialog text that no key matches, which forces the scan of the whole section.
    language.Translate("a control text of no translation", out, sizeof(out), TextDialog,
                       "SETUPDLG");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TranslateMiss);

void BM_Load(benchmark::State& state) {
  mem::Reset();
  LanguageLibrary.Load(mem::ExeModule(), nullptr);
  mem::AddFile(LngPath, Section().File);
  for (auto _ : state) {
    // A fresh object each iteration, so each pass pays for the whole load of the file, whose size
    // also gives the bytes per second.
    LanguageResources language;
    language.Load("uninstall.lng");
    benchmark::DoNotOptimize(language.Text);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Section().File.size());
}
BENCHMARK(BM_Load);

void BM_UpdateCrc(benchmark::State& state) {
  std::string data(65536, 'x');
  // The checksum carries from one iteration to the next, so each call depends on the one before
  // it.
  uint32_t crc = 0xFFFFFFFFu;
  for (auto _ : state) {
    crc = UpdateCrc(crc, data.data(), data.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_UpdateCrc);

}  // namespace
