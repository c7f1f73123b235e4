// The command line comes from whoever starts the program: whatever it says,
// reading its switches must stay within the buffers, take every modifier out
// at once (reading the result again changes nothing), and never end in a
// blank or a tab.
//
// Input: the command-line tail.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "app/RunMode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string tail((const char*)data, size);
  tail = tail.substr(0, tail.find('\0'));
  static char whole[65536], again[65536], small[16];
  if (!SwitchText(tail.c_str(), whole, sizeof(whole))) __builtin_trap();
  size_t n = strlen(whole);
  if (n > tail.size() || (n && (whole[n - 1] == ' ' || whole[n - 1] == '\t'))) __builtin_trap();
  if (!SwitchText(whole, again, sizeof(again)) || strcmp(whole, again) != 0) __builtin_trap();
  // A smaller buffer holds the same text, or reports that it does not fit.
  if (SwitchText(tail.c_str(), small, sizeof(small)) && strcmp(small, whole) != 0) __builtin_trap();
  if (!SwitchText(tail.c_str(), small, sizeof(small)) && n < sizeof(small)) __builtin_trap();
  bool silent = false;
  RunMode mode = ChooseRunMode(tail.c_str(), &silent);
  bool silentAgain = false;
  if (mode != ChooseRunMode(whole, &silentAgain) || silent != silentAgain) __builtin_trap();
  return 0;
}
