// lngfit: shows each dialog of uninstall.exe localised exactly as the program
// localises it, with the program's own dialog procedures, and reports every
// text that its control cuts off.
//
//   lngfit [--all] [--shots FOLDER] [EXE [LNG]]
//
// EXE is uninstall.exe (default: the one in the current folder). Its dialog
// templates, icon and strings are read from it as a data file; the language
// library odalng.dll beside it is loaded as the program loads it. LNG is the
// language file (default: uninstall.lng beside EXE); a missing one leaves the
// English texts. With --shots each dialog is also saved as FOLDER\NAME.bmp.
//
// One line per text that does not fit, with --all also per text that does:
//   DONEDLG control 2 (id -1, static text) 13 px too high: "Ondavo has been ..."
//   DONEDLG control 3 (id 5101, static text) fits, 40 px to spare: "C:\Ondavo"
// Then, for each dialog, its icons against the system's sizes for them, which
// follow the display's DPI, and every control that reaches beyond the dialog:
//   SETUPDLG: icon 48x48 px, small icon 24x24 px, as the system's
//   SETUPDLG: 28 controls, 1 outside the dialog
//     SETUPDLG control 28 (id 5121, push button) outside by 4 px right: "&Context..."
// Exit code 0: every text fits, every control is inside and every icon has
// the system's size; 1: not so; 2: the dialogs could not be shown, or a
// template of the language library fails the program's check (the program,
// and this check, then show the executable's own).
#include <windows.h>

#include <string>

#include "FitMeasure_win.h"
#include "Screenshot_win.h"
#include "localisation/DialogBox_win.h"
#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "setup/SetupDialog_win.h"

namespace {

struct SystemDialog {
  const char* Name;
  DLGPROC Procedure;
};

const SystemDialog Dialogs[] = {
    {"SETUPDLG", SetupDialogProc},
    {"CONTEXTITEMS", ContextItemsDialogProc},
    {"DONEDLG", DoneDialogProc},
};

// Output in UTF-8 for a file or pipe, as text for a console; the texts are
// in the ANSI code page.
void Print(const std::string& ansi) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
  std::wstring wide((size_t)n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &wide[0], n);
  DWORD mode, written;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, wide.data(), (DWORD)wide.size(), &written, nullptr);
    return;
  }
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string utf8((size_t)m, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &utf8[0], m, nullptr, nullptr);
  WriteFile(out, utf8.data(), (DWORD)utf8.size(), &written, nullptr);
}

std::string FullPath(const char* path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, sizeof(full), full, nullptr);
  return n > 0 && n < sizeof(full) ? std::string(full) : std::string(path);
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

std::string Describe(const char* dialog, const MeasuredText& t) {
  std::string verdict;
  if (t.Fits()) verdict = "fits, " + std::to_string(t.SpareWidth) + " px to spare";
  if (t.Missing.Width) verdict = std::to_string(t.Missing.Width) + " px too wide";
  if (t.Missing.Width && t.Missing.Height) verdict += " and ";
  if (t.Missing.Height) verdict += std::to_string(t.Missing.Height) + " px too high";
  return std::string(dialog) + " control " + std::to_string(t.Index) + " (id " +
         std::to_string(t.Id) + ", " + t.Kind + ") " + verdict + ": \"" + Escaped(t.Text) + "\"\n";
}

// Lets the dialog take and paint what it has been sent.
void Settle(HWND dialog, DWORD milliseconds) {
  DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageA(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(20);
  } while (GetTickCount() - start < milliseconds);
}

const char* Refusal(TemplateVerdict verdict) {
  switch (verdict) {
    case TemplateCutShort:
      return "runs past its end";
    case TemplateUnclear:
      return "can be read in more than one way";
    case TemplateReachesOut:
      return "asks for a menu, window class or image";
    default:
      return "is refused";
  }
}

std::string Sides(const Overhang& by) {
  std::string out;
  const struct {
    int Pixels;
    const char* Side;
  } sides[] = {{by.Left, "left"}, {by.Top, "above"}, {by.Right, "right"}, {by.Bottom, "below"}};
  for (const auto& side : sides)
    if (side.Pixels)
      out += (out.empty() ? "" : ", ") + std::to_string(side.Pixels) + " px " + side.Side;
  return out;
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height) + " px";
}

// "icon 48x48 px", or what it should have been; "" when the dialog shows none.
std::string IconText(const char* name, const IconSize& icon) {
  if (!icon.Present) return "";
  std::string out = std::string(name) + " " + SizeText(icon.Width, icon.Height);
  if (!icon.Fits()) out += " instead of " + SizeText(icon.SystemWidth, icon.SystemHeight);
  return out;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int Usage() {
  Print("usage: lngfit [--all] [--shots FOLDER] [uninstall.exe [uninstall.lng]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots, exe = "uninstall.exe", lng;
  bool all = false;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--all")
      all = true;
    else if (arg == "--shots" && i + 1 < argc)
      shots = argv[++i];
    else if (arg[0] != '-' && positional == 0 && ++positional)
      exe = arg;
    else if (arg[0] != '-' && positional == 1 && ++positional)
      lng = arg;
    else
      return Usage();
  }
  exe = FullPath(exe.c_str());
  if (lng.empty()) lng = exe.substr(0, exe.find_last_of('\\') + 1) + "uninstall.lng";
  lng = FullPath(lng.c_str());

  HMODULE program = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!program) {
    Print("lngfit: cannot read " + exe + "\n");
    return 2;
  }
  // The program's start-up, with its files taken from beside EXE.
  LanguageLibrary.Load((SysModule)program, exe.c_str());
  Language.Load(lng.c_str());
  HMODULE richEdit = LoadLibraryA("riched32.dll");
  LoadDialogHandles();
  Print("lngfit: " + exe + ", language file " + lng +
        (Language.IsLoaded() ? "" : " (none: English)") + ", language library " +
        (LanguageLibrary.Loaded ? "odalng.dll" : "none") + ", code page " +
        std::to_string(GetACP()) + ", " + std::to_string(ScreenDpi()) + " DPI\n");

  int measured = 0, cut = 0, shown = 0, refused = 0, outside = 0, wrongIcons = 0;
  for (const SystemDialog& d : Dialogs) {
    // The template the program would use: a library's that fails the
    // program's check gives way to the executable's own, there as here.
    DialogSource source = OpenDialogSource(d.Name);
    if (source.LibraryVerdict != TemplateSound && ++refused)
      Print(std::string("lngfit: ") + d.Name + " of odalng.dll " + Refusal(source.LibraryVerdict) +
            "; the program shows its own\n");
    HWND dialog = CreateDialogFrom(source, d.Name, nullptr, d.Procedure);
    CloseDialogSource(&source);
    if (!dialog) {
      Print(std::string("lngfit: cannot show ") + d.Name + "\n");
      continue;
    }
    ++shown;
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(dialog, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(dialog, shots.empty() ? 100 : 500);
    DialogFit fit = MeasureDialog(dialog);
    measured += (int)fit.Texts.size();
    cut += fit.CutCount();
    Print(std::string(d.Name) + ": " + std::to_string(fit.Texts.size()) + " texts, " +
          (fit.CutCount() ? std::to_string(fit.CutCount()) + " do not fit" : "all fit") + "\n");
    for (const MeasuredText& t : fit.Texts)
      if (all || !t.Fits()) Print("  " + Describe(d.Name, t));

    IconSize big = MeasureIcon(dialog, false), small = MeasureIcon(dialog, true);
    wrongIcons += (big.Fits() ? 0 : 1) + (small.Fits() ? 0 : 1);
    std::string icons = IconText("icon", big);
    std::string smallText = IconText("small icon", small);
    if (!smallText.empty()) icons += (icons.empty() ? "" : ", ") + smallText;
    Print(std::string(d.Name) + ": " + (icons.empty() ? "no icon" : icons) +
          (big.Fits() && small.Fits() ? (icons.empty() ? "" : ", as the system's") : "") + "\n");

    outside += (int)fit.Outside.size();
    Print(std::string(d.Name) + ": " + std::to_string(fit.Controls) + " controls, " +
          (fit.Outside.empty() ? std::string("all inside")
                               : std::to_string(fit.Outside.size()) + " outside the dialog") +
          "\n");
    for (const ControlOutside& o : fit.Outside)
      Print(std::string("  ") + d.Name + " control " + std::to_string(o.Index) + " (id " +
            std::to_string(o.Id) + ", " + o.Kind + ") outside by " + Sides(o.By) + ": \"" +
            Escaped(o.Text) + "\"\n");
    if (!shots.empty() && !SaveWindowPicture(dialog, (shots + "\\" + d.Name + ".bmp").c_str()))
      Print(std::string("lngfit: cannot save the picture of ") + d.Name + "\n");
    DestroyWindow(dialog);
  }

  FreeDialogHandles();
  if (richEdit) FreeLibrary(richEdit);
  Print("lngfit: " + std::to_string(measured) + " texts, " + std::to_string(cut) + " do not fit" +
        (outside ? "; " + std::to_string(outside) + " controls outside their dialog" : "") +
        (wrongIcons ? "; " + std::to_string(wrongIcons) + " icons not of the system's size" : "") +
        "\n");
  if (shown < (int)(sizeof(Dialogs) / sizeof(Dialogs[0])) || refused) return 2;
  return cut || outside || wrongIcons ? 1 : 0;
}
