/*
 * Exercises PendingEntries, a record of indexed lines that Next hands out one walk at a time. Only
 * the entries that Keep was called for during a walk are left for the next walk, in their order.
 * Clear empties the record. A failed allocation, or growth past its size bound, marks the record
 * incomplete, and Add then takes nothing more until a Clear.
 */
#include "uninstall/PendingEntries.h"

#include <string>
#include <utility>
#include <vector>

#include "MachineFixture.h"

namespace {

// Index and line text in the order Next gives them.
typedef std::vector<std::pair<uint32_t, std::string>> Entries;

// One walk, keeping the entries whose line keep() accepts; returns those given.
template <typename Keep>
Entries Walk(PendingEntries* pending, Keep keep) {
  // Every entry given is recorded, but Keep is called only for lines the predicate accepts, so the
  // next walk sees just those.
  Entries given;
  uint32_t index;
  const char* line;
  while (pending->Next(&index, &line)) {
    given.push_back({index, line});
    if (keep(std::string(line))) pending->Keep();
  }
  return given;
}

class PendingEntriesTest : public MachineFixture {};

TEST_F(PendingEntriesTest, WalksKeepWhatIsLeftInTheListsOrder) {
  PendingEntries pending;
  pending.Add(2, "sub");
  pending.Add(7, "a long line that moves over a shorter one");
  pending.Add(9, "held.txt");
  // An empty line is an entry of its own and is walked like the others.
  pending.Add(12, "");
  ASSERT_TRUE(pending.Complete());
  auto all = [](const std::string&) { return true; };
  EXPECT_EQ(Entries({{2, "sub"}, {7, "a long line that moves over a shorter one"},
                     {9, "held.txt"}, {12, ""}}),
            Walk(&pending, [](const std::string& line) { return line != "sub"; }));
  EXPECT_EQ(Entries({{7, "a long line that moves over a shorter one"}, {9, "held.txt"}, {12, ""}}),
            Walk(&pending, [](const std::string& line) { return line == "held.txt"; }));
  EXPECT_EQ(Entries({{9, "held.txt"}}), Walk(&pending, all));
  EXPECT_EQ(Entries({{9, "held.txt"}}), Walk(&pending, [](const std::string&) { return false; }));
  EXPECT_EQ(Entries(), Walk(&pending, all));

  pending.Add(3, "again");
  // The entry added just before the Clear goes with it, so only the later one is walked.
  pending.Clear();
  pending.Add(4, "after a clear");
  EXPECT_EQ(Entries({{4, "after a clear"}}), Walk(&pending, all));
}

TEST_F(PendingEntriesTest, WhatCannotBeHeldMakesTheRecordIncompleteUntilCleared) {
  PendingEntries pending;
  // The first MemRealloc fails, so "a" cannot be held.
  mem::FailOnce(1, "MemRealloc");
  pending.Add(1, "a");
  EXPECT_FALSE(pending.Complete());
  pending.Add(2, "b");  // an incomplete record takes nothing more
  EXPECT_FALSE(pending.Complete());
  pending.Clear();
  EXPECT_TRUE(pending.Complete());

  // Past its bound of a mebibyte the list is to be read again.
  const std::string line(2000, 'x');
  uint32_t added = 0;
  while (pending.Complete() && added < 1000) pending.Add(added++, line.c_str());
  EXPECT_FALSE(pending.Complete());
  EXPECT_GT(added, 500u);  // about 520 such lines fit
  EXPECT_LT(added, 1000u);
}

}  // namespace
