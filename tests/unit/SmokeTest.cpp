/*
 * Checks that a registry string written through the in-memory machine reads back unchanged and
 * that no key stays open afterwards.
 */
#include <gtest/gtest.h>

#include "platform/memory/MemoryMachine.h"
#include "platform/Registry.h"

TEST(Machine, RegistryRoundTrip) {
  mem::Reset();
  SetRegString("Setup\\Links", "Name", "value");
  char buffer[32];
  EXPECT_TRUE(GetRegString("Setup\\Links", "Name", buffer, "default", sizeof(buffer)));
  EXPECT_STREQ("value", buffer);
  EXPECT_EQ(0, mem::OpenKeyCount());
}
