// The system operations over the real Win32 calls of the same names.
#include <windows.h>
#include <prsht.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/Helpers.h"
#include "platform/System.h"
#include "platform/win32/FindProcedure_win.h"
#include "platform/win32/Ole_win.h"

// The logic's message constants and notification header are the system's.
static_assert(SysWmNotify == WM_NOTIFY && SysWmHelp == WM_HELP && SysWmCommand == WM_COMMAND,
              "message numbers");
static_assert(SysIdHelp == IDHELP && SysPsnHelp == (int)PSN_HELP, "help identifiers");
static_assert(sizeof(SysNotifyHeader) == sizeof(NMHDR) &&
                  offsetof(SysNotifyHeader, Code) == offsetof(NMHDR, code),
              "NMHDR layout");

namespace {
HMODULE Mod(SysModule m) { return (HMODULE)m; }
HKEY Key(SysKey k) { return (HKEY)k; }
HWND Win(SysWindow w) { return (HWND)w; }
HANDLE Fh(SysFile f) { return (HANDLE)f; }
}  // namespace

// ---- Modules and resources --------------------------------------------------
uint32_t SysGetModuleFileName(SysModule module, char* buffer, uint32_t size) {
  DWORD n = GetModuleFileNameA(Mod(module), buffer, size);
  if (size) buffer[n < size ? n : size - 1] = 0;  // 9x and NT differ in terminating a full buffer
  return n;
}

SysModule SysLoadDataLibrary(const char* path) {
  return (SysModule)LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}
void SysFreeLibrary(SysModule module) { FreeLibrary(Mod(module)); }

int SysLoadString(SysModule module, unsigned id, char* buffer, int size) {
  return LoadStringA(Mod(module), id, buffer, size);
}

bool SysHasDialogResource(SysModule module, const char* name) {
  return FindResourceA(Mod(module), name, RT_DIALOG) != nullptr;
}

// Whether [data, data + size) is committed memory that may be read, region by
// region as VirtualQuery reports them.
static bool ReadableWhole(const void* data, uint32_t size) {
  const char* at = (const char*)data;
  const char* end = at + size;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(at, &info, sizeof(info)) || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !info.Protect)
      return false;
    at = (const char*)info.BaseAddress + info.RegionSize;
  }
  return true;
}

bool SysLockDialogResource(SysModule module, const char* name, const void** data,
                           uint32_t* size) {
  *data = nullptr;
  *size = 0;
  HRSRC found = FindResourceA(Mod(module), name, RT_DIALOG);
  if (!found) return false;
  DWORD bytes = SizeofResource(Mod(module), found);
  HGLOBAL loaded = LoadResource(Mod(module), found);
  const void* locked = loaded ? LockResource(loaded) : nullptr;
  if (locked && ReadableWhole(locked, bytes)) {
    *data = locked;
    *size = bytes;
  }
  return true;
}

// ---- Registry ---------------------------------------------------------------
bool SysRegCreateKey(SysKey root, const char* path, SysKey* key) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  LONG r = RegCreateKeyExA(Key(root), path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                           nullptr, &k, &disposition);
  *key = (SysKey)k;
  return r == ERROR_SUCCESS;
}

bool SysRegOpenKey(SysKey root, const char* path, uint32_t access, SysKey* key) {
  HKEY k = nullptr;
  LONG r = RegOpenKeyExA(Key(root), path, 0, access, &k);
  *key = (SysKey)k;
  return r == ERROR_SUCCESS;
}

bool SysRegQueryValue(SysKey key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  DWORD t = 0, s = *size;
  LONG r = RegQueryValueExA(Key(key), name, nullptr, &t, (BYTE*)data, &s);
  if (type) *type = t;
  *size = s;
  return r == ERROR_SUCCESS;
}

bool SysRegSetValue(SysKey key, const char* name, uint32_t type, const void* data,
                    uint32_t size) {
  return RegSetValueExA(Key(key), name, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
}

SysEnumResult SysRegEnumKey(SysKey key, uint32_t index, char* name, uint32_t size) {
  DWORD s = size;
  LONG r = RegEnumKeyExA(Key(key), index, name, &s, nullptr, nullptr, nullptr, nullptr);
  if (r == ERROR_SUCCESS) return SysEnumName;
  return r == ERROR_MORE_DATA ? SysEnumNameTooLong : SysEnumEnd;
}

bool SysRegQueryKeyCounts(SysKey key, uint32_t* subKeys, uint32_t* values) {
  DWORD keys = 0, names = 0;
  if (RegQueryInfoKeyA(Key(key), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &names, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  *subKeys = keys;
  *values = names;
  return true;
}

bool SysRegDeleteKey(SysKey root, const char* path) {
  return RegDeleteKeyA(Key(root), path) == ERROR_SUCCESS;
}

bool SysRegDeleteValue(SysKey key, const char* name) {
  return RegDeleteValueA(Key(key), name) == ERROR_SUCCESS;
}

void SysRegCloseKey(SysKey key) { RegCloseKey(Key(key)); }

bool SysRegOpenKeyAsLink(SysKey root, const char* path, uint32_t access, SysKey* key) {
  HKEY k = nullptr;
  LONG r = RegOpenKeyExA(Key(root), path, NtMajorVersion() ? REG_OPTION_OPEN_LINK : 0, access, &k);
  *key = (SysKey)k;
  return r == ERROR_SUCCESS;
}

// RegDeleteKeyA would follow a link at the last name and delete its target:
// the key opened as itself is deleted through its handle instead.
bool SysRegDeleteKeyAsLink(SysKey root, const char* path) {
  if (!NtMajorVersion()) return RegDeleteKeyA(Key(root), path) == ERROR_SUCCESS;
  typedef LONG(WINAPI * NtDeleteKeyCall)(HANDLE);
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");  // in every process of the family
  NtDeleteKeyCall deleteKey = ntdll ? FindProcedure<NtDeleteKeyCall>(ntdll, "NtDeleteKey") : nullptr;
  HKEY k = nullptr;
  if (!deleteKey || RegOpenKeyExA(Key(root), path, REG_OPTION_OPEN_LINK, DELETE, &k) != ERROR_SUCCESS)
    return false;
  bool deleted = deleteKey(k) >= 0;
  RegCloseKey(k);
  return deleted;
}

// ---- Files and folders ------------------------------------------------------
SysFile SysCreateFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flags) {
  return (SysFile)CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
}

SysFile SysCreateOwnerOnlyFile(const char* path, uint32_t access, uint32_t disposition) {
  // Well-known SIDs: SYSTEM (S-1-5-18) and Administrators (S-1-5-32-544).
  static const BYTE systemSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  static const BYTE adminsSid[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
  union {
    TOKEN_USER User;
    BYTE Bytes[128];  // room for the largest SID
  } user;
  HANDLE token = nullptr;
  DWORD n = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return SYS_INVALID_FILE;
  BOOL ok = GetTokenInformation(token, TokenUser, &user, sizeof(user), &n);
  CloseHandle(token);
  DWORD aclBuffer[64];
  ACL* acl = (ACL*)aclBuffer;
  SECURITY_DESCRIPTOR descriptor;
  ok = ok && InitializeAcl(acl, sizeof(aclBuffer), ACL_REVISION) &&
       AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, (PSID)systemSid) &&
       AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, (PSID)adminsSid) &&
       AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user.User.User.Sid) &&
       InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
       SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
  if (!ok) return SYS_INVALID_FILE;
  // Nothing inherited from the folder joins the three.
  descriptor.Control |= SE_DACL_PROTECTED;
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
  return (SysFile)CreateFileA(path, access, 0, &attributes, disposition, 0, nullptr);
}

bool SysWriteFile(SysFile file, const void* data, uint32_t count, uint32_t* written) {
  DWORD n = 0;
  BOOL ok = WriteFile(Fh(file), data, count, &n, nullptr);
  *written = n;
  return ok != FALSE;
}

bool SysReadFile(SysFile file, void* buffer, uint32_t count, uint32_t* read) {
  DWORD n = 0;
  BOOL ok = ReadFile(Fh(file), buffer, count, &n, nullptr);
  *read = n;
  return ok != FALSE;
}

uint32_t SysSetFilePointer(SysFile file, int32_t low, int32_t* high, uint32_t origin,
                           bool* failed) {
  LONG h = high ? *high : 0;
  DWORD r = SetFilePointer(Fh(file), low, high ? &h : nullptr, origin);
  *failed = r == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR;
  if (high) *high = h;
  return r;
}

uint32_t SysGetFileType(SysFile file) { return GetFileType(Fh(file)); }
bool SysCloseHandle(SysFile file) { return CloseHandle(Fh(file)) != FALSE; }

uint32_t SysGetFileAttributes(const char* path) { return GetFileAttributesA(path); }
bool SysSetFileAttributes(const char* path, uint32_t attributes) {
  return SetFileAttributesA(path, attributes) != FALSE;
}
bool SysDeleteFile(const char* path) { return DeleteFileA(path) != FALSE; }
bool SysCreateDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }
bool SysRemoveDirectory(const char* path) { return RemoveDirectoryA(path) != FALSE; }
uint32_t SysGetCurrentDirectory(uint32_t size, char* buffer) {
  return GetCurrentDirectoryA(size, buffer);
}
bool SysSetCurrentDirectory(const char* path) { return SetCurrentDirectoryA(path) != FALSE; }
uint32_t SysGetTempPath(uint32_t size, char* buffer) { return GetTempPathA(size, buffer); }
uint32_t SysGetSystemDirectory(char* buffer, uint32_t size) {
  return GetSystemDirectoryA(buffer, size);
}
uint32_t SysGetShortPathName(const char* path, char* buffer, uint32_t size) {
  return GetShortPathNameA(path, buffer, size);
}
uint32_t SysGetEnvironmentVariable(const char* name, char* buffer, uint32_t size) {
  return GetEnvironmentVariableA(name, buffer, size);
}

namespace {
void FromFindData(const WIN32_FIND_DATAA& found, SysFindData* data) {
  data->Attributes = found.dwFileAttributes;
  data->Size = ((uint64_t)found.nFileSizeHigh << 32) | found.nFileSizeLow;
  lstrcpynA(data->Name, found.cFileName, sizeof(data->Name));
}
}  // namespace

SysFind SysFindFirstFile(const char* pattern, SysFindData* data) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find != INVALID_HANDLE_VALUE) FromFindData(found, data);
  return (SysFind)find;
}

bool SysFindNextFile(SysFind find, SysFindData* data) {
  WIN32_FIND_DATAA found;
  if (!FindNextFileA((HANDLE)find, &found)) return false;
  FromFindData(found, data);
  return true;
}

void SysFindClose(SysFind find) { FindClose((HANDLE)find); }

// ---- Files through the handles of open folders ----------------------------
static_assert(SysDelete == DELETE && SysFileListDirectory == FILE_LIST_DIRECTORY &&
                  SysFileReadAttributes == FILE_READ_ATTRIBUTES &&
                  SysFileWriteAttributes == FILE_WRITE_ATTRIBUTES &&
                  SysFileShareDelete == FILE_SHARE_DELETE &&
                  SysFileFlagBackupSemantics == FILE_FLAG_BACKUP_SEMANTICS &&
                  SysFileFlagOpenReparsePoint == FILE_FLAG_OPEN_REPARSE_POINT,
              "file constants");

// The system's native calls take a folder's handle as the root of a name;
// they are in ntdll, which every process of the NT family has loaded.
namespace {

struct NtName {  // UNICODE_STRING
  USHORT Length, MaximumLength;
  WCHAR* Buffer;
};
struct NtObject {  // OBJECT_ATTRIBUTES
  ULONG Length;
  HANDLE Root;
  NtName* Name;
  ULONG Attributes;
  void* Security;
  void* QualityOfService;
};
struct NtIoStatus {  // IO_STATUS_BLOCK
  void* Status;
  ULONG_PTR Information;
};
struct NtBasicInformation {  // FILE_BASIC_INFORMATION
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;
  ULONG Attributes;
};
const ULONG NtCaseInsensitive = 0x40;
const ULONG NtFileBasicInformation = 4, NtFileDispositionInformation = 13;

struct NtCalls {
  LONG(WINAPI* CreateFile)(HANDLE*, ACCESS_MASK, NtObject*, NtIoStatus*, LARGE_INTEGER*, ULONG,
                           ULONG, ULONG, ULONG, void*, ULONG);
  LONG(WINAPI* SetInformationFile)(HANDLE, NtIoStatus*, void*, ULONG, ULONG);
};

const NtCalls* Nt() {
  static NtCalls calls;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
      calls.CreateFile = FindProcedure<decltype(calls.CreateFile)>(ntdll, "NtCreateFile");
      calls.SetInformationFile =
          FindProcedure<decltype(calls.SetInformationFile)>(ntdll, "NtSetInformationFile");
    }
  }
  return calls.CreateFile && calls.SetInformationFile ? &calls : nullptr;
}

// An existing item by its name in the folder, in the ANSI code page as the
// ...A calls take it (or a new one, with FILE_CREATE). The name is the last
// part of the path, so a link there is followed only without
// FILE_OPEN_REPARSE_POINT.
HANDLE OpenAt(SysFile folder, const char* name, ACCESS_MASK access, ULONG share, ULONG options,
              ULONG disposition = FILE_OPEN) {
  const NtCalls* nt = Nt();
  // Before Windows 2000 there were no reparse points, and the option's bit
  // meant something else.
  if (NtMajorVersion() < 5) options &= ~(ULONG)FILE_OPEN_REPARSE_POINT;
  WCHAR wide[1024];
  int n = nt ? MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 1024) : 0;
  // An empty name would open the folder itself.
  if (n <= 1) return INVALID_HANDLE_VALUE;
  NtName text = {(USHORT)((n - 1) * sizeof(WCHAR)), (USHORT)(n * sizeof(WCHAR)), wide};
  NtObject object = {sizeof(object), Fh(folder), &text, NtCaseInsensitive, nullptr, nullptr};
  NtIoStatus io;
  HANDLE file = nullptr;
  LONG status = nt->CreateFile(&file, access | SYNCHRONIZE, &object, &io, nullptr, 0, share,
                               disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  return status >= 0 ? file : INVALID_HANDLE_VALUE;
}

const ULONG AnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const ULONG AsItself = FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT;

}  // namespace

bool SysDeleteFileAt(SysFile folder, const char* name) {
  // Deleted as the handle closes: an open that could not delete fails as
  // DeleteFileA fails (a read-only file, one in use or running), and a
  // call fewer than a disposition set after the open is worth it for the
  // many files of a removal.
  HANDLE file = OpenAt(folder, name, DELETE, AnyShare,
                       FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE | AsItself);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool SysRemoveDirectoryAt(SysFile folder, const char* name) {
  // As RemoveDirectoryA does: only setting the disposition tells whether a
  // folder is empty.
  HANDLE file = OpenAt(folder, name, DELETE, AnyShare, FILE_DIRECTORY_FILE | AsItself);
  if (file == INVALID_HANDLE_VALUE) return false;
  BOOLEAN dispose = TRUE;
  NtIoStatus io;
  bool removed = Nt()->SetInformationFile(file, &io, &dispose, sizeof(dispose),
                                          NtFileDispositionInformation) >= 0;
  CloseHandle(file);
  return removed;
}

bool SysGetFileInformationByHandle(SysFile file, SysFileInformation* info) {
  BY_HANDLE_FILE_INFORMATION found;
  if (!GetFileInformationByHandle(Fh(file), &found)) return false;
  info->Attributes = found.dwFileAttributes;
  info->VolumeSerial = found.dwVolumeSerialNumber;
  info->Index = ((uint64_t)found.nFileIndexHigh << 32) | found.nFileIndexLow;
  info->Links = found.nNumberOfLinks;
  return true;
}

SysFile SysCreateFileAt(SysFile folder, const char* name, uint32_t access, uint32_t share,
                        uint32_t flags) {
  // As CreateFileA turns its flags into the native call's options.
  ULONG options = (flags & FILE_FLAG_BACKUP_SEMANTICS) ? FILE_OPEN_FOR_BACKUP_INTENT
                                                       : FILE_NON_DIRECTORY_FILE;
  if (flags & FILE_FLAG_OPEN_REPARSE_POINT) options |= FILE_OPEN_REPARSE_POINT;
  return (SysFile)OpenAt(folder, name, access, share, options);
}

bool SysSetFileAttributesByHandle(SysFile file, uint32_t attributes) {
  const NtCalls* nt = Nt();
  if (!nt) return false;
  // Times of zero stay as they are; attributes of zero would too.
  NtBasicInformation basic;
  ZeroMemory(&basic, sizeof(basic));
  basic.Attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  NtIoStatus io;
  return nt->SetInformationFile(Fh(file), &io, &basic, sizeof(basic), NtFileBasicInformation) >= 0;
}

namespace {

// The version library is not one that the system always takes from its own
// folder, so it is loaded from there by its full path when first needed, and
// kept.
struct VersionCalls {
  DWORD(WINAPI* InfoSize)(LPCSTR, LPDWORD);
  BOOL(WINAPI* Info)(LPCSTR, DWORD, DWORD, LPVOID);
  BOOL(WINAPI* Query)(LPCVOID, LPCSTR, LPVOID*, PUINT);
};

const VersionCalls* Version() {
  static VersionCalls calls;
  static bool tried = false;
  if (!tried) {
    tried = true;
    char path[MAX_PATH + 16];
    HMODULE module = SystemFolderFile(path, sizeof(path), "version.dll") ? LoadLibraryA(path)
                                                                        : nullptr;
    if (module) {
      calls.InfoSize = FindProcedure<decltype(calls.InfoSize)>(module, "GetFileVersionInfoSizeA");
      calls.Info = FindProcedure<decltype(calls.Info)>(module, "GetFileVersionInfoA");
      calls.Query = FindProcedure<decltype(calls.Query)>(module, "VerQueryValueA");
    }
  }
  return calls.InfoSize && calls.Info && calls.Query ? &calls : nullptr;
}

}  // namespace

SysVersionInfo SysGetFileVersionInfo(const char* path) {
  const VersionCalls* version = Version();
  if (!version) return nullptr;
  DWORD unused = 0;
  DWORD size = version->InfoSize(path, &unused);
  // A version resource is a few KiB; anything far larger is not one to read.
  if (size == 0 || size > (1u << 20)) return nullptr;
  void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
  if (block && !version->Info(path, 0, size, block)) {
    HeapFree(GetProcessHeap(), 0, block);
    block = nullptr;
  }
  return (SysVersionInfo)block;
}

bool SysVerQueryValue(SysVersionInfo info, const char* subBlock, const void** value,
                      uint32_t* length) {
  void* found = nullptr;
  UINT n = 0;
  // A block exists only once the calls were found.
  if (!Version()->Query(info, subBlock, &found, &n) || !found) return false;
  *value = found;
  *length = n;
  return true;
}

void SysFreeFileVersionInfo(SysVersionInfo info) { HeapFree(GetProcessHeap(), 0, info); }

SysStream SysStreamOpen(const char* path, const char* mode) {
  return (SysStream)fopen(path, mode);
}
char* SysStreamGets(char* buffer, int size, SysStream stream) {
  return fgets(buffer, size, (FILE*)stream);
}
size_t SysStreamWrite(const void* data, size_t size, SysStream stream) {
  return fwrite(data, 1, size, (FILE*)stream);
}
void SysStreamRewind(SysStream stream) { rewind((FILE*)stream); }
void SysStreamClose(SysStream stream) { fclose((FILE*)stream); }

void* SysMemAlloc(size_t size) { return malloc(size); }
void* SysMemRealloc(void* block, size_t size) { return realloc(block, size); }
void SysMemFree(void* block) { free(block); }

// ---- System -----------------------------------------------------------------
bool SysGetVersion(SysVersion* version) {
  OSVERSIONINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return false;
  version->PlatformId = info.dwPlatformId;
  version->Major = info.dwMajorVersion;
  version->Minor = info.dwMinorVersion;
  return true;
}

uint32_t SysAnsiMaxCharSize() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) ? info.MaxCharSize : 0;
}

bool SysIsDbcsLeadByte(uint8_t byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool SysCharToOemBuff(const char* text, char* out, uint32_t length) {
  return CharToOemBuffA(text, out, length) != FALSE;
}
bool SysOemToCharBuff(const char* text, char* out, uint32_t length) {
  return OemToCharBuffA(text, out, length) != FALSE;
}

int SysCompareString(const char* a, const char* b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1);
}

void SysSleep(uint32_t milliseconds) { Sleep(milliseconds); }
void SysExitProcess(uint32_t code) { ExitProcess(code); }

struct SysProcessTag {
  PROCESS_INFORMATION Info;
};

bool SysCreateProcess(const char* commandLine, bool inheritHandles, uint32_t creationFlags,
                      const char* folder, const SysStartup* startup, SysProcess* process) {
  STARTUPINFOA si;
  ZeroMemory(&si, sizeof(si));
  si.cb = sizeof(si);
  si.dwFlags = startup->Flags;
  si.wShowWindow = startup->ShowWindow;
  if (startup->Flags & STARTF_USESTDHANDLES)
    si.hStdInput = si.hStdOutput = si.hStdError = Fh(startup->StdHandle);
  // CreateProcessA may write into the command line, so it gets its own copy.
  char line[2048];
  lstrcpynA(line, commandLine, sizeof(line));
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof(pi));
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, inheritHandles, creationFlags, nullptr,
                      folder, &si, &pi))
    return false;
  if (process) {
    static SysProcessTag last;  // one process at a time is all the system starts
    last.Info = pi;
    *process = &last;
  }
  return true;
}

void SysWaitForProcess(SysProcess process, uint32_t milliseconds) {
  WaitForSingleObject(process->Info.hProcess, milliseconds);
}

void SysCloseProcess(SysProcess process) {
  CloseHandle(process->Info.hThread);
  CloseHandle(process->Info.hProcess);
}

// ---- Shell ------------------------------------------------------------------
// Each starts OLE first: links are OLE objects, and the shell may hand the
// others to extensions that are.
bool SysGetSpecialFolderPath(int csidl, char* buffer) {
  NeedOle();
  IMalloc* allocator = nullptr;
  if (SHGetMalloc(&allocator) != NOERROR) allocator = nullptr;
  LPITEMIDLIST list = nullptr;
  bool found = false;
  if (SHGetSpecialFolderLocation(nullptr, csidl, &list) == NOERROR && list) {
    found = SHGetPathFromIDListA(list, buffer) != FALSE;
    if (allocator) allocator->Free(list);
  }
  if (allocator) allocator->Release();
  return found;
}

int SysShFileDelete(const char* from, uint32_t flags) {
  NeedOle();
  SHFILEOPSTRUCTA op;
  ZeroMemory(&op, sizeof(op));
  op.wFunc = FO_DELETE;
  op.pFrom = from;
  op.fFlags = (FILEOP_FLAGS)flags;
  return SHFileOperationA(&op);
}

namespace {

// A link object with its target and description; null when there is none.
IShellLinkA* NewShellLink(const char* target, const char* description) {
  NeedOle();
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              (void**)&link)) ||
      !link)
    return nullptr;
  link->SetPath(target);
  link->SetDescription(description);
  return link;
}

// What a link object writes itself into: the one file made for it. It lives
// on its user's stack, so it counts no references.
class FileStream : public IStream {
 public:
  explicit FileStream(HANDLE file) : File(file) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    *out = IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) ||
                   IsEqualIID(id, IID_IStream)
               ? this
               : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* read) override {
    if (read) *read = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override {
    DWORD n = 0;
    BOOL ok = WriteFile(File, data, count, &n, nullptr);
    if (written) *written = n;
    return ok && n == count ? S_OK : STG_E_CANTSAVE;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override {
    LONG high = move.HighPart;
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(File, (LONG)move.LowPart, &high, origin);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return STG_E_INVALIDFUNCTION;
    if (at) {
      at->LowPart = low;
      at->HighPart = (DWORD)high;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  HANDLE File;
};

}  // namespace

bool SysCreateShellLinkAt(SysFile folder, const char* name, const char* target,
                          const char* description) {
  // Made new, unshared, through the folder's handle: whatever holds the name
  // makes it fail, and nothing else can reach the file while it is written.
  HANDLE file = OpenAt(folder, name, GENERIC_WRITE | DELETE, 0, FILE_NON_DIRECTORY_FILE,
                       FILE_CREATE);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool saved = false;
  if (IShellLinkA* link = NewShellLink(target, description)) {
    IPersistStream* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistStream, (void**)&persist)) && persist) {
      FileStream stream(file);
      saved = SUCCEEDED(persist->Save(&stream, TRUE));
      persist->Release();
    }
    link->Release();
  }
  if (!saved) {
    BOOLEAN dispose = TRUE;
    NtIoStatus io;
    Nt()->SetInformationFile(file, &io, &dispose, sizeof(dispose), NtFileDispositionInformation);
  }
  CloseHandle(file);
  return saved;
}

bool SysCreateShellLink(const char* target, const char* linkPath, const char* description) {
  IShellLinkA* link = NewShellLink(target, description);
  if (!link) return false;
  bool saved = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) && file) {
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH))
      saved = SUCCEEDED(file->Save(wide, TRUE));
    file->Release();
  }
  link->Release();
  return saved;
}

void SysShChangeNotify(uint32_t event, uint32_t flags) {
  NeedOle();
  SHChangeNotify((LONG)event, flags, nullptr, nullptr);
}

void SysShellExecute(const char* verb, const char* file, const char* parameters,
                     const char* folder, int show) {
  NeedOle();
  ShellExecuteA(nullptr, verb, file, parameters, folder, show);
}

void SysWinHelp(SysWindow window, const char* file, uint32_t command, uintptr_t data) {
  WinHelpA(Win(window), file, command, data);
}

int SysMessageBox(const char* text, const char* caption, uint32_t style) {
  return MessageBoxA(nullptr, text, caption, style);
}

// ---- Elevation and the user's shell ----------------------------------------
namespace {

// Administrators, S-1-5-32-544.
const BYTE AdministratorsSid[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};

// The calls that older systems lack are looked up, not imported: an import
// the system lacks would stop the program at its first call.
template <typename Call>
Call SystemCall(const char* library, const char* name) {
  return FindProcedure<Call>(GetModuleHandleA(library), name);
}

// NT 4 lacks CheckTokenMembership: there the token's enabled groups are read.
// False when they cannot be.
bool GroupsHoldAdministrators(HANDLE token, bool* holds) {
  DWORD size = 0;
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  TOKEN_GROUPS* groups = size ? (TOKEN_GROUPS*)HeapAlloc(GetProcessHeap(), 0, size) : nullptr;
  bool read = groups && GetTokenInformation(token, TokenGroups, groups, size, &size);
  if (read) {
    *holds = false;
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
      DWORD attributes = groups->Groups[i].Attributes;
      if (EqualSid(groups->Groups[i].Sid, (PSID)AdministratorsSid) &&
          (attributes & SE_GROUP_ENABLED) && !(attributes & SE_GROUP_USE_FOR_DENY_ONLY))
        *holds = true;
    }
  }
  if (groups) HeapFree(GetProcessHeap(), 0, groups);
  return read;
}

// Whether the process's token carries administrators' rights; true when it
// cannot be told. NT 6 and later say so themselves; before, an administrator's
// token is always a full one.
bool ProcessIsElevated(HANDLE process) {
  bool elevated = true;
  HANDLE token = nullptr;
  if (NtMajorVersion() >= 6) {
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return true;
    TOKEN_ELEVATION elevation;
    DWORD n = 0;
    if (GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &n))
      elevated = elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
  }
  typedef BOOL(WINAPI * CheckMembershipCall)(HANDLE, PSID, PBOOL);
  if (!OpenProcessToken(process, TOKEN_QUERY | TOKEN_DUPLICATE, &token)) return true;
  CheckMembershipCall check =
      SystemCall<CheckMembershipCall>("advapi32.dll", "CheckTokenMembership");
  HANDLE identification = nullptr;
  bool holds = true;
  if (!check) {
    if (GroupsHoldAdministrators(token, &holds)) elevated = holds;
  } else if (DuplicateToken(token, SecurityIdentification, &identification)) {
    // The call reads an identification token only.
    BOOL member = TRUE;
    if (check(identification, (PSID)AdministratorsSid, &member)) elevated = member != FALSE;
    CloseHandle(identification);
  }
  CloseHandle(token);
  return elevated;
}

}  // namespace

bool SysIsElevated() { return NtMajorVersion() != 0 && ProcessIsElevated(GetCurrentProcess()); }

uint32_t SysGetWindowsDirectory(char* buffer, uint32_t size) {
  typedef UINT(WINAPI * WindowsDirectoryCall)(LPSTR, UINT);
  if (WindowsDirectoryCall shared =
          SystemCall<WindowsDirectoryCall>("kernel32.dll", "GetSystemWindowsDirectoryA"))
    return shared(buffer, size);
  return GetWindowsDirectoryA(buffer, size);
}

SysWindow SysGetShellWindow() {
  typedef HWND(WINAPI * ShellWindowCall)();
  if (ShellWindowCall shell = SystemCall<ShellWindowCall>("user32.dll", "GetShellWindow"))
    return (SysWindow)shell();
  return (SysWindow)FindWindowA("Progman", nullptr);
}

bool SysIsWindowProcessElevated(SysWindow window) {
  // Before NT 6 a user's processes share one token: the shell has its user's
  // own rights, and nothing of the user runs with fewer to escalate from.
  if (NtMajorVersion() < 6) return false;
  DWORD id = 0;
  GetWindowThreadProcessId(Win(window), &id);
  if (!id) return true;
  // The limited right reaches a process of another integrity level.
  const DWORD queryLimited = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION
  HANDLE process = OpenProcess(queryLimited, FALSE, id);
  if (!process) return true;
  bool elevated = ProcessIsElevated(process);
  CloseHandle(process);
  return elevated;
}

bool SysGetUserProfileDirectory(char* buffer, uint32_t size) {
  typedef BOOL(WINAPI * ProfileDirectoryCall)(HANDLE, LPSTR, LPDWORD);
  static ProfileDirectoryCall profileDirectory = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Not a library that the system always takes from its own folder.
    char path[MAX_PATH + 16];
    if (HMODULE userenv = SystemFolderFile(path, sizeof(path), "userenv.dll") ? LoadLibraryA(path)
                                                                            : nullptr)
      profileDirectory = FindProcedure<ProfileDirectoryCall>(userenv, "GetUserProfileDirectoryA");
  }
  HANDLE token = nullptr;
  if (!profileDirectory || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  DWORD n = size;
  bool found = profileDirectory(token, buffer, &n) != FALSE;
  CloseHandle(token);
  return found;
}

uint32_t SysGetModuleFileNameW(SysModule module, uint16_t* buffer, uint32_t size) {
  typedef DWORD(WINAPI * ModuleFileNameCall)(HMODULE, LPWSTR, DWORD);
  ModuleFileNameCall wide = SystemCall<ModuleFileNameCall>("kernel32.dll", "GetModuleFileNameW");
  DWORD n = wide ? wide(Mod(module), (LPWSTR)buffer, size) : 0;
  if (size) buffer[n < size ? n : size - 1] = 0;
  return n;
}

bool SysWideCharToMultiByteExact(const uint16_t* text, char* buffer, uint32_t size) {
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)text, -1, buffer, (int)size, nullptr,
                          &usedDefault) <= 0 ||
      usedDefault)
    return false;
  // A best fit (a plain letter for its fullwidth form) comes back as another
  // character: only a text that comes back whole was converted exactly. The
  // round trip works where WC_NO_BEST_FIT_CHARS does not (NT 4).
  WCHAR back[1024];
  if (MultiByteToWideChar(CP_ACP, 0, buffer, -1, back, 1024) <= 0) return false;
  for (int i = 0;; ++i) {
    if (back[i] != text[i]) return false;
    if (!text[i]) return true;
  }
}

// ---- Dialog controls --------------------------------------------------------
SysWindow SysGetDlgItem(SysWindow dialog, int id) {
  return (SysWindow)GetDlgItem(Win(dialog), id);
}
unsigned SysIsDlgButtonChecked(SysWindow dialog, int id) {
  return IsDlgButtonChecked(Win(dialog), id);
}
void SysCheckDlgButton(SysWindow dialog, int id, unsigned state) {
  CheckDlgButton(Win(dialog), id, state);
}
void SysEnableDlgItem(SysWindow dialog, int id, bool enable) {
  EnableWindow(GetDlgItem(Win(dialog), id), enable);
}
void SysSetDlgItemText(SysWindow dialog, int id, const char* text) {
  SetDlgItemTextA(Win(dialog), id, text);
}
void SysEndDialog(SysWindow dialog, intptr_t result) { EndDialog(Win(dialog), result); }
