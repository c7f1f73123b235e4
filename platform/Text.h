// Bounded copies and formatting into fixed byte buffers. Every routine
// terminates its destination (when it has room for at least the terminator)
// and reports whether the whole text fitted.
#pragma once

#include <stddef.h>
#include <stdint.h>

bool CopyText(char* dst, size_t size, const char* src);
bool AppendText(char* dst, size_t size, const char* src);

// Formats with %s placeholders only. The arguments fill the placeholders in
// order; a placeholder beyond the arguments given stays empty, so a format
// that comes from a translation can never read past them. "%%" gives "%"; any
// other "%" sequence is copied as it stands.
bool FormatText(char* dst, size_t size, const char* format, const char* a = nullptr,
                const char* b = nullptr, const char* c = nullptr);

// ASCII letters compared without regard to case, every other byte as it is.
bool EqualsNoCase(const char* a, const char* b);
bool BeginsWithNoCase(const char* text, const char* prefix);

// Lower-case hexadecimal of value, padded with zeros to width digits.
bool FormatHex(char* dst, size_t size, uint32_t value, int width);
// Decimal of value, padded with zeros to width digits.
bool FormatDecimal(char* dst, size_t size, int value, int width);
