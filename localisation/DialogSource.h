// Where each dialog is made from. The language library's template is used
// only when it passes CheckDialogTemplate, and then from a copy this run
// holds, so that nobody can change the file's bytes between the check and
// the dialog manager's reading; otherwise the executable's own template of
// that name stands in. A library that lacks the template still gives no
// dialog, as it always has.
#pragma once

#include "localisation/DialogTemplate.h"
#include "platform/System.h"

struct DialogSource {
  // The module the dialog is made with; null when there is to be no dialog.
  SysModule Instance;
  // The checked copy of the library's template, or null: the dialog is
  // Instance's own resource of its name.
  void* Template;
  // TemplateSound, or why the library's template was refused.
  TemplateVerdict LibraryVerdict;
};

DialogSource OpenDialogSource(const char* name);
// Frees the copy; the dialog manager no longer needs it once the dialog exists.
void CloseDialogSource(DialogSource* source);
