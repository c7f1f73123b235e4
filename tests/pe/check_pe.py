#!/usr/bin/env python3
"""Checks a Windows executable's header and import table: PE32 for i386, the
graphical subsystem, and imports from Windows system libraries only (a
runtime DLL such as the C++ or GCC support library would be missing on the
machines the program is copied to)."""
import struct
import sys

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "msvcrt.dll",
    "shlwapi.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wsock32.dll",
    "riched32.dll", "imm32.dll", "uxtheme.dll", "ntdll.dll", "rpcrt4.dll",
}
MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_GUI = 2


def read_pe(data):
    """Returns (machine, magic, subsystem, [imported DLL names])."""
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    opt = pe + 24
    magic = struct.unpack_from("<H", data, opt)[0]
    subsystem = struct.unpack_from("<H", data, opt + 68)[0]
    if magic != PE32_MAGIC:
        return machine, magic, subsystem, []
    directories = opt + 96
    import_rva, import_size = struct.unpack_from("<II", data, directories + 8)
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

    names = []
    if import_rva:
        at = offset(import_rva)
        while True:
            entry = struct.unpack_from("<IIIII", data, at)
            if not any(entry):
                break
            start = offset(entry[3])
            names.append(data[start:data.index(b"\0", start)].decode("ascii"))
            at += 20
    return machine, magic, subsystem, names


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    machine, magic, subsystem, names = read_pe(data)
    faults = []
    if machine != MACHINE_I386:
        faults.append("machine %#x, expected i386 (%#x)" % (machine, MACHINE_I386))
    if magic != PE32_MAGIC:
        faults.append("optional header magic %#x, expected PE32 (%#x)" % (magic, PE32_MAGIC))
    if subsystem != SUBSYSTEM_GUI:
        faults.append("subsystem %d, expected the graphical one (%d)" % (subsystem, SUBSYSTEM_GUI))
    foreign = [n for n in names if n.lower() not in SYSTEM_DLLS]
    if foreign:
        faults.append("imports from libraries that are not part of Windows: " + ", ".join(foreign))
    if not names:
        faults.append("no imports found")
    print("%s: imports %s" % (path, ", ".join(names)))
    for fault in faults:
        print("FAIL: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_pe.py FILE.exe")
    sys.exit(main(sys.argv[1]))
