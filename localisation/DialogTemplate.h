// The check a dialog template from the language library passes before the
// dialog manager reads it. The library is a file anybody who can write the
// program's folder may have planted, and the dialog manager trusts a
// template's counts and terminators: one that runs past its resource makes
// it read whatever lies beyond, or fault.
//
// A template passes when the dialog manager's whole reading of it (header,
// menu, class, caption, font, every item with its class, title and creation
// data, each item at its DWORD boundary) lies inside the given bytes, when
// every dialog manager reads it alike, and when it asks for nothing besides
// itself: no menu or image loaded from the library, no window class but the
// plain controls the program's own dialogs are made of.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum TemplateVerdict {
  TemplateSound,
  // A header, string, item or its creation data runs past the end.
  TemplateCutShort,
  // Dialog managers differ in reading it (an extended header of another
  // version, a caption or face name that looks like an ordinal, the point
  // size that means "the message box font", creation data).
  TemplateUnclear,
  // It names a menu, a dialog class, a control class other than the plain
  // ones, or an image to be loaded from the library.
  TemplateReachesOut,
};

// data: the template as the dialog manager gets it, at a DWORD-aligned
// address (offsets are counted from data, addresses from there alike).
TemplateVerdict CheckDialogTemplate(const uint8_t* data, size_t size);
