/*
 * Makes each dialog from what OpenDialogSource chose: the checked template copy through the
 * indirect calls, otherwise the module's own resource by name, and no dialog at all when the
 * module is null.
 */
#include "localisation/DialogBox_win.h"

INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure) {
  DialogSource source = OpenDialogSource(name);
  HINSTANCE instance = (HINSTANCE)source.Instance;
  INT_PTR result = -1;
  if (source.Template)
    result =
        DialogBoxIndirectParamA(instance, (LPCDLGTEMPLATEA)source.Template, owner, procedure, 0);
  else if (instance)
    result = DialogBoxParamA(instance, name, owner, procedure, 0);
  // The modal dialog has closed by now, so its template copy can be freed.
  CloseDialogSource(&source);
  return result;
}

HWND CreateDialogFrom(const DialogSource& source, const char* name, HWND owner, DLGPROC procedure) {
  HINSTANCE instance = (HINSTANCE)source.Instance;
  if (source.Template)
    return CreateDialogIndirectParamA(instance, (LPCDLGTEMPLATEA)source.Template, owner, procedure,
                                      0);
  return instance ? CreateDialogParamA(instance, name, owner, procedure, 0) : nullptr;
}
