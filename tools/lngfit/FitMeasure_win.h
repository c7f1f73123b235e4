// Every text of a dialog on screen measured in its control's own font.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "FitRules.h"

struct MeasuredText {
  int Index;         // 1-based place among the dialog's controls (template order)
  int Id;            // the control's identifier; -1 for none
  const char* Kind;  // "static text", "check box", ...
  std::string Text;  // as the control holds it
  Shortfall Missing;
  int SpareWidth;  // pixels to spare beside the widest line, when it fits
  bool Fits() const { return !Missing.Width && !Missing.Height; }
};

// A control that reaches beyond its dialog's client area.
struct ControlOutside {
  int Index;  // as in MeasuredText
  int Id;
  std::string Kind;  // the kind of text control, or else the class name
  std::string Text;
  Overhang By;
};

struct DialogFit {
  std::vector<MeasuredText> Texts;  // every text measured, in template order
  int Controls = 0;
  std::vector<ControlOutside> Outside;
  int CutCount() const;
};

DialogFit MeasureDialog(HWND dialog);

// The size of an icon the dialog shows, against the system's size for it.
struct IconSize {
  bool Present;
  int Width, Height;
  int SystemWidth, SystemHeight;
  bool Fits() const { return !Present || (Width == SystemWidth && Height == SystemHeight); }
};
IconSize MeasureIcon(HWND dialog, bool small);
