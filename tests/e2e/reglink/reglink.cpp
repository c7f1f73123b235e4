// Makes a registry link as a user could in their own hive: a key made with
// REG_OPTION_CREATE_LINK whose "SymbolicLinkValue" names another key.
//
//   reglink.exe KEY TARGET
//
// KEY is a path under HKEY_CURRENT_USER, TARGET a native registry path such
// as \Registry\Machine\Software\Victim. Exit code 0 when the link was made.
#include <windows.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HKEY link = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[1], 0, nullptr,
                      REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                      nullptr, &link, &disposition) != ERROR_SUCCESS)
    return 1;
  WCHAR target[512];
  int n = MultiByteToWideChar(CP_ACP, 0, argv[2], -1, target, 512);
  LONG set = n > 1 ? RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, (const BYTE*)target,
                                    (DWORD)(n - 1) * sizeof(WCHAR))
                   : ERROR_INVALID_PARAMETER;
  RegCloseKey(link);
  return set == ERROR_SUCCESS ? 0 : 1;
}
