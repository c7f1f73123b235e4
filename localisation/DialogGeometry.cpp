#include "localisation/DialogGeometry.h"

#include "localisation/LanguageResources.h"

namespace {

// As atol: leading white space and a sign, then digits up to the first other
// character. Held within int so that no product below can overflow wildly.
int ReadNumber(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  int32_t n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    n = n * 10 + (*s - '0');
    if (n > 100000) n = 100000;
  }
  return negative ? -n : n;
}

// 32-bit multiplication and division truncating toward zero.
int32_t Scale(int32_t value, int percent) {
  return (int32_t)((int64_t)value * percent / 100);
}

}  // namespace

DialogScale ParseDialogScale(const char* text) {
  DialogScale scale = {100, 100, false};
  for (const char* p = text; *p; ++p) {
    if (*p == '*') {
      scale.Horizontal = ReadNumber(text);
      scale.Vertical = ReadNumber(p + 1);
      break;
    }
  }
  // Nothing or less than nothing would leave every control without a size.
  if (scale.Horizontal <= 0) scale.Horizontal = 100;
  if (scale.Vertical <= 0) scale.Vertical = 100;
  scale.Scaled = scale.Horizontal != 100 || scale.Vertical != 100;
  return scale;
}

DialogScale GetDialogScale(const char* dialogName) {
  char entry[512];
  Language.Translate("", entry, sizeof(entry), TextDialog, dialogName);
  return ParseDialogScale(entry);
}

DialogFrame FrameOf(const DialogRect& window, const DialogRect& client) {
  DialogFrame frame;
  frame.Width = (window.Right - window.Left + 1) - client.Right;
  frame.Height = (window.Bottom - window.Top + 1) - client.Bottom;
  return frame;
}

void ScaledDialogSize(const DialogRect& client, const DialogFrame& frame, const DialogScale& scale,
                      int32_t* width, int32_t* height) {
  *width = Scale(client.Right, scale.Horizontal) + frame.Width;
  *height = Scale(client.Bottom, scale.Vertical) + frame.Height;
}

ChildPlace ScaledChildPlace(const DialogRect& child, const DialogRect& window,
                            const DialogFrame& frame, const DialogScale& scale,
                            const DialogRect* dropped) {
  ChildPlace place;
  place.X = Scale(child.Left - window.Left - frame.Width / 2, scale.Horizontal);
  place.Y = Scale(child.Top - window.Top - frame.Height, scale.Vertical);
  place.Width = Scale(child.Right - child.Left + 1, scale.Horizontal);
  place.Height = Scale(child.Bottom - child.Top + 1, scale.Vertical);
  if (dropped) place.Height += Scale(dropped->Bottom - dropped->Top + 1, scale.Vertical);
  return place;
}
