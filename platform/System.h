// The operating-system operations the logic needs, and nothing more.
//
// Each operation carries the meaning of the Win32 call it is named after
// (SysRegOpenKey is RegOpenKeyExA, SysGetFileAttributes is GetFileAttributesA,
// and so on). platform/win32 implements them with those calls; platform/memory
// implements them over an in-memory machine for host tests. Logic files include
// this header and never windows.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Opaque handles. On Win32 they are the HMODULE, HKEY, HWND and HANDLE values.
struct SysModuleTag;
struct SysKeyTag;
struct SysWindowTag;
struct SysFileTag;
struct SysStreamTag;
struct SysProcessTag;
struct SysFindTag;
struct SysVersionInfoTag;
typedef SysModuleTag* SysModule;
typedef SysKeyTag* SysKey;
typedef SysWindowTag* SysWindow;
typedef SysFileTag* SysFile;
typedef SysStreamTag* SysStream;
typedef SysProcessTag* SysProcess;
typedef SysFindTag* SysFind;
typedef SysVersionInfoTag* SysVersionInfo;

// Predefined registry roots, with their Win32 values.
#define SYS_HKEY_CLASSES_ROOT ((SysKey)(uintptr_t)0x80000000u)
#define SYS_HKEY_CURRENT_USER ((SysKey)(uintptr_t)0x80000001u)
#define SYS_HKEY_LOCAL_MACHINE ((SysKey)(uintptr_t)0x80000002u)

// Registry access rights and value types used by the registry layer.
enum : uint32_t {
  SysKeyQueryValue = 0x0001,
  SysKeyEnumerateSubKeys = 0x0008,
  SysKeyRead = 0x20019,
  SysKeyWrite = 0x20006,
  SysKeyDelete = 0x10000,
};
enum : uint32_t { SysRegNone = 0, SysRegSz = 1, SysRegBinary = 3, SysRegDword = 4 };

// File constants (the Win32 values).
enum : uint32_t {
  SysGenericRead = 0x80000000u,
  SysGenericWrite = 0x40000000u,
  SysFileShareRead = 1,
  SysFileShareWrite = 2,
  SysCreateNew = 1,
  SysCreateAlways = 2,
  SysOpenExisting = 3,
  SysFileFlagSequentialScan = 0x08000000u,
  SysInvalidFileAttributes = 0xFFFFFFFFu,
  SysFileAttributeReadOnly = 0x01,
  SysFileAttributeDirectory = 0x10,
  SysFileAttributeReparsePoint = 0x400,  // a junction or a symbolic link
  SysFileTypeDisk = 1,
  SysFileTypeChar = 2,
  SysFileTypePipe = 3,
};
#define SYS_INVALID_FILE ((SysFile)(intptr_t)-1)
#define SYS_INVALID_FIND ((SysFind)(intptr_t)-1)

// One entry of a folder listing: the parts of WIN32_FIND_DATAA the system reads.
struct SysFindData {
  uint32_t Attributes;
  uint64_t Size;
  char Name[260];
};

// Version probe: GetVersionExA.
enum : uint32_t { SysPlatformWin32Windows = 1, SysPlatformWin32Nt = 2 };
struct SysVersion {
  uint32_t PlatformId;
  uint32_t Major;
  uint32_t Minor;
};

// Process start: the parts of STARTUPINFOA that the system fills.
enum : uint32_t {
  SysStartfUseShowWindow = 0x001,
  SysStartfUseStdHandles = 0x100,
  SysDetachedProcess = 0x008,
};
struct SysStartup {
  uint32_t Flags;
  uint16_t ShowWindow;
  SysFile StdHandle;  // used for input, output and error with SysStartfUseStdHandles
};

// Message boxes.
enum : uint32_t {
  SysMbOk = 0x0,
  SysMbYesNo = 0x4,
  SysMbIconError = 0x10,
  SysMbIconQuestion = 0x20,
  SysMbIconInformation = 0x40,
  SysMbSetForeground = 0x10000,
};
enum : int { SysIdOk = 1, SysIdCancel = 2, SysIdYes = 6, SysIdNo = 7 };

// Shell constants.
enum : int {
  SysCsidlPrograms = 2,
  SysCsidlStartMenu = 11,
  SysCsidlDesktopDirectory = 16,
  SysCsidlCommonPrograms = 23,
};
enum : uint32_t {
  SysShcneAssocChanged = 0x08000000u,
  SysShcnfIdList = 0x0000,
  SysShcnfFlush = 0x1000,
  SysFofSilent = 0x0004,
  SysFofNoConfirmation = 0x0010,
  SysHelpContext = 0x0001,
  SysHelpFinder = 0x000B,
  SysSwShowNormal = 1,
  SysSwHide = 0,
};

// Window messages and notifications that dialogs hand to the logic.
enum : unsigned {
  SysWmNotify = 0x004E,
  SysWmHelp = 0x0053,
  SysWmCommand = 0x0111,
};
enum : int { SysIdHelp = 9, SysPsnHelp = -205 };
// NMHDR, the header that WM_NOTIFY's lParam points at.
struct SysNotifyHeader {
  SysWindow From;
  uintptr_t Id;
  uint32_t Code;
};

// ---- Modules and resources --------------------------------------------------
// GetModuleFileNameA: null names the executable. Returns the characters copied.
uint32_t SysGetModuleFileName(SysModule module, char* buffer, uint32_t size);
// LoadLibraryExA with LOAD_LIBRARY_AS_DATAFILE: the module's resources, and
// never its code. Null on failure.
SysModule SysLoadDataLibrary(const char* path);
void SysFreeLibrary(SysModule module);
// LoadStringA: characters copied, 0 when the module has no such string.
int SysLoadString(SysModule module, unsigned id, char* buffer, int size);
// FindResourceA with RT_DIALOG: whether the module holds a dialog of that name.
bool SysHasDialogResource(SysModule module, const char* name);
// FindResourceA with RT_DIALOG, SizeofResource, LoadResource and
// LockResource: whether the module holds a dialog template of that name.
// *data then points at its *size bytes, or is null when they are not all
// readable memory (the resource claims more than the module maps).
bool SysLockDialogResource(SysModule module, const char* name, const void** data,
                           uint32_t* size);

// ---- Registry ---------------------------------------------------------------
// Each returns true on ERROR_SUCCESS.
bool SysRegCreateKey(SysKey root, const char* path, SysKey* key);  // RegCreateKeyExA, KEY_WRITE
bool SysRegOpenKey(SysKey root, const char* path, uint32_t access, SysKey* key);
// RegQueryValueExA: fails when the data does not fit *size bytes; on success
// *size is the stored size. Null data asks for the size alone.
bool SysRegQueryValue(SysKey key, const char* name, uint32_t* type, void* data, uint32_t* size);
bool SysRegSetValue(SysKey key, const char* name, uint32_t type, const void* data, uint32_t size);
// RegEnumKeyExA: the name at index, or why there is none there: it does not
// fit (ERROR_MORE_DATA), or the list has ended or cannot be read.
enum SysEnumResult { SysEnumEnd, SysEnumName, SysEnumNameTooLong };
SysEnumResult SysRegEnumKey(SysKey key, uint32_t index, char* name, uint32_t size);
// RegQueryInfoKeyA: how many subkeys and values the key holds.
bool SysRegQueryKeyCounts(SysKey key, uint32_t* subKeys, uint32_t* values);
bool SysRegDeleteKey(SysKey root, const char* path);  // family rules of RegDeleteKeyA
bool SysRegDeleteValue(SysKey key, const char* name);
void SysRegCloseKey(SysKey key);
// RegOpenKeyExA with REG_OPTION_OPEN_LINK on the NT family: a registry link
// at the last name of the path is opened as itself (it has no subkeys), not
// followed. The 9x family has no links: a plain open.
bool SysRegOpenKeyAsLink(SysKey root, const char* path, uint32_t access, SysKey* key);
// Deletes the key at the path as itself, a link included, never what a link
// at its last name leads to (NT family: opened as above with DELETE, then
// NtDeleteKey); fails while it has subkeys. The 9x family: RegDeleteKeyA.
bool SysRegDeleteKeyAsLink(SysKey root, const char* path);

// ---- Files and folders ------------------------------------------------------
SysFile SysCreateFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flags);  // SYS_INVALID_FILE on failure
// CreateFileA, unshared, with a security descriptor whose protected DACL
// lets in only SYSTEM, Administrators and the process's user (NT family).
// SYS_INVALID_FILE also when the descriptor cannot be built.
SysFile SysCreateOwnerOnlyFile(const char* path, uint32_t access, uint32_t disposition);
bool SysReadFile(SysFile file, void* buffer, uint32_t count, uint32_t* read);
bool SysWriteFile(SysFile file, const void* data, uint32_t count, uint32_t* written);
// SetFilePointer: returns the low part, 0xFFFFFFFF with *failed set on failure.
uint32_t SysSetFilePointer(SysFile file, int32_t low, int32_t* high, uint32_t origin, bool* failed);
uint32_t SysGetFileType(SysFile file);
bool SysCloseHandle(SysFile file);

uint32_t SysGetFileAttributes(const char* path);  // SysInvalidFileAttributes when absent
bool SysSetFileAttributes(const char* path, uint32_t attributes);
bool SysDeleteFile(const char* path);
bool SysCreateDirectory(const char* path);
bool SysRemoveDirectory(const char* path);
uint32_t SysGetCurrentDirectory(uint32_t size, char* buffer);
bool SysSetCurrentDirectory(const char* path);
uint32_t SysGetTempPath(uint32_t size, char* buffer);
uint32_t SysGetSystemDirectory(char* buffer, uint32_t size);  // GetSystemDirectoryA
// GetShortPathNameA: characters copied, 0 on failure, the size needed when
// the buffer is too small.
uint32_t SysGetShortPathName(const char* path, char* buffer, uint32_t size);
uint32_t SysGetEnvironmentVariable(const char* name, char* buffer, uint32_t size);

// FindFirstFileA, FindNextFileA, FindClose. SYS_INVALID_FIND when nothing matches.
SysFind SysFindFirstFile(const char* pattern, SysFindData* data);
bool SysFindNextFile(SysFind find, SysFindData* data);
void SysFindClose(SysFind find);

// ---- Files through the handles of open folders (NT family) ----------------
// Access rights, sharing and flags of CreateFileA beyond those above.
enum : uint32_t {
  SysDelete = 0x00010000,            // DELETE
  SysFileListDirectory = 0x0001,     // FILE_LIST_DIRECTORY (FILE_READ_DATA of a file)
  SysFileReadAttributes = 0x0080,    // FILE_READ_ATTRIBUTES
  SysFileWriteAttributes = 0x0100,   // FILE_WRITE_ATTRIBUTES
  SysFileShareDelete = 4,            // FILE_SHARE_DELETE
  SysFileFlagBackupSemantics = 0x02000000u,   // folders may be opened
  SysFileFlagOpenReparsePoint = 0x00200000u,  // a link at the name is opened as itself
  SysFileAttributeNormal = 0x80,
};
// BY_HANDLE_FILE_INFORMATION, the parts the system reads: the volume's serial
// number and the file index name the object, whatever name it has now.
struct SysFileInformation {
  uint32_t Attributes;
  uint32_t VolumeSerial;
  uint64_t Index;
  uint32_t Links;  // names of the object: more than one for a file with hard links
};
bool SysGetFileInformationByHandle(SysFile file, SysFileInformation* info);
// CreateFileA with OPEN_EXISTING of name inside an open folder, found through
// the folder's handle and never through its path (NtCreateFile with the
// folder as its root directory). name is one name, without separators; with
// SysFileFlagOpenReparsePoint a link there is opened as itself. Without
// SysFileFlagBackupSemantics only a file opens. SYS_INVALID_FILE on failure.
SysFile SysCreateFileAt(SysFile folder, const char* name, uint32_t access, uint32_t share,
                        uint32_t flags);
// DeleteFileA and RemoveDirectoryA of name inside an open folder, found
// through its handle: a link at the name goes as itself, never its target.
bool SysDeleteFileAt(SysFile folder, const char* name);
bool SysRemoveDirectoryAt(SysFile folder, const char* name);
// SetFileAttributesA through a handle opened with SysFileWriteAttributes
// (SetFileInformationByHandle with FileBasicInfo); 0 clears them, as there.
bool SysSetFileAttributesByHandle(SysFile file, uint32_t attributes);

// GetFileVersionInfoSizeA and GetFileVersionInfoA into memory the platform
// holds until SysFreeFileVersionInfo; null when the file has no version resource.
SysVersionInfo SysGetFileVersionInfo(const char* path);
// VerQueryValueA: *value points into the block; *length as the call gives it
// (characters for a string, bytes otherwise).
bool SysVerQueryValue(SysVersionInfo info, const char* subBlock, const void** value,
                      uint32_t* length);
void SysFreeFileVersionInfo(SysVersionInfo info);

// The C runtime's byte streams (fopen and friends), binary modes only.
SysStream SysStreamOpen(const char* path, const char* mode);  // null on failure
char* SysStreamGets(char* buffer, int size, SysStream stream);  // fgets
size_t SysStreamWrite(const void* data, size_t size, SysStream stream);
void SysStreamRewind(SysStream stream);
void SysStreamClose(SysStream stream);

// The C runtime's heap (malloc, realloc, free): null when memory is exhausted.
void* SysMemAlloc(size_t size);
void* SysMemRealloc(void* block, size_t size);  // the block stays as it was on failure
void SysMemFree(void* block);

// ---- System -----------------------------------------------------------------
bool SysGetVersion(SysVersion* version);  // GetVersionExA
// GetCPInfo(CP_ACP) MaxCharSize; 0 when the call fails.
uint32_t SysAnsiMaxCharSize();
bool SysIsDbcsLeadByte(uint8_t byte);
// CharToOemBuffA and OemToCharBuffA over length bytes: the ANSI code page to
// the OEM one that the command interpreter reads scripts in, and back.
bool SysCharToOemBuff(const char* text, char* out, uint32_t length);
bool SysOemToCharBuff(const char* text, char* out, uint32_t length);
// CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1).
int SysCompareString(const char* a, const char* b);
void SysSleep(uint32_t milliseconds);
[[noreturn]] void SysExitProcess(uint32_t code);

// CreateProcessA without an application name. The process and thread handles
// are returned through *process (may be null: then they are left open).
bool SysCreateProcess(const char* commandLine, bool inheritHandles, uint32_t creationFlags,
                      const char* folder, const SysStartup* startup, SysProcess* process);
void SysWaitForProcess(SysProcess process, uint32_t milliseconds);  // WaitForSingleObject
void SysCloseProcess(SysProcess process);  // thread handle, then process handle

// ---- Shell ------------------------------------------------------------------
// SHGetSpecialFolderLocation + SHGetPathFromIDListA, the item list freed with
// the shell's allocator. buffer holds at least 260 bytes.
bool SysGetSpecialFolderPath(int csidl, char* buffer);
// SHFileOperationA with FO_DELETE: from is a double-terminated list. 0 on success.
int SysShFileDelete(const char* from, uint32_t flags);
// A link file through the ShellLink and PersistFile objects; true when saved.
bool SysCreateShellLink(const char* target, const char* linkPath, const char* description);
// A link file made as the new file name inside an open folder, through the
// folder's handle (NtCreateFile with FILE_CREATE: never over anything that
// holds the name, a link included), and written by the ShellLink object's
// IPersistStream into that file alone. A file that could not be written
// whole is deleted again. True when saved.
bool SysCreateShellLinkAt(SysFile folder, const char* name, const char* target,
                          const char* description);
void SysShChangeNotify(uint32_t event, uint32_t flags);
void SysShellExecute(const char* verb, const char* file, const char* parameters,
                     const char* folder, int show);  // no owner window
void SysWinHelp(SysWindow window, const char* file, uint32_t command, uintptr_t data);
int SysMessageBox(const char* text, const char* caption, uint32_t style);  // no owner window

// ---- Elevation and the user's shell ----------------------------------------
// Whether the process runs with administrators' rights: TokenElevation of its
// token on NT 6 and later, membership of Administrators (CheckTokenMembership;
// NT 4, without it, the token's enabled groups) before; false on the 9x
// family. True when the token cannot be read.
bool SysIsElevated();
// GetSystemWindowsDirectoryA where the system has it (on terminal servers the
// shared Windows folder, not the user's own), else GetWindowsDirectoryA.
uint32_t SysGetWindowsDirectory(char* buffer, uint32_t size);
// GetShellWindow, or the "Progman" window where the call is missing: null
// when no shell runs on this desktop.
SysWindow SysGetShellWindow();
// GetWindowThreadProcessId and OpenProcess: whether the process that owns the
// window runs elevated (NT 6 and later: its token's elevation). Before NT 6
// never: a user's processes there share one token. True when it cannot be
// told.
bool SysIsWindowProcessElevated(SysWindow window);
// GetModuleFileNameW: null names the executable. Returns the UTF-16 units
// copied; 0 where the system has no such call (the 9x family).
uint32_t SysGetModuleFileNameW(SysModule module, uint16_t* buffer, uint32_t size);
// WideCharToMultiByte of a terminated text to the ANSI code page, exactly:
// false when a character has no form of its own there (a best fit or the
// default character would stand for it), or the text, of at most 1023
// units, does not fit.
bool SysWideCharToMultiByteExact(const uint16_t* text, char* buffer, uint32_t size);
// GetUserProfileDirectoryA for the process's token (userenv.dll, by its full
// path in the system folder): the profile folder that the machine records
// for the run's user, which the user's own settings cannot move. False
// where the call is missing (the 9x family) or the path does not fit.
bool SysGetUserProfileDirectory(char* buffer, uint32_t size);

// ---- Dialog controls --------------------------------------------------------
// GetDlgItem: null when the dialog has no control of that id.
SysWindow SysGetDlgItem(SysWindow dialog, int id);
unsigned SysIsDlgButtonChecked(SysWindow dialog, int id);
void SysCheckDlgButton(SysWindow dialog, int id, unsigned state);
void SysEnableDlgItem(SysWindow dialog, int id, bool enable);  // EnableWindow(GetDlgItem)
void SysSetDlgItemText(SysWindow dialog, int id, const char* text);
void SysEndDialog(SysWindow dialog, intptr_t result);
