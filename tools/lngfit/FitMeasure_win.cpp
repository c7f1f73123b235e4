#include "FitMeasure_win.h"

namespace {

const uint32_t StaticNoPrefix = 0x80;       // SS_NOPREFIX
const uint32_t StaticEditControl = 0x2000;  // SS_EDITCONTROL

int Scaled(HDC dc, int pixelsAt96) { return MulDiv(pixelsAt96, GetDeviceCaps(dc, LOGPIXELSX), 96); }

// The sizes the controls' drawing takes, for a control whose font is in dc.
ControlMetrics MetricsOf(HDC dc) {
  ControlMetrics m;
  m.Edge = GetSystemMetrics(SM_CXEDGE);
  m.Box = GetSystemMetrics(SM_CXMENUCHECK);
  // The text of a check box starts half a digit's width and one pixel after
  // the box: 4 pixels in the 8-point dialog font, as measured on screen under
  // Wine for fonts of 11 to 20 pixels.
  INT digit = 0;
  GetCharWidth32A(dc, '0', '0', &digit);
  m.BoxGap = digit / 2 + 1;
  // A group box's caption must leave the frame's corners in sight.
  m.GroupIndent = Scaled(dc, 7);
  return m;
}

UINT DrawFlags(TextControl control, uint32_t style, const TextRoom& room) {
  UINT flags = DT_CALCRECT | DT_EXPANDTABS;
  if (room.Wraps) flags |= DT_WORDBREAK;
  if (control == PushButton || control == CheckBox || control == GroupBox) {
    if (!room.Wraps) flags |= DT_SINGLELINE;
  } else {
    if (style & StaticNoPrefix) flags |= DT_NOPREFIX;
    if (style & StaticEditControl) flags |= DT_EDITCONTROL;
  }
  return flags;
}

// Where the control lies in the dialog's client area. A mirrored dialog
// gives a right edge left of the left one.
PixelRect PlaceInDialog(HWND control, HWND dialog) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  if (r.left > r.right) {
    LONG left = r.right;
    r.right = r.left;
    r.left = left;
  }
  return PixelRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

int DialogFit::CutCount() const {
  int n = 0;
  for (const MeasuredText& t : Texts) n += t.Fits() ? 0 : 1;
  return n;
}

DialogFit MeasureDialog(HWND dialog) {
  DialogFit fit;
  RECT client;
  GetClientRect(dialog, &client);
  int index = 0;
  for (HWND control = GetWindow(dialog, GW_CHILD); control;
       control = GetWindow(control, GW_HWNDNEXT)) {
    ++index;
    char className[256] = "";
    GetClassNameA(control, className, sizeof(className));
    uint32_t style = (uint32_t)GetWindowLongA(control, GWL_STYLE);
    TextControl kind = TextControlOf(className, style);
    char text[1024] = "";
    GetWindowTextA(control, text, sizeof(text));

    ++fit.Controls;
    Overhang by = OverhangOf(PlaceInDialog(control, dialog),
                             PixelRect{0, 0, client.right, client.bottom});
    if (by.Any())
      fit.Outside.push_back(ControlOutside{index, (int)(short)GetDlgCtrlID(control),
                                           kind == NoTextControl
                                               ? std::string(className)
                                               : std::string(TextControlName(className, style)),
                                           text, by});
    if (kind == NoTextControl || !text[0]) continue;

    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TextRoom room = RoomOf(kind, style, client.right, client.bottom, MetricsOf(dc));
    RECT needed = {0, 0, room.Width, 0};
    DrawTextA(dc, text, -1, &needed, DrawFlags(kind, style, room));
    SelectObject(dc, old);
    ReleaseDC(control, dc);

    fit.Texts.push_back(MeasuredText{
        index, (int)(short)GetDlgCtrlID(control), TextControlName(className, style), text,
        ShortfallOf(room, needed.right, needed.bottom), room.Width - needed.right});
  }
  return fit;
}

IconSize MeasureIcon(HWND dialog, bool small) {
  IconSize size = {false, 0, 0, GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                   GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON)};
  HICON icon = (HICON)SendMessageA(dialog, WM_GETICON, small ? ICON_SMALL : ICON_BIG, 0);
  ICONINFO info;
  if (!icon || !GetIconInfo(icon, &info)) return size;
  // A monochrome icon keeps its image and mask one above the other.
  BITMAP bitmap;
  if (GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap)) {
    size.Present = true;
    size.Width = bitmap.bmWidth;
    size.Height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return size;
}
