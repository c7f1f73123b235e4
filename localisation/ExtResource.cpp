#include "localisation/ExtResource.h"

#include "localisation/LanguageResources.h"
#include "platform/Helpers.h"
#include "platform/Text.h"

SysModule ResourceInstance = nullptr;
SysModule ExeInstance = nullptr;
TextRingBuffers TextRing;

void ExtResource::Load(SysModule exe, const char* folder) {
  Free();
  char path[1024];
  // Without the executable's path, or with one cut short (and then not
  // terminated), there is no folder to look in.
  uint32_t n = folder ? 1 : SysGetModuleFileName(nullptr, path, sizeof(path));
  bool known = folder ? CopyText(path, sizeof(path), folder) : n > 0 && n < sizeof(path) - 1;
  // A path that leaves no room for the library's name loads nothing. Its
  // resources are all that is wanted: whatever code it holds never runs.
  SysModule library = nullptr;
  char* name = known ? NamePart(path) : nullptr;
  if (name && CopyText(name, sizeof(path) - (size_t)(name - path), "odalng.dll"))
    library = SysLoadDataLibrary(path);
  ExeInstance = exe;
  ResourceInstance = library ? library : exe;
  Loaded = library != nullptr;
}

void ExtResource::Free() {
  if (!Loaded) return;
  SysFreeLibrary(ResourceInstance);
  ResourceInstance = ExeInstance;
  Loaded = false;
}

const char* LoadText(int id) {
  if (++TextRing.Counter == 8) TextRing.Counter = 0;
  char* buffer = TextRing.Buffers[TextRing.Counter];
  buffer[0] = 0;
  if (Language.IsLoaded()) {
    SysLoadString(ExeInstance, (unsigned)id, buffer, 256);
  } else if (SysLoadString(ResourceInstance, (unsigned)id, buffer, 256) == 0) {
    buffer[0] = 0;
    SysLoadString(ExeInstance, (unsigned)id, buffer, 256);
  }
  Language.Translate(buffer, buffer, 256, TextString, nullptr);
  return buffer;
}
