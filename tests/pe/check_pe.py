#!/usr/bin/env python3
"""Checks a Windows executable's header, import table and manifest: PE32 for
i386, the graphical subsystem, imports only from libraries that the system
always takes from its own folder (the program runs elevated, and a library
looked for beside it could be a planted one; a runtime DLL such as the C++
or GCC support library would also be missing on the machines the program is
copied to), and a manifest that asks for administrator rights in the form
that systems without user account control read too."""
import struct
import sys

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
# The manifest's request, in the trustInfo namespace that XP reads.
ELEVATION = (b'xmlns:ms_asmv2="urn:schemas-microsoft-com:asm.v2"',
             b'<ms_asmv2:requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>')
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
    foreign = [n for n in names if n.lower() not in KNOWN_DLLS]
    if foreign:
        faults.append("imports from libraries that may be looked for beside the program "
                      "(load them by their full system path instead): " + ", ".join(foreign))
    for text in ELEVATION:
        if text not in data:
            faults.append("manifest without " + text.decode("ascii"))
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
