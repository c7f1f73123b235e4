/*
 * Copies a window's rectangle from the screen into a memory bitmap, reads it back as 24-bit rows
 * and writes those rows after a file header and an info header as a BMP file. Returns false when
 * the rectangle is empty, when fewer rows come back than the height, or when the file cannot be
 * opened or written.
 */
#include "Screenshot_win.h"

#include <vector>

bool SaveWindowPicture(HWND window, const char* path) {
  RECT r;
  GetWindowRect(window, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  // An empty or inverted rectangle leaves no picture to take.
  if (width <= 0 || height <= 0) return false;

  // From the screen, so that the picture is what a user sees.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // GetDIBits requires the bitmap not to be selected into a device context, so the old object goes
  // back first.
  SelectObject(memory, old);

  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as BMP files keep their rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of four bytes: a 101-pixel row takes 303 bytes and is
  // rounded up to 304.
  DWORD stride = ((DWORD)width * 3 + 3) & ~3u;
  std::vector<BYTE> pixels((size_t)stride * (size_t)height);
  int rows =
      GetDIBits(memory, bitmap, 0, (UINT)height, pixels.data(), (BITMAPINFO*)&info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // GetDIBits returns the number of rows it copied; a partial picture is not written.
  if (rows != height) return false;

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow both headers directly, since a 24-bit BI_RGB picture has no colour table.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + (DWORD)pixels.size();
  HANDLE out =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(out, &file, sizeof(file), &written, nullptr) &&
            WriteFile(out, &info, sizeof(info), &written, nullptr) &&
            WriteFile(out, pixels.data(), (DWORD)pixels.size(), &written, nullptr) &&
            written == pixels.size();
  CloseHandle(out);
  return ok;
}
