// odaauto: drives and inspects windows and the registry of a Wine prefix for
// the end-to-end tests. A console program; every command prints its result on
// standard output in UTF-8 and ends with 0 on success, 1 on a failed wait or
// check, 2 on a usage error.
//
// Several commands may be given in one run, separated by a lone ";", which
// saves the start-up time of a process per command.
#include <windows.h>
#include <sddl.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// With length -1 the input runs to its terminator, which the conversion counts and which is then
// dropped: L"ab" gives size 3, "ab\0", then "ab". A length of zero returns empty without calling
// the conversion.
std::string Utf8(const wchar_t* text, int length = -1) {
  if (length == 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
  if (length < 0 && !out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

// The explicit length keeps any embedded NULs and adds no terminator.
std::string Utf8(const std::wstring& text) { return Utf8(text.c_str(), (int)text.size()); }

// JSON string literal.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          snprintf(buf, sizeof(buf), "\\u%04x", c);
          out += buf;
        } else {
          out += (char)c;
        }
    }
  }
  return out + "\"";
}

// Escapes for the registry dump: one value per line whatever its text holds.
std::string Escape(const std::string& s) {
  // Unlike Quote: no surrounding quotes, `"` stays as it is, and control bytes become \x escapes,
  // so 0x1b gives \x1b.
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof(buf), "\\x%02x", c);
      out += buf;
    } else out += (char)c;
  }
  return out;
}

std::wstring WindowText(HWND hwnd) {
  // WM_GETTEXT is marshalled between processes, GetWindowText is not for
  // controls of another process.
  DWORD_PTR length = 0;
  // A window that does not answer within five seconds yields empty text.
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return std::wstring();
  // Zero-filled with room to spare, so the buffer ends in a NUL even if the second message fails
  // or the text is shorter than reported.
  std::vector<wchar_t> buf(length + 2, 0);
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, (WPARAM)buf.size(), (LPARAM)buf.data(), SMTO_ABORTIFHUNG,
                      5000, &copied);
  // Read up to the first NUL, so copied is never used.
  return std::wstring(buf.data());
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {0};
  // Class names are cut to 255 characters; on failure the name stays empty.
  GetClassNameW(hwnd, name, 256);
  return name;
}

std::string Hex(DWORD value) {
  char buf[16];
  // Always "0x" plus eight hex digits: 0x1a2b gives "0x00001a2b".
  snprintf(buf, sizeof(buf), "0x%08lx", (unsigned long)value);
  return buf;
}

std::string RectJson(const RECT& r) {
  char buf[96];
  snprintf(buf, sizeof(buf), "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

// ---- finding windows -------------------------------------------------------

struct Search {
  std::wstring caption;
  std::wstring className;  // empty: any class
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
  Search* search = (Search*)param;
  // Hidden windows never match. The class is compared in any case, the caption exactly.
  if (!IsWindowVisible(hwnd)) return TRUE;
  if (!search->className.empty() && _wcsicmp(ClassOf(hwnd).c_str(), search->className.c_str()) != 0)
    return TRUE;
  if (WindowText(hwnd) == search->caption) search->found.push_back(hwnd);
  return TRUE;
}

// A window is named by its caption, or by "#" and its handle in hex.
HWND FindTop(const std::wstring& name, const std::wstring& className) {
  // "#" followed by at least one character is read as a hex handle. A lone "#" counts as a
  // caption. Base 16 also accepts the "0x" prefix, so "#0x00001a2b", built from CmdWait's output,
  // works.
  if (name.size() > 1 && name[0] == L'#') {
    HWND hwnd = (HWND)(ULONG_PTR)wcstoul(name.c_str() + 1, nullptr, 16);
    return IsWindow(hwnd) ? hwnd : nullptr;
  }
  Search search;
  search.caption = name;
  search.className = className;
  EnumWindows(CollectTop, (LPARAM)&search);
  // The first match in EnumWindows order, which runs from the top of the Z order.
  return search.found.empty() ? nullptr : search.found.front();
}

HWND WaitTop(const std::wstring& name, const std::wstring& className, DWORD timeout) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND hwnd = FindTop(name, className);
    if (hwnd) return hwnd;
    // Unsigned tick subtraction keeps working across the counter's wrap. A timeout of 0 allows
    // exactly one look.
    if (GetTickCount() - start >= timeout) return nullptr;
    Sleep(50);
  }
}

// Direct children in Z order (the order of the template).
std::vector<HWND> DirectChildren(HWND parent) {
  std::vector<HWND> out;
  // At most 4096 children are taken, so a changing sibling chain cannot keep the walk going
  // forever.
  for (HWND child = GetWindow(parent, GW_CHILD); child && out.size() < 4096;
       child = GetWindow(child, GW_HWNDNEXT))
    out.push_back(child);
  return out;
}

// ---- options ----------------------------------------------------------------

struct Args {
  std::vector<std::wstring> positional;
  DWORD timeout = 10000;
  std::wstring className;
  std::wstring cwd;
};

// Options may stand anywhere among the words. An option given as the last word, with no value
// after it, becomes a positional word. The function returns true in every case.
bool ParseArgs(const std::vector<std::wstring>& in, Args* out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const std::wstring& a = in[i];
    if ((a == L"--timeout" || a == L"--class" || a == L"--cwd") && i + 1 < in.size()) {
      // Read in base 10; text that is not a number gives 0, which means a single look.
      if (a == L"--timeout") out->timeout = wcstoul(in[i + 1].c_str(), nullptr, 10);
      else if (a == L"--class") out->className = in[i + 1];
      else out->cwd = in[i + 1];
      ++i;
    } else {
      out->positional.push_back(a);
    }
  }
  return true;
}

int Fail(const char* what, const std::wstring& name) {
  // Errors go to standard output like results, and the returned 1 marks a failed wait or check.
  printf("error: %s: %s\n", what, Utf8(name).c_str());
  return 1;
}

HWND NeedTop(const Args& args, size_t index = 0) {
  // With no caption word there is nothing to wait for, so the result is null at once.
  if (args.positional.size() <= index) return nullptr;
  return WaitTop(args.positional[index], args.className, args.timeout);
}

HWND NeedItem(HWND dialog, const std::wstring& idText) {
  // Base 0: "0x3ea" and "1002" both give 1002, and a leading 0 means octal.
  int id = (int)wcstol(idText.c_str(), nullptr, 0);
  return GetDlgItem(dialog, id);
}

// ---- commands -----------------------------------------------------------------

std::string WindowJson(HWND hwnd, HWND dialog) {
  RECT screen = {0, 0, 0, 0};
  GetWindowRect(hwnd, &screen);
  std::string json = "{\"hwnd\": " + Quote(Hex((DWORD)(ULONG_PTR)hwnd));
  if (dialog) {
    RECT client = screen;
    // Converts both corners of the screen rectangle into the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, (POINT*)&client, 2);
    // Mirrored dialogs give a right edge left of the left one.
    if (client.left > client.right) std::swap(client.left, client.right);
    // Through short, so a static's id of 0xFFFF prints as -1.
    json += ", \"id\": " + std::to_string((int)(short)GetDlgCtrlID(hwnd));
    json += ", \"client_rect\": " + RectJson(client);
  } else {
    // Top-level windows report their client size and origin on screen, plus the owning process id,
    // in place of an id and a client rectangle.
    RECT client = {0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    json += ", \"client_size\": [" + std::to_string(client.right) + ", " +
            std::to_string(client.bottom) + "]";
    json += ", \"client_origin\": [" + std::to_string(origin.x) + ", " + std::to_string(origin.y) + "]";
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    json += ", \"pid\": " + std::to_string(pid);
  }
  json += ", \"class\": " + Quote(Utf8(ClassOf(hwnd)));
  json += ", \"text\": " + Quote(Utf8(WindowText(hwnd)));
  json += ", \"style\": " + Quote(Hex((DWORD)GetWindowLongW(hwnd, GWL_STYLE)));
  json += ", \"exstyle\": " + Quote(Hex((DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE)));
  json += ", \"rect\": " + RectJson(screen);
  json += ", \"visible\": " + std::string(IsWindowVisible(hwnd) ? "true" : "false");
  json += ", \"enabled\": " + std::string(IsWindowEnabled(hwnd) ? "true" : "false");
  return json + "}";
}

// Prints the handle in the form that "#" captions accept.
int CmdWait(const Args& args) {
  if (args.positional.empty()) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  printf("%s\n", Hex((DWORD)(ULONG_PTR)hwnd).c_str());
  return 0;
}

int CmdGone(const Args& args) {
  if (args.positional.empty()) return 2;
  DWORD start = GetTickCount();
  // Returns 0 at once when no such window exists.
  while (FindTop(args.positional[0], args.className)) {
    if (GetTickCount() - start >= args.timeout) return Fail("window still there", args.positional[0]);
    Sleep(50);
  }
  return 0;
}

BOOL CALLBACK PrintTop(HWND hwnd, LPARAM) {
  // One JSON object per line, not an array.
  if (IsWindowVisible(hwnd)) printf("%s\n", WindowJson(hwnd, nullptr).c_str());
  return TRUE;
}

int CmdWindows(const Args&) {
  EnumWindows(PrintTop, 0);
  return 0;
}

int CmdInfo(const Args& args) {
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional.empty() ? L"" : args.positional[0]);
  // A second word names a control by id; its rectangle is then given in the dialog's coordinates.
  if (args.positional.size() > 1) {
    HWND item = NeedItem(hwnd, args.positional[1]);
    if (!item) return Fail("no control", args.positional[1]);
    printf("%s\n", WindowJson(item, hwnd).c_str());
  } else {
    printf("%s\n", WindowJson(hwnd, nullptr).c_str());
  }
  return 0;
}

int CmdControls(const Args& args) {
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional.empty() ? L"" : args.positional[0]);
  std::vector<HWND> children = DirectChildren(hwnd);
  printf("[\n");
  for (size_t i = 0; i < children.size(); ++i)
    printf("%s%s\n", WindowJson(children[i], hwnd).c_str(), i + 1 < children.size() ? "," : "");
  printf("]\n");
  return 0;
}

int CmdText(const Args& args) {
  if (args.positional.size() < 2) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  HWND item = NeedItem(hwnd, args.positional[1]);
  if (!item) return Fail("no control", args.positional[1]);
  printf("%s\n", Quote(Utf8(WindowText(item))).c_str());
  return 0;
}

LRESULT Check(HWND item) {
  DWORD_PTR state = 0;
  // If the control does not answer, state stays 0 and reads as unchecked. 1 means checked and 2
  // indeterminate.
  SendMessageTimeoutW(item, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return (LRESULT)state;
}

int CmdGetCheck(const Args& args) {
  if (args.positional.size() < 2) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  HWND item = NeedItem(hwnd, args.positional[1]);
  if (!item) return Fail("no control", args.positional[1]);
  printf("%d\n", (int)Check(item));
  return 0;
}

// A system metric, such as the dialog frame's height (SM_CYDLGFRAME, 8).
int CmdMetric(const Args& args) {
  if (args.positional.size() < 1) return 2;
  // Text that is not a number gives index 0.
  printf("%d\n", GetSystemMetrics(_wtoi(args.positional[0].c_str())));
  return 0;
}

// Ticks or clears a check box the way a user does, with a click, so that the
// dialog sees the notification; a box already in that state is left alone.
int CmdSetCheck(const Args& args) {
  if (args.positional.size() < 3) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  HWND item = NeedItem(hwnd, args.positional[1]);
  if (!item) return Fail("no control", args.positional[1]);
  LRESULT want = wcstol(args.positional[2].c_str(), nullptr, 10);
  // Only one click is posted, then the state is polled every 20 ms until it matches or the timeout
  // ends.
  if (Check(item) != want) {
    PostMessageW(item, BM_CLICK, 0, 0);
    DWORD start = GetTickCount();
    while (Check(item) != want) {
      if (GetTickCount() - start >= args.timeout) {
        printf("error: check box %s stays %d\n", Utf8(args.positional[1]).c_str(), (int)Check(item));
        return 1;
      }
      Sleep(20);
    }
  }
  printf("%d\n", (int)Check(item));
  return 0;
}

// Posted, not sent: the dialog's answer to a click may be another modal loop.
int CmdClick(const Args& args) {
  if (args.positional.size() < 2) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  HWND item = NeedItem(hwnd, args.positional[1]);
  if (!item) return Fail("no control", args.positional[1]);
  // A disabled control is reported as a failure instead of being clicked.
  if (!IsWindowEnabled(item)) return Fail("control disabled", args.positional[1]);
  PostMessageW(item, BM_CLICK, 0, 0);
  return 0;
}

int CmdCommand(const Args& args) {
  if (args.positional.size() < 2) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  int id = (int)wcstol(args.positional[1].c_str(), nullptr, 0);
  // Goes to the dialog itself, with BN_CLICKED and the control's handle, or null when no control
  // has that id. The control's enabled state is not checked.
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, id));
  return 0;
}

int CmdClose(const Args& args, bool systemMenu) {
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional.empty() ? L"" : args.positional[0]);
  // The system-menu close goes through the dialog's WM_SYSCOMMAND handling; wmclose skips it and
  // posts WM_CLOSE directly.
  if (systemMenu) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  else PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

// A key press. Esc, Enter, Tab and Space are posted to the window that has
// the keyboard focus in the dialog's thread, where the dialog manager treats
// them as typed; that needs no foreground, which another program's window may
// take at any time. F1 (or any key with --input) goes through the system's
// input queue after the window is brought to the foreground, since only typed
// F1 becomes WM_HELP.
int CmdKey(const Args& args) {
  if (args.positional.size() < 2) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  const std::wstring& name = args.positional[1];
  WORD vk = 0;
  if (_wcsicmp(name.c_str(), L"esc") == 0) vk = VK_ESCAPE;
  else if (_wcsicmp(name.c_str(), L"f1") == 0) vk = VK_F1;
  else if (_wcsicmp(name.c_str(), L"enter") == 0) vk = VK_RETURN;
  else if (_wcsicmp(name.c_str(), L"space") == 0) vk = VK_SPACE;
  else if (_wcsicmp(name.c_str(), L"tab") == 0) vk = VK_TAB;
  else vk = (WORD)wcstoul(name.c_str(), nullptr, 0);
  if (!vk) return 2;
  bool input = vk == VK_F1 || (args.positional.size() > 2 && args.positional[2] == L"--input");
  UINT scan = MapVirtualKeyW(vk, 0);
  if (!input) {
    GUITHREADINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    HWND target = hwnd;
    // The focus window of the dialog's thread, or the dialog itself when there is none.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && info.hwndFocus)
      target = info.hwndFocus;
    // lParam: repeat count 1, scan code in bits 16 to 23. The key-up also sets bits 30 and 31,
    // previous state down and key released.
    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
    return 0;
  }
  SetForegroundWindow(hwnd);
  DWORD start = GetTickCount();
  // Retries every 20 ms for up to two seconds, since the foreground request may not take on the
  // first attempt.
  while (GetForegroundWindow() != hwnd && GetTickCount() - start < 2000) {
    Sleep(20);
    SetForegroundWindow(hwnd);
  }
  if (GetForegroundWindow() != hwnd) return Fail("cannot bring to the foreground", args.positional[0]);
  INPUT keys[2];
  memset(keys, 0, sizeof(keys));
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = vk;
  keys[0].ki.wScan = (WORD)scan;
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // SendInput returns how many events it inserted, so anything but 2 means part of the press was
  // lost.
  if (SendInput(2, keys, sizeof(INPUT)) != 2) return Fail("SendInput failed", name);
  return 0;
}

int CmdSetText(const Args& args) {
  if (args.positional.size() < 3) return 2;
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional[0]);
  HWND item = NeedItem(hwnd, args.positional[1]);
  if (!item) return Fail("no control", args.positional[1]);
  DWORD_PTR result = 0;
  // The result is not checked: the command returns 0 even if the control never answered.
  SendMessageTimeoutW(item, WM_SETTEXT, 0, (LPARAM)args.positional[2].c_str(), SMTO_ABORTIFHUNG,
                      5000, &result);
  return 0;
}

// The message text of a message box: its static control 0xFFFF, else the
// longest static text.
int CmdMessageBox(const Args& args) {
  HWND hwnd = NeedTop(args);
  if (!hwnd) return Fail("no window", args.positional.empty() ? L"" : args.positional[0]);
  // The message text static of a message box carries id 0xFFFF.
  HWND text = GetDlgItem(hwnd, 0xFFFF);
  std::wstring result;
  if (text) {
    result = WindowText(text);
  } else {
    for (HWND child : DirectChildren(hwnd)) {
      if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) continue;
      std::wstring t = WindowText(child);
      // Strictly longer only, so of equally long texts the first in Z order wins.
      if (t.size() > result.size()) result = t;
    }
  }
  printf("%s\n", Quote(Utf8(result)).c_str());
  return 0;
}

// ---- registry dump -----------------------------------------------------------

bool LessNoCase(const std::wstring& a, const std::wstring& b) {
  int c = _wcsicmp(a.c_str(), b.c_str());
  // Any case first, then exact order as a tie-break, so the order is total and stable: "A" sorts
  // before "a".
  return c != 0 ? c < 0 : a < b;
}

std::string ValueText(DWORD type, const BYTE* data, DWORD size) {
  char buf[64];
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      // The size is in bytes; an odd last byte is dropped.
      std::wstring s((const wchar_t*)data, size / sizeof(wchar_t));
      // A stored terminator is not part of the text; bytes after it are.
      if (!s.empty() && s.back() == L'\0') s.pop_back();
      std::string out = type == REG_SZ ? "sz:" : "expand_sz:";
      std::string text = Utf8(s);
      return out + Escape(text);
    }
    case REG_DWORD:
      // A DWORD or QWORD of the wrong size falls through to the hex form below.
      if (size == 4) {
        snprintf(buf, sizeof(buf), "dword:%08lx", (unsigned long)*(const DWORD*)data);
        return buf;
      }
      break;
    case REG_QWORD:
      if (size == 8) {
        snprintf(buf, sizeof(buf), "qword:%016llx", *(const unsigned long long*)data);
        return buf;
      }
      break;
    case REG_MULTI_SZ: {
      std::string out = "multi_sz:";
      const wchar_t* p = (const wchar_t*)data;
      size_t count = size / sizeof(wchar_t);
      size_t i = 0;
      bool first = true;
      // Stops at an empty string or at the end of the data. wcsnlen is bounded by what remains, so
      // an unterminated last string ends at the data's end: L"a\0b\0\0" gives multi_sz:"a","b".
      while (i < count && p[i]) {
        size_t n = wcsnlen(p + i, count - i);
        out += std::string(first ? "" : ",") + Quote(Utf8(p + i, (int)n));
        first = false;
        i += n + 1;
      }
      return out;
    }
    default:
      break;
  }
  std::string out;
  if (type == REG_BINARY) {
    out = "hex:";
  } else {
    // Other types show their number: a REG_NONE value gives "hex(0):".
    snprintf(buf, sizeof(buf), "hex(%lx):", (unsigned long)type);
    out = buf;
  }
  for (DWORD i = 0; i < size; ++i) {
    // Bytes separated by commas: {0x01, 0xab} gives "01,ab".
    snprintf(buf, sizeof(buf), "%s%02x", i ? "," : "", data[i]);
    out += buf;
  }
  return out;
}

void DumpKey(HKEY key, const std::wstring& path, std::string* out) {
  *out += "[" + Utf8(path) + "]\n";
  std::vector<std::pair<std::wstring, std::string>> values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    DWORD nameLength = 16384;
    DWORD type = 0;
    DWORD size = 0;
    // The first call only asks for the data size. ERROR_MORE_DATA is accepted here because no
    // buffer was given.
    LONG rc = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    // got, not the buffer's size, bounds what ValueText reads.
    std::vector<BYTE> data(size + 2, 0);
    nameLength = 16384;
    DWORD got = size;
    rc = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &got);
    // A value that fails its second read, for example one that grew in between, is skipped instead
    // of ending the walk.
    if (rc != ERROR_SUCCESS) continue;
    std::wstring valueName(name, nameLength);
    values.push_back({valueName, ValueText(type, data.data(), got)});
  }
  // Sorted so that the dump does not depend on the registry's enumeration order and two runs can
  // be compared line by line.
  std::sort(values.begin(), values.end(),
            [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
  for (const auto& v : values)
    *out += (v.first.empty() ? std::string("@") : Quote(Utf8(v.first))) + "=" + v.second + "\n";

  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD nameLength = 512;
    // Any error, including a name too long for the buffer, ends the subkey list.
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    subkeys.push_back(std::wstring(name, nameLength));
  }
  std::sort(subkeys.begin(), subkeys.end(), LessNoCase);
  for (const auto& sub : subkeys) {
    HKEY child;
    // A subkey that cannot be opened for reading is left out together with its whole subtree.
    if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    DumpKey(child, path + L"\\" + sub, out);
    RegCloseKey(child);
  }
}

bool SplitRoot(const std::wstring& full, HKEY* root, std::wstring* rootName, std::wstring* rest) {
  static const struct {
    const wchar_t* name;
    const wchar_t* shortName;
    HKEY key;
  } roots[] = {
      {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},
      {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
      {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE},
      {L"HKEY_USERS", L"HKU", HKEY_USERS},
  };
  size_t slash = full.find(L'\\');
  // The text before the first backslash names the root, in long or short form and any case, and
  // the printed name is always the short one. Trailing backslashes are cut: "hklm\Software\X\"
  // gives HKLM and "Software\X".
  std::wstring head = full.substr(0, slash);
  for (const auto& r : roots) {
    if (_wcsicmp(head.c_str(), r.name) == 0 || _wcsicmp(head.c_str(), r.shortName) == 0) {
      *root = r.key;
      *rootName = r.shortName;
      *rest = slash == std::wstring::npos ? L"" : full.substr(slash + 1);
      while (!rest->empty() && rest->back() == L'\\') rest->pop_back();
      return true;
    }
  }
  return false;
}

// Prints each named subtree, or nothing for a key that does not exist.
int CmdRegDump(const Args& args) {
  if (args.positional.empty()) return 2;
  std::string out;
  for (const auto& full : args.positional) {
    HKEY root;
    std::wstring rootName, rest;
    if (!SplitRoot(full, &root, &rootName, &rest)) return Fail("unknown root", full);
    HKEY key;
    // A key that does not exist adds nothing and does not count as a failure.
    if (RegOpenKeyExW(root, rest.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    // Printed under the root alone when no path follows it.
    DumpKey(key, rest.empty() ? rootName : rootName + L"\\" + rest, &out);
    RegCloseKey(key);
  }
  // One write for the whole dump. stdout is binary, so each "\n" stays a single byte.
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// ---- files ---------------------------------------------------------------------

// A file's owner and DACL in the security descriptor string format.
int CmdSecurity(const Args& args) {
  if (args.positional.size() != 1) return 2;
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  // The first call only reports the needed size. If that size stays 0, the second call fails and
  // the error is reported.
  GetFileSecurityW(args.positional[0].c_str(), wanted, nullptr, 0, &size);
  std::vector<BYTE> descriptor(size ? size : 1);
  if (!GetFileSecurityW(args.positional[0].c_str(), wanted, descriptor.data(), size, &size))
    return Fail("no security descriptor for", args.positional[0]);
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1,
                                                            wanted, &text, nullptr))
    return Fail("cannot convert the security descriptor of", args.positional[0]);
  printf("%s\n", text);
  // The converted string is allocated by the system with LocalAlloc and freed here with LocalFree.
  LocalFree(text);
  return 0;
}

// ---- processes -----------------------------------------------------------------

// Runs an exact command line, waits and reports the exit code, which also
// becomes this program's own.
int CmdExec(const Args& args) {
  if (args.positional.empty()) return 2;
  std::wstring commandLine = args.positional[0];
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  // CreateProcessW may write into its command line, so it gets a writable, terminated copy.
  std::vector<wchar_t> buf(commandLine.begin(), commandLine.end());
  buf.push_back(0);
  if (!CreateProcessW(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      args.cwd.empty() ? nullptr : args.cwd.c_str(), &startup, &process)) {
    printf("error: CreateProcess failed: %lu\n", (unsigned long)GetLastError());
    // 125 marks a process that could not be started; a started process's own code is passed
    // through below.
    return 125;
  }
  CloseHandle(process.hThread);
  printf("pid=%lu\n", (unsigned long)process.dwProcessId);
  // Flushed before the wait, so a reader sees the pid while the child still runs.
  fflush(stdout);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  printf("exit=%lu\n", (unsigned long)code);
  // A nonzero exit code also stops a ";" chain in main.
  return (int)code;
}

int Usage() {
  printf(
      "usage: odaauto COMMAND ARGS [--timeout MS] [--class NAME] [; COMMAND ...]\n"
      "  wait CAPTION             wait for a visible top-level window, print its handle\n"
      "  gone CAPTION             wait until no such window is left\n"
      "  windows                  list visible top-level windows (JSON lines)\n"
      "  info CAPTION [ID]        the window or one control (JSON)\n"
      "  controls CAPTION         the direct children (JSON array)\n"
      "  text CAPTION ID          a control's text (JSON string)\n"
      "  getcheck CAPTION ID      0, 1 or 2\n"
      "  setcheck CAPTION ID 0|1  click the box until it is in that state\n"
      "  click CAPTION ID         BM_CLICK, posted\n"
      "  command CAPTION ID       WM_COMMAND with that id, posted\n"
      "  close CAPTION            the close box (WM_SYSCOMMAND SC_CLOSE), posted\n"
      "  wmclose CAPTION          WM_CLOSE, posted\n"
      "  key CAPTION esc|f1|enter|space|tab|VK [--input]   a typed key\n"
      "  settext CAPTION ID TEXT  WM_SETTEXT\n"
      "  msgbox CAPTION           the text of a message box (JSON string)\n"
      "  regdump ROOT\\PATH ...    registry subtrees, sorted text\n"
      "  exec [--cwd DIR] CMDLINE run, wait, print pid= and exit=\n"
      "  security PATH            a file's owner and DACL (security descriptor string)\n"
      "  metric INDEX             GetSystemMetrics(INDEX)\n"
      "CAPTION may be #HANDLE in hex.\n");
  return 2;
}

int RunOne(const std::vector<std::wstring>& words) {
  if (words.empty()) return Usage();
  const std::wstring& command = words[0];
  Args args;
  // Each command parses only its own words, so --timeout and --class never carry over from one
  // command in a chain to the next.
  ParseArgs(std::vector<std::wstring>(words.begin() + 1, words.end()), &args);
  if (command == L"wait") return CmdWait(args);
  if (command == L"gone") return CmdGone(args);
  if (command == L"windows") return CmdWindows(args);
  if (command == L"info") return CmdInfo(args);
  if (command == L"controls") return CmdControls(args);
  if (command == L"text") return CmdText(args);
  if (command == L"getcheck") return CmdGetCheck(args);
  if (command == L"setcheck") return CmdSetCheck(args);
  if (command == L"click") return CmdClick(args);
  if (command == L"command") return CmdCommand(args);
  if (command == L"close") return CmdClose(args, true);
  if (command == L"wmclose") return CmdClose(args, false);
  if (command == L"key") return CmdKey(args);
  if (command == L"settext") return CmdSetText(args);
  if (command == L"msgbox") return CmdMessageBox(args);
  if (command == L"regdump") return CmdRegDump(args);
  if (command == L"exec") return CmdExec(args);
  if (command == L"security") return CmdSecurity(args);
  if (command == L"metric") return CmdMetric(args);
  // An unknown command, like an empty one, prints the usage and returns 2.
  return Usage();
}

}  // namespace

int main() {
  // Binary mode, so UTF-8 bytes and "\n" reach the reader unchanged, without carriage returns
  // added.
  _setmode(_fileno(stdout), _O_BINARY);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::vector<std::wstring>> commands(1);
  for (int i = 1; i < argc; ++i) {
    // Each ";" starts a new word list. A ";" at the very start leaves an empty first command,
    // which prints the usage and ends with 2.
    if (wcscmp(argv[i], L";") == 0) commands.emplace_back();
    else commands.back().push_back(argv[i]);
  }
  int rc = 0;
  for (const auto& words : commands) {
    rc = RunOne(words);
    fflush(stdout);
    // The first nonzero result ends the run and becomes its exit code.
    if (rc != 0) break;
    // Written after every successful command when there are several, the last one included: "wait
    // A ; info A" prints the handle, the separator, the JSON, then the separator again.
    if (commands.size() > 1) printf("\x1e\n");  // record separator between results
  }
  return rc;
}
