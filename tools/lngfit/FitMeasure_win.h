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

struct DialogFit {
  std::vector<MeasuredText> Texts;  // every text measured, in template order
  int CutCount() const;
};

DialogFit MeasureDialog(HWND dialog);
