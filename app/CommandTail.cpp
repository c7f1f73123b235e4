#include "app/CommandTail.h"

// Bytes are compared one at a time: no double-byte code page of the system
// uses a quote, a blank or a tab as the second byte of a character.
const char* CommandTail(const char* commandLine) {
  const char* p = commandLine;
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) {
    }
    if (*p == '"') ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}
