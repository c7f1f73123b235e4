// Reading a program's version from its version resource.
#pragma once

#include <stddef.h>

// The "ProductVersion" string of the file's first language block (the first
// entry of its translation list) into buffer. False, with the buffer empty,
// when the file has no such string, it is empty, or it does not fit.
bool ReadProductVersion(const char* path, char* buffer, size_t size);
