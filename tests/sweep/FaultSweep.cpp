// Every platform call of a silent set-up and of a removal, made to fail alone
// or made the point where the process is killed, over a few prior states of
// the machine. Whatever happens, no association of another program may be
// lost, running the same run again must repair the result, and nothing
// outside the product's places may be touched.
//
// SWEEP_EXAMPLES=n prints up to n violations per line of the report (5 by
// default), and also every stop that the hand-over exception covers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Checks.h"
#include "Processes.h"
#include "platform/memory/MemoryMachine.h"
#include "setup/SetupOptions.h"

namespace {

using namespace sweep;

struct PriorState {
  const char* Name;
  bool Windows98;  // else NT 5.0
  bool Elevated;   // with an administrator's rights: the machine's own classes
  const char* Extension;
  const char* Class;        // null: the extension has no key
  const char* ContentType;  // null: none
  bool NullFile;            // a ShellNew key with an empty "NullFile"
  bool OpenWith;            // an "OpenWithProgids" key naming the class
};

// Names the state in the test's listing instead of dumping its bytes.
void PrintTo(const PriorState& state, std::ostream* out) {
  *out << state.Name;
}

const PriorState PriorStates[] = {
    {".zip of another program", false, false, ".zip", "OtherZip", "application/x-zip-compressed", true, false},
    {".arj absent", false, false, ".arj", nullptr, nullptr, false, false},
    {".lzh already Ondavo's", false, false, ".lzh", "ONDAVO", nullptr, false, false},
    {".cab of another program", false, false, ".cab", "CabFolder", nullptr, false, false},
    {".zip of another, on 98", true, false, ".zip", "OtherZip", "application/x-zip-compressed", true, false},
    {".rev of another program", false, false, ".rev", "RevOther", "application/x-rev", true, true},
    {".zip of another, elevated", false, true, ".zip", "OtherZip", "application/x-zip-compressed", true, false},
    {".tar of another, open with", false, false, ".tar", "TarOther", "application/x-tar", false, true},
};

void PutPriorState(const PriorState& prior) {
  if (prior.Windows98) mem::Set9x(10);
  mem::SetElevated(prior.Elevated);
  MachineClasses = prior.Elevated;
  SysKey const classes = ClassesRoot();
  auto key = [&](const std::string& path) { return ClassesPath(path); };
  if (!prior.Class) return;
  mem::PutString(classes, key(prior.Extension), "", prior.Class);
  mem::PutString(classes, key(prior.Class), "", "Another program's archive");
  if (prior.ContentType) mem::PutString(classes, key(prior.Extension), "Content Type", prior.ContentType);
  if (prior.NullFile) mem::PutString(classes, key(std::string(prior.Extension) + "\\ShellNew"), "NullFile", "");
  if (prior.OpenWith)
    mem::PutString(classes, key(std::string(prior.Extension) + "\\OpenWithProgids"), prior.Class, "");
}

// What an extension holds before the set-up, and so after a removal. One
// that was Ondavo's already comes back with an empty class: a restore gives
// no class of Ondavo's own back.
struct Expectation {
  std::string Extension;
  std::string Prior;
  std::string AfterRemoval;
  bool WasOurs;  // nothing of another program's to lose
  std::string OpenWith;  // its "OpenWithProgids", which nothing may touch
};

std::vector<Expectation> Expectations(const PriorState& prior) {
  std::vector<std::string> extensions = {".rev"};
  for (int row = 0; row < ArchiveTypeCount; ++row) {
    const char* cursor = ArchiveTypes[row].Extensions;
    char extension[32];
    while (NextExtension(&cursor, extension, sizeof(extension))) extensions.push_back(extension);
  }
  std::vector<Expectation> out;
  for (const std::string& extension : extensions) {
    Expectation e{extension, "<no key>", "<no key>", false, ""};
    if (e.Extension == prior.Extension) {
      e.Prior = ExtensionState(extension);
      e.WasOurs = IsOwnClassName(prior.Class ? prior.Class : "");
      e.AfterRemoval = e.WasOurs ? "class= content=<none> filename=<none> nullfile=<none>" : e.Prior;
      e.OpenWith = mem::DumpKey(ClassesRoot(), ClassesPath(extension + "\\OpenWithProgids"));
    }
    out.push_back(e);
  }
  return out;
}

// The first line in which two snapshots differ.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  size_t a = 0, b = 0;
  for (;;) {
    size_t ea = expected.find('\n', a), eb = actual.find('\n', b);
    std::string la = expected.substr(a, ea - a), lb = actual.substr(b, eb - b);
    if (la != lb) return "expected \"" + la + "\", found \"" + lb + "\"";
    if (ea == std::string::npos || eb == std::string::npos) return "same";
    a = ea + 1;
    b = eb + 1;
  }
}

typedef std::vector<std::string> Findings;

void CheckInside(Findings* found, const char* run, const std::vector<std::string>& changes) {
  for (const std::string& change : ChangesOutside(changes)) found->push_back(std::string(run) + " changed " + change);
}

// After a complete removal every extension is as it was.
void CheckBack(Findings* found, const std::vector<Expectation>& expected) {
  for (const Expectation& e : expected) {
    std::string now = ExtensionState(e.Extension);
    if (now != e.AfterRemoval) found->push_back(e.Extension + " is " + now + ", was " + e.Prior);
    if (mem::DumpKey(ClassesRoot(), ClassesPath(e.Extension + "\\OpenWithProgids")) != e.OpenWith)
      found->push_back(e.Extension + " lost its OpenWithProgids");
  }
}

// After a removal that failed or stopped part-way, every extension is as it
// was, or still Ondavo's with its backup kept for a later removal.
void CheckBackOrKept(Findings* found, const std::vector<Expectation>& expected) {
  for (const Expectation& e : expected) {
    std::string now = ExtensionState(e.Extension);
    if (now == e.AfterRemoval) continue;
    bool ours = now.compare(0, 13, "class=Ondavo ") == 0 || now.compare(0, 17, "class=Ondavo.ZIP ") == 0 ||
                now.compare(0, 17, "class=Ondavo.REV ") == 0;
    if (ours && (e.WasOurs || BackupState(e.Extension) == e.Prior)) continue;
    found->push_back(e.Extension + " is " + now + ", backup " + BackupState(e.Extension) + ", was " + e.Prior);
  }
}

enum Model { FailOneCall, StopAtCall };
const char* const ModelNames[] = {"k-th call fails", "stopped at call k"};

struct Tally {
  explicit Tally(const std::vector<std::string>& trace) : Trace(trace) {}
  const std::vector<std::string>& Trace;  // the clean run's calls, by operation
  int Points = 0;
  int Violations = 0;
  int HandOvers = 0;  // stops as the removal handed over to its script
  std::vector<std::string> Examples;

  void Add(int k, const Findings& found) {
    static const size_t shown = getenv("SWEEP_EXAMPLES") ? (size_t)atoi(getenv("SWEEP_EXAMPLES")) : 5;
    Violations += (int)found.size();
    for (const std::string& what : found)
      if (Examples.size() < shown) Examples.push_back("k=" + std::to_string(k) + " " + Trace[k - 1] + ": " + what);
  }
  void HandOver(int k) {
    ++HandOvers;
    if (getenv("SWEEP_EXAMPLES")) Examples.push_back("k=" + std::to_string(k) + " " + Trace[k - 1] + ": hand-over");
  }
  int Report(const char* run, Model model, const PriorState& prior) const {
    printf("%-8s %-18s %-25s fault points %5d  violations %d", run, ModelNames[model], prior.Name, Points,
           Violations);
    if (HandOvers) printf("  (stopped as it handed over to its script: %d)", HandOvers);
    printf("\n");
    for (const std::string& example : Examples) printf("    %s\n", example.c_str());
    fflush(stdout);
    return Violations;
  }
};

void SetFault(Model model, int k) {
  mem::ClearFaults();
  if (model == FailOneCall)
    mem::FailPlatformCall(k);
  else
    mem::StopAtPlatformCall(k);
}

// A run from the machine saved, with the fault at k, and what it changed
// outside the product's places.
Findings FaultyRun(const std::shared_ptr<const mem::Image>& from, Model model, int k,
                   std::vector<std::string> (*run)(), const char* what) {
  mem::LoadImage(from);
  SetFault(model, k);
  Findings found;
  CheckInside(&found, what, run());
  mem::ClearFaults();
  return found;
}

// Runs that follow a faulty one depend on nothing but the machine it left,
// and most faults leave one of a few machines: each is followed once.
class Continuations {
 public:
  explicit Continuations(std::function<Findings()> follow) : Follow(follow) {}
  Findings From(const std::string& machine) {
    size_t key = std::hash<std::string>()(machine);
    auto it = Seen.find(key);
    if (it == Seen.end()) it = Seen.emplace(key, Follow()).first;
    return it->second;
  }

 private:
  std::function<Findings()> Follow;
  std::unordered_map<size_t, Findings> Seen;
};

class FaultSweep : public ::testing::TestWithParam<PriorState> {};

TEST_P(FaultSweep, SetUpAndRemovalConvergeAndLoseNothing) {
  const PriorState& prior = GetParam();
  InstallFiles();
  PutPriorState(prior);
  const std::vector<Expectation> expected = Expectations(prior);
  const auto before = mem::SaveImage();

  mem::TracePlatformCalls(true);
  std::vector<std::string> changes = RunSilentSetup();
  const std::vector<std::string> setupTrace = mem::PlatformCallTrace();
  mem::TracePlatformCalls(false);
  ASSERT_EQ(std::vector<std::string>(), ChangesOutside(changes));
  const std::string cleanSetup = Snapshot();
  const auto installed = mem::SaveImage();

  mem::TracePlatformCalls(true);
  changes = RunRemoval();
  const std::vector<std::string> removalTrace = mem::PlatformCallTrace();
  mem::TracePlatformCalls(false);
  ASSERT_EQ(std::vector<std::string>(), ChangesOutside(changes));
  Findings clean;
  CheckBack(&clean, expected);
  ASSERT_EQ(Findings(), clean);
  const std::string cleanRemoval = Snapshot();
  const std::string cleanRemovalBeside = SnapshotBesideHandOver();

  // A faulty or stopped set-up, then one complete set-up and, from the same
  // machine, one complete removal.
  Continuations afterSetup([&] {
    Findings found;
    const auto faulty = mem::SaveImage();
    CheckInside(&found, "set-up", RunSilentSetup());
    std::string now = Snapshot();
    if (now != cleanSetup) found.push_back("set-up again differs: " + FirstDifference(cleanSetup, now));
    mem::LoadImage(faulty);
    CheckInside(&found, "removal", RunRemoval());
    CheckBack(&found, expected);
    return found;
  });
  // A stopped removal, then one complete removal.
  // Only a run killed as it started its script may leave the executable, its
  // folder and the script: nothing is left for a second run to do.
  Continuations afterRemoval([&] {
    Findings found;
    bool handingOver = ReadyToHandOver();
    CheckInside(&found, "removal", RunRemoval());
    std::string now = Snapshot();
    if (now != cleanRemoval && !(handingOver && SnapshotBesideHandOver() == cleanRemovalBeside))
      found.push_back("removal again differs: " + FirstDifference(cleanRemoval, now));
    else if (now != cleanRemoval)
      found.push_back("");  // the hand-over
    CheckBackOrKept(&found, expected);
    return found;
  });

  int violations = 0;
  for (Model model : {FailOneCall, StopAtCall}) {
    Tally tally(setupTrace);
    for (int k = 1; k <= (int)setupTrace.size(); ++k, ++tally.Points) {
      Findings found = FaultyRun(before, model, k, RunSilentSetup, "faulty set-up");
      Findings next = afterSetup.From(Snapshot());
      found.insert(found.end(), next.begin(), next.end());
      tally.Add(k, found);
    }
    violations += tally.Report("set-up", model, prior);
  }

  for (Model model : {FailOneCall, StopAtCall}) {
    Tally tally(removalTrace);
    for (int k = 1; k <= (int)removalTrace.size(); ++k, ++tally.Points) {
      Findings found = FaultyRun(installed, model, k, RunRemoval, "faulty removal");
      if (model == FailOneCall) {
        CheckBackOrKept(&found, expected);
      } else {
        Findings next = afterRemoval.From(Snapshot());
        for (const std::string& what : next)
          if (what.empty())
            tally.HandOver(k);
          else
            found.push_back(what);
      }
      tally.Add(k, found);
    }
    violations += tally.Report("removal", model, prior);
  }
  EXPECT_EQ(0, violations);
}

INSTANTIATE_TEST_SUITE_P(PriorStates, FaultSweep, ::testing::ValuesIn(PriorStates),
                         [](const ::testing::TestParamInfo<PriorState>& info) {
                           return std::string(info.param.Extension + 1) + (info.param.Windows98 ? "98" : "") +
                                  (info.param.Elevated ? "_elevated" : "");
                         });

}  // namespace

// The sweep allocates for every platform call of tens of thousands of runs:
// short allocation stacks keep it quick under AddressSanitizer, which finds
// the same faults either way.
extern "C" const char* __asan_default_options() { return "malloc_context_size=4"; }
