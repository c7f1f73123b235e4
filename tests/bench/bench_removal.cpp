// The quiet removal of a large installation over the in-memory machine,
// counted in platform calls per listed item: 100 folders of 100 files, each
// folder listed before its files (as installers write lists) or after them,
// plus the usual files, the running executable among them, which cannot go.
// A run with an empty list is taken away, so the figures are what the
// entries cost. "fs calls" are the calls on the items (attribute reads and
// clears, deletions, the folders on the way opened, checked and held);
// closing a handle is no counted call. "list reads" are the
// lines read from the list, through the runtime's buffer, by the passes that
// read it ("list passes"; the others walk the entries left to try);
// "calls" are both together.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "app/RunMode.h"
#include "platform/memory/MemoryMachine.h"

namespace {

const std::string Folder = "C:\\Program Files\\Ondavo\\";
const char* const UsualFiles[] = {"Ondavo.exe", "odaext.dll", "Ondavo.hlp", "license.txt",
                                  "order.txt",  "Oda.txt",    "uninstall.exe"};
const int Folders = 100;
const int FilesPerFolder = 100;

enum Shape { FoldersFirst, FoldersLast, NothingThere };

std::string Numbered(const char* stem, int n) {
  char text[32];
  snprintf(text, sizeof(text), "%s%03d", stem, n);
  return text;
}

// The installation and its list; returns the number of entries.
int Install(Shape shape, bool emptyList) {
  mem::Reset();
  std::string list;
  int entries = 0;
  auto entry = [&](const std::string& name) {
    list += name + "\r\n";
    ++entries;
  };
  for (int d = 0; d < Folders; ++d) {
    std::string folder = Numbered("dir", d);
    if (shape != FoldersLast) entry(folder);
    for (int f = 0; f < FilesPerFolder; ++f) {
      std::string file = folder + "\\" + Numbered("file", f) + ".txt";
      if (shape != NothingThere) mem::AddFile(Folder + file, "x");
      entry(file);
    }
    if (shape == FoldersLast) entry(folder);
  }
  for (const char* name : UsualFiles) {
    if (shape != NothingThere) mem::AddFile(Folder + name, "x");
    entry(name);
  }
  mem::SetInUse(Folder + "uninstall.exe", true);
  mem::AddFile(Folder + "Uninstall.lst", emptyList ? "" : list);
  return entries;
}

// The platform calls of one quiet removal, by operation.
std::map<std::string, int> CallsOfRemoval() {
  mem::TracePlatformCalls(true);
  try {
    RunRemovalMode(true, true);
  } catch (const mem::ProcessExit&) {
  }
  std::map<std::string, int> calls;
  for (const std::string& name : mem::PlatformCallTrace()) ++calls[name];
  mem::TracePlatformCalls(false);
  return calls;
}

void BM_QuietRemoval(benchmark::State& state) {
  Shape shape = (Shape)state.range(0);
  std::map<std::string, int> calls, baseline;
  int entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Install(shape, true);
    state.ResumeTiming();
    baseline = CallsOfRemoval();
    state.PauseTiming();
    entries = Install(shape, false);
    state.ResumeTiming();
    calls = CallsOfRemoval();
  }
  int items = 0, reads = 0;
  for (const auto& call : calls) {
    int n = call.second - baseline[call.first];
    if (call.first == "StreamGets" || call.first == "StreamRewind")
      reads += n;
    else
      items += n;
    if (n) state.counters[call.first + "/item"] = (double)n / entries;
  }
  state.counters["entries"] = entries;
  state.counters["list passes"] = 1 + calls["StreamRewind"] - baseline["StreamRewind"];
  state.counters["fs calls/item"] = (double)items / entries;
  state.counters["list reads/item"] = (double)reads / entries;
  state.counters["calls/item"] = (double)(items + reads) / entries;
}
BENCHMARK(BM_QuietRemoval)
    ->ArgName("folders_first0_last1_nothing_there2")
    ->Arg(FoldersFirst)
    ->Arg(FoldersLast)
    ->Arg(NothingThere)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
