/*
 * Localises a dialog as it is created: the language's scale entry resizes it and moves each child,
 * the language file translates the caption and the child texts, and right-to-left layout follows
 * the language. DialogPreprocess sends creation and font messages here and every other message to
 * DialogHelp; property pages keep their size and caption.
 */
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "localisation/DialogGeometry.h"
#include "localisation/DialogHelp.h"
#include "localisation/DialogLocalise.h"
#include "localisation/LanguageResources.h"
#include "platform/Helpers.h"

namespace {

DialogRect ToRect(const RECT& r) { return DialogRect{r.left, r.top, r.right, r.bottom}; }

// skipEmpty leaves an empty text alone; a text longer than 1023 bytes is cut by GetWindowTextA.
void TranslateWindowText(HWND window, const char* dialogName, bool skipEmpty) {
  char text[1024];
  text[0] = 0;
  GetWindowTextA(window, text, sizeof(text));
  if (skipEmpty && !text[0]) return;
  Language.Translate(text, text, sizeof(text), TextDialog, dialogName);
  SetWindowTextA(window, text);
}

}  // namespace

void ApplyRightToLeft(SysWindow window) {
  if (!Language.RightToLeft) return;
  HWND w = (HWND)window;
  SetWindowLongA(w, GWL_EXSTYLE, GetWindowLongA(w, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}

void LocaliseDialog(SysWindow window, const char* dialogName, bool propertyPage) {
  HWND dialog = (HWND)window;
  DialogScale scale = GetDialogScale(dialogName);
  RECT wr, cr;
  GetWindowRect(dialog, &wr);
  GetClientRect(dialog, &cr);
  DialogRect w = ToRect(wr), c = ToRect(cr);
  DialogFrame frame = FrameOf(w, c);
  if (scale.Scaled && !propertyPage) {
    int32_t width, height;
    ScaledDialogSize(c, frame, scale, &width, &height);
    SetWindowPos(dialog, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
  // An empty caption would take the scale entry's translation, so it is
  // left as it is, like an empty control text.
  if (!propertyPage) TranslateWindowText(dialog, dialogName, true);
  // w was read before the resize, whose SWP_NOMOVE keeps its top-left. Less one border,
  // frame.Height is the caption plus the top border, so ScaledChildPlace gets each child's
  // client-area y; half of frame.Width gives x.
  frame.Height -= GetSystemMetrics(SM_CYDLGFRAME);
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  // At most 512 children are visited; the walk also stops if GW_HWNDNEXT comes back to the first.
  for (int count = 0; child && count < 512; ++count) {
    TranslateWindowText(child, dialogName, true);
    if (scale.Scaled) {
      RECT r;
      GetWindowRect(child, &r);
      char className[1024];
      className[0] = 0;
      GetClassNameA(child, className, sizeof(className));
      RECT dropped;
      // The low two style bits give the combo type; for a drop-down kind the list's height is
      // added, as a combo box's SetWindowPos height includes its list.
      bool dropDown = CompareText(className, "COMBOBOX") == 0 &&
                      (GetWindowLongA(child, GWL_STYLE) & 3) != CBS_SIMPLE &&
                      SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
      DialogRect list = ToRect(dropped);
      ChildPlace place = ScaledChildPlace(ToRect(r), w, frame, scale, dropDown ? &list : nullptr);
      SetWindowPos(child, nullptr, place.X, place.Y, place.Width, place.Height,
                   SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

void DialogPreprocess(SysWindow window, unsigned message, uintptr_t wParam, intptr_t lParam,
                      const char* dialogName, int helpTopic, bool propertyPage) {
  HWND w = (HWND)window;
  switch (message) {
    case WM_INITDIALOG:
      LocaliseDialog(window, dialogName, propertyPage);
      break;
    case WM_SETFONT:
      // The sheet and its tab control are mirrored too, and the tabs are repainted.
      if (propertyPage && Language.RightToLeft) {
        HWND sheet = GetParent(w);
        HWND tabs = sheet ? (HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0) : nullptr;
        ApplyRightToLeft((SysWindow)sheet);
        if (sheet && tabs) {
          ApplyRightToLeft((SysWindow)tabs);
          InvalidateRect(tabs, nullptr, TRUE);
        }
      }
      ApplyRightToLeft(window);
      break;
    default:
      DialogHelp(window, message, wParam, lParam, helpTopic, propertyPage);
      break;
  }
}
