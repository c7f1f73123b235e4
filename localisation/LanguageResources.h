// The language file uninstall.lng: translations keyed by the CRC-32 of the
// English text, dialog scales and the text direction.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "localisation/Array.h"

enum TextType { TextString = 0, TextDialog = 1, TextOther = 2 };

class LanguageResources {
 public:
  LanguageResources();
  ~LanguageResources();

  // Reads the messages section of the file (a bare name is taken from the
  // executable's folder) and settles the text direction.
  void Load(const char* fileName);
  // Drops the section and the direction, as before Load.
  void Free();
  bool IsLoaded() const { return Text != nullptr; }
  // destination may be text's own buffer; it is never written past size bytes.
  void Translate(const char* text, char* destination, size_t size, int type, const char* context);

  void LoadMessages(const char* fileName);
  void DetectDirection();
  // The line of an eight-digit key: through the sorted index, or by a scan of
  // the section for an entry laid out as key="...". Null when there is none.
  const char* FindSorted(const char* key) const;
  const char* FindLinear(const char* key) const;

  char* Text;
  int TextSize;
  Array<int> LineIndex;
  bool RightToLeft;

 private:
  LanguageResources(const LanguageResources&);
  LanguageResources& operator=(const LanguageResources&);
};

extern LanguageResources Language;

// CRC-32 (zlib's) continued over bytes; start with 0xFFFFFFFF and complement
// the end result.
uint32_t UpdateCrc(uint32_t crc, const void* bytes, size_t length);
