// The optional language library odalng.dll beside the executable, the module
// handles every resource is loaded from, and LoadText, the one way the system
// obtains a user-visible string.
#pragma once

#include "platform/System.h"

class ExtResource {
 public:
  ExtResource() : Loaded(false) {}
  ~ExtResource() { Free(); }
  // folder: a path whose folder holds the library, or null for the
  // executable's own folder.
  void Load(SysModule exe, const char* folder);
  void Free();

  bool Loaded;
};

extern ExtResource LanguageLibrary;
extern SysModule ResourceInstance;
extern SysModule ExeInstance;

// Eight rotating result buffers of 256 bytes.
struct TextRingBuffers {
  char Buffers[8][256];
  int Counter;
};
extern TextRingBuffers TextRing;

// String id, translated. Valid until the eighth following call.
const char* LoadText(int id);

// String identifiers of the executable's string table.
enum StringId {
  StrDisplayName = 5101,
  StrHelpLinkName = 5102,
  StrManualLinkName = 5103,
  StrUninstallCaption = 5104,
  StrUninstallCompleted = 5105,
  StrDeleteManually = 5106,
  StrConfirmUninstall = 5107,
  StrCannotOpenList = 5108,
  StrOdaArchive = 5109,
  StrZipArchive = 5110,
  StrRecoveryVolume = 5111,
  StrHomePage = 5112,
  StrAppDescription = 5115,
};
