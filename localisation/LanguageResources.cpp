#include "localisation/LanguageResources.h"

#include "platform/Text.h"

LanguageResources::LanguageResources() : Text(nullptr), TextSize(0), RightToLeft(false) {}

LanguageResources::~LanguageResources() { free(Text); }

void LanguageResources::Load(const char* fileName) {
  LoadMessages(fileName);
  DetectDirection();
}

// The messages section is read by the language-file loader; until it holds
// one, every text passes unchanged.
void LanguageResources::LoadMessages(const char*) {}
void LanguageResources::DetectDirection() {}
const char* LanguageResources::FindSorted(const char*) const { return nullptr; }
const char* LanguageResources::FindLinear(const char*) const { return nullptr; }

void LanguageResources::Translate(const char* text, char* destination, size_t size, int,
                                  const char*) {
  if (text != destination) CopyText(destination, size, text);
}

uint32_t UpdateCrc(uint32_t crc, const void*, size_t) { return crc; }
