#include "localisation/DialogSource.h"

#include <string.h>

#include "localisation/ExtResource.h"

DialogSource OpenDialogSource(const char* name) {
  DialogSource source = {ExeInstance, nullptr, TemplateSound};
  if (!LanguageLibrary.Loaded) return source;
  const void* found = nullptr;
  uint32_t size = 0;
  if (!SysLockDialogResource(ResourceInstance, name, &found, &size)) {
    source.Instance = nullptr;  // the library lacks it: no dialog, as ever
    return source;
  }
  // The copy's address comes from the heap and is DWORD-aligned, as the
  // dialog manager's reading and the check both count from there. Without
  // memory for it the program's own template, which needs none, stands in.
  void* copy = found ? SysMemAlloc(size ? size : 1) : nullptr;
  if (!copy) {
    if (!found) source.LibraryVerdict = TemplateCutShort;  // claims more than the file holds
    return source;
  }
  memcpy(copy, found, size);
  source.LibraryVerdict = CheckDialogTemplate((const uint8_t*)copy, size);
  if (source.LibraryVerdict == TemplateSound) {
    source.Instance = ResourceInstance;
    source.Template = copy;
  } else {
    SysMemFree(copy);
  }
  return source;
}

void CloseDialogSource(DialogSource* source) {
  SysMemFree(source->Template);
  source->Template = nullptr;
}
