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

  void Load(const char* fileName);
  bool IsLoaded() const { return Text != nullptr; }
  // destination may be text's own buffer; it is never written past size bytes.
  void Translate(const char* text, char* destination, size_t size, int type, const char* context);

  void LoadMessages(const char* fileName);
  void DetectDirection();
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
