#!/usr/bin/env python3
"""Checks a Windows executable's header, import table and manifest: PE32 for
i386, the graphical subsystem, at most 96 KiB, relocatable (DYNAMIC_BASE with
its relocations) and NX_COMPAT, only kernel32 and the C runtime bound at
start, imports only from libraries that the system always takes from its own
folder (the program runs elevated, and a library looked for beside it could
be a planted one; a runtime DLL such as the C++ or GCC support library would
also be missing on the machines the program is copied to), from kernel32
only calls that the 9x family's kernel32 has (the loader refuses a program
that imports any other), and a manifest that asks for administrator rights
in the form that systems without user account control read too and declares
the program aware of the system's DPI in the form that systems without that
setting pass over."""
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

# kernel32 and ntdll are in every process before the program's imports are
# resolved; the others are known libraries, mapped from the system folder
# whatever lies beside the program, on every NT release from XP on (msvcrt
# there as a library that the known ones need). Libraries such as version,
# comctl32 or riched32 are not: the program loads those itself, by their full
# path in the system folder.
KNOWN_DLLS = {
    "kernel32.dll", "ntdll.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "comdlg32.dll", "rpcrt4.dll", "msvcrt.dll",
}
# What the program binds at start: any other library is bound at its first
# call (cmake/DelayImports.cmake), so that a run without windows, registry or
# shell starts as fast as an empty program.
START_IMPORTS = {"kernel32.dll", "msvcrt.dll"}
# The manifest's request, in the trustInfo namespace that XP reads.
ELEVATION = (b'xmlns:ms_asmv2="urn:schemas-microsoft-com:asm.v2"',
             b'<ms_asmv2:requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>')
# The manifest's own namespace holds only elements that the oldest loaders
# reading manifests know; they refuse the program for any other there, and
# pass over elements of other namespaces, such as the DPI setting's.
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V1_ELEMENTS = {"assembly", "assemblyIdentity", "description", "dependency",
                   "dependentAssembly", "file", "noInherit"}
DPI_AWARE = ("{urn:schemas-microsoft-com:asm.v3}application/"
             "{urn:schemas-microsoft-com:asm.v3}windowsSettings/"
             "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
# Calls of kernel32 present in Windows 95's kernel32 and working there: the
# ones the program uses, and a few more that it may come to need. Wide-character
# calls are missing: 9x has at most stubs that fail.
KERNEL32_9X = {
    "CloseHandle", "CompareStringA", "CopyFileA", "CreateDirectoryA", "CreateEventA",
    "CreateFileA", "CreateProcessA", "DeleteFileA", "ExitProcess", "FindClose",
    "FindFirstFileA", "FindNextFileA", "FindResourceA", "FlushFileBuffers", "FreeLibrary",
    "GetACP", "GetCPInfo", "GetCommandLineA", "GetCurrentDirectoryA", "GetCurrentProcess",
    "GetDiskFreeSpaceA", "GetEnvironmentVariableA", "GetFileAttributesA",
    "GetFileInformationByHandle", "GetFileSize",
    "GetFileTime", "GetFileType", "GetFullPathNameA", "GetLastError", "GetLocaleInfoA",
    "GetModuleFileNameA", "GetModuleHandleA", "GetOEMCP", "GetProcAddress",
    "GetProcessHeap", "GetShortPathNameA", "GetStartupInfoA", "GetSystemDirectoryA",
    "GetTempFileNameA", "GetTempPathA", "GetTickCount", "GetVersion", "GetVersionExA",
    "GetWindowsDirectoryA", "GlobalAlloc", "GlobalFree", "HeapAlloc", "HeapFree",
    "HeapReAlloc", "IsDBCSLeadByte", "IsDBCSLeadByteEx", "LoadLibraryA", "LoadLibraryExA",
    "LoadResource", "LocalAlloc", "LocalFree", "LockResource", "MoveFileA",
    "MultiByteToWideChar", "OpenProcess", "ReadFile", "RemoveDirectoryA", "SetCurrentDirectoryA",
    "SetEndOfFile", "SetFileAttributesA", "SetFilePointer", "SetLastError", "SizeofResource",
    "Sleep", "VirtualAlloc", "VirtualFree", "VirtualQuery", "WaitForSingleObject",
    "WideCharToMultiByte", "WriteFile", "lstrcmpiA", "lstrcpynA", "lstrlenA",
}
# Raised from 64 KiB for the second security round, the DPI-aware icons of
# four sizes and the restart queue; 96 KiB is the most the program may take.
SIZE_LIMIT = 98304
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_GUI = 2


class Pe:
    """What the checks read from an image: machine, optional header magic,
    subsystem, DLL characteristics, the size of the relocation directory and
    the imports as {DLL name: [function names or "#ordinal"]}."""

    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        self.subsystem, self.characteristics = struct.unpack_from("<HH", data, opt + 68)
        self.imports = {}
        self.relocations = 0
        if self.magic != PE32_MAGIC:
            return
        directories = opt + 96
        import_rva = struct.unpack_from("<I", data, directories + 8)[0]
        self.relocations = struct.unpack_from("<I", data, directories + 5 * 8 + 4)[0]
        table = opt + opt_size
        spans = []
        for i in range(sections):
            vsize, vaddr, rsize, rptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            spans.append((vaddr, max(vsize, rsize), rptr))

        def offset(rva):
            for vaddr, size, rptr in spans:
                if vaddr <= rva < vaddr + size:
                    return rva - vaddr + rptr
            raise ValueError("address %#x outside every section" % rva)

        def text(rva):
            start = offset(rva)
            return data[start:data.index(b"\0", start)].decode("ascii")

        if not import_rva:
            return
        at = offset(import_rva)
        while True:
            entry = struct.unpack_from("<IIIII", data, at)
            if not any(entry):
                break
            names = []
            thunk = offset(entry[0] or entry[4])
            while True:
                value = struct.unpack_from("<I", data, thunk)[0]
                if not value:
                    break
                names.append("#%d" % (value & 0xFFFF) if value & 0x80000000 else text(value + 2))
                thunk += 4
            self.imports[text(entry[3])] = names
            at += 20


def manifest_faults(data):
    """Faults of the manifest's form, which the system reads only as a
    program starts."""
    found = re.search(rb"<assembly\b.*?</assembly>", data, re.S)
    if not found:
        return ["no manifest"]
    try:
        root = ElementTree.fromstring(found.group(0))
    except ElementTree.ParseError as error:
        return ["manifest is not well-formed XML: %s" % error]
    faults = []
    foreign = sorted({e.tag.split("}")[1] for e in root.iter()
                      if e.tag.startswith("{%s}" % ASM_V1)} - ASM_V1_ELEMENTS)
    if foreign:
        faults.append("manifest elements in its own namespace that older systems refuse: "
                      + ", ".join(foreign))
    aware = root.find(DPI_AWARE)
    if aware is None or (aware.text or "").strip() != "true":
        faults.append("manifest without the DPI setting dpiAware true in the application "
                      "settings' namespace")
    return faults


def faults_of(data):
    """Every fault of the image, as lines of text."""
    pe = Pe(data)
    faults = []
    if pe.machine != MACHINE_I386:
        faults.append("machine %#x, expected i386 (%#x)" % (pe.machine, MACHINE_I386))
    if pe.magic != PE32_MAGIC:
        faults.append("optional header magic %#x, expected PE32 (%#x)" % (pe.magic, PE32_MAGIC))
    if pe.subsystem != SUBSYSTEM_GUI:
        faults.append("subsystem %d, expected the graphical one (%d)" % (pe.subsystem, SUBSYSTEM_GUI))
    if len(data) > SIZE_LIMIT:
        faults.append("%d bytes, more than %d" % (len(data), SIZE_LIMIT))
    if not pe.characteristics & DYNAMIC_BASE:
        faults.append("not marked DYNAMIC_BASE")
    elif not pe.relocations:
        faults.append("DYNAMIC_BASE without relocations")
    if not pe.characteristics & NX_COMPAT:
        faults.append("not marked NX_COMPAT")
    foreign = [n for n in pe.imports if n.lower() not in KNOWN_DLLS]
    if foreign:
        faults.append("imports from libraries that may be looked for beside the program "
                      "(load them by their full system path instead): " + ", ".join(foreign))
    bound = [n for n in pe.imports if n.lower() not in START_IMPORTS]
    if bound:
        faults.append("libraries bound at start (link their delay-import libraries "
                      "instead): " + ", ".join(bound))
    for text in ELEVATION:
        if text not in data:
            faults.append("manifest without " + text.decode("ascii"))
    faults += manifest_faults(data)
    if not pe.imports:
        faults.append("no imports found")
    for dll, names in pe.imports.items():
        if dll.lower() == "kernel32.dll":
            missing = [n for n in names if n not in KERNEL32_9X]
            if missing:
                faults.append("kernel32 calls not known in the 9x family (check, then add them "
                              "to KERNEL32_9X): " + ", ".join(missing))
    return pe, faults


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    pe, faults = faults_of(data)
    print("%s: %d bytes, imports %s" % (path, len(data), ", ".join(pe.imports)))
    for fault in faults:
        print("FAIL: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_pe.py FILE.exe")
    sys.exit(main(sys.argv[1]))
