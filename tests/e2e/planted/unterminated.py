#!/usr/bin/env python3
"""Makes a language library whose setup dialog's caption runs unterminated
to the end of its resource, and of the file: a dialog manager that trusts the
template reads on past the last mapped page.

    unterminated.py LIBRARY OUT      the test library's resources, its
                                     SETUPDLG replaced by the broken one
    unterminated.py --dialogs LIBRARY FOLDER
                                     writes each dialog template of LIBRARY
                                     as FOLDER/<name>.bin

A resource compiler terminates every string it writes, so the library is laid
out here: one resource section whose last bytes are the broken template's,
ending at a page boundary, where the file and the image end."""
import struct
import sys
from pathlib import Path

PAGE = 0x1000
RT_DIALOG = 5
DS_SETFONT, DS_MODALFRAME = 0x40, 0x80
WS_POPUP, WS_CAPTION, WS_SYSMENU = 0x80000000, 0x00C00000, 0x00080000
# The shape of the broken template: the program's style and item count, no
# menu, no class, and a caption of this text repeated to the last byte.
BROKEN_NAME = "SETUPDLG"
BROKEN_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
BROKEN_ITEMS = 27
BROKEN_CAPTION = "Planted caption without an end "
BROKEN_SIZE = 3 * PAGE // 2  # spans a page boundary of its own before the last one


def read_resources(path):
    """[(type, name, language, bytes)] of a PE file, types and names as int
    or str, in the order of its resource directory."""
    data = Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional = struct.unpack_from("<HxxxxxxxxxxxxH", data, pe + 6)
    directory_rva = struct.unpack_from("<I", data, pe + 24 + 96 + 2 * 8)[0]
    table = pe + 24 + optional

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("RVA %#x is in no section" % rva)

    root = offset(directory_rva)

    def entries(at):
        named, numbered = struct.unpack_from("<HH", data, at + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", data, at + 16 + 8 * i)
            if ident & 0x80000000:
                name_at = root + (ident & 0x7FFFFFFF)
                length = struct.unpack_from("<H", data, name_at)[0]
                ident = data[name_at + 2:name_at + 2 + 2 * length].decode("utf-16-le")
            yield ident, target

    found = []
    for kind, names in entries(root):
        for name, languages in entries(root + (names & 0x7FFFFFFF)):
            for language, leaf in entries(root + (languages & 0x7FFFFFFF)):
                rva, size = struct.unpack_from("<II", data, root + leaf)
                found.append((kind, name, language, data[offset(rva):offset(rva) + size]))
    return found


def broken_template():
    header = struct.pack("<IIHhhhh", BROKEN_STYLE, 0, BROKEN_ITEMS, 53, 46, 331, 228)
    head = header + struct.pack("<HH", 0, 0)  # no menu, no class
    count = (BROKEN_SIZE - len(head)) // 2
    caption = (BROKEN_CAPTION * (count // len(BROKEN_CAPTION) + 1))[:count]
    return head + caption.encode("utf-16-le")


def _directory(idents):
    """A resource directory table's header and its length with its entries;
    idents sorted as the format asks, names (str) before numbers (int)."""
    named = sum(1 for ident in idents if isinstance(ident, str))
    table = struct.pack("<IIHHHH", 0, 0, 0, 0, named, len(idents) - named)
    return table, len(table) + 8 * len(idents)


def write_library(path, resources):
    """A resource-only PE32 library holding resources, whose data follow the
    directory in the given order; the last one ends where the image and the
    file end, at a page boundary."""
    tree = {}
    for kind, name, language, data in resources:
        tree.setdefault(kind, {}).setdefault(name, {})[language] = data

    def ordered(keys):
        return sorted(keys, key=lambda k: (isinstance(k, int), k.upper() if isinstance(k, str) else k))

    # Lay out the tables, then the name strings, then the data entries.
    tables, names, leaves = [], [], []
    size = 0

    def add_table(children):
        nonlocal size
        table, length = _directory(children)
        tables.append([size, table, children])
        size += length
        return len(tables) - 1

    layout = []
    root = add_table(ordered(tree))
    for kind in ordered(tree):
        t = add_table(ordered(tree[kind]))
        layout.append((root, kind, t))
        for name in ordered(tree[kind]):
            n = add_table(ordered(tree[kind][name]))
            layout.append((t, name, n))
            for language in ordered(tree[kind][name]):
                leaves.append((n, language, tree[kind][name][language]))
    table_end = size
    name_at = {}
    for kind, name, _, _ in resources:
        for ident in (kind, name):
            if isinstance(ident, str) and ident not in name_at:
                name_at[ident] = size
                encoded = ident.encode("utf-16-le")
                names.append(struct.pack("<H", len(ident)) + encoded)
                size += len(names[-1])
    size = (size + 3) & ~3
    leaf_at = {}
    for i, leaf in enumerate(leaves):
        leaf_at[i] = size
        size += 16
    directory_size = size

    # Data: in the order given, the last one ending at a page boundary.
    data_at = {}
    blobs = [data for _, _, _, data in resources]
    at = directory_size
    for i, blob in enumerate(blobs[:-1]):
        at = (at + 7) & ~7
        data_at[i] = at
        at += len(blob)
    section_size = (at + len(blobs[-1]) + PAGE - 1) // PAGE * PAGE
    data_at[len(blobs) - 1] = section_size - len(blobs[-1])
    assert data_at[len(blobs) - 1] >= at

    section_rva = PAGE
    section = bytearray(section_size)

    def ident_field(ident):
        return (0x80000000 | name_at[ident]) if isinstance(ident, str) else ident

    children_of = {}
    for parent, ident, child in layout:
        children_of.setdefault(parent, {})[ident] = 0x80000000 | tables[child][0]
    for leaf_index, (parent, language, _) in enumerate(leaves):
        children_of.setdefault(parent, {})[language] = leaf_at[leaf_index]
    for index, (at, table, children) in enumerate(tables):
        section[at:at + len(table)] = table
        for i, ident in enumerate(children):
            struct.pack_into("<II", section, at + len(table) + 8 * i, ident_field(ident),
                             children_of[index][ident])
    offset = table_end
    for blob in names:
        section[offset:offset + len(blob)] = blob
        offset += len(blob)
    order = {id(data): i for i, data in enumerate(blobs)}
    for leaf_index, (_, _, blob) in enumerate(leaves):
        i = order[id(blob)]
        struct.pack_into("<IIII", section, leaf_at[leaf_index], section_rva + data_at[i],
                         len(blob), 0, 0)
        section[data_at[i]:data_at[i] + len(blob)] = blob

    # Headers: DOS stub, PE32 for i386, a DLL with no entry point and one
    # section, aligned to pages in the file as in memory.
    headers = bytearray(PAGE)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, 0x40)
    struct.pack_into("<4sHHIIIHH", headers, 0x40, b"PE\0\0", 0x14C, 1, 0, 0, 0, 224,
                     0x2102)  # executable, 32-bit, DLL
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 2, 30, 0, section_size,
                           0, 0, 0, section_rva, 0x10000000, PAGE, PAGE, 4, 0, 0, 0, 4, 0, 0,
                           section_rva + section_size, PAGE, 0, 2, 0, 0x100000, 0x1000,
                           0x100000, 0x1000, 0, 16)
    directories = bytearray(16 * 8)
    struct.pack_into("<II", directories, 2 * 8, section_rva, directory_size)
    headers[0x58:0x58 + len(optional)] = optional
    headers[0x58 + len(optional):0x58 + len(optional) + len(directories)] = directories
    struct.pack_into("<8sIIIIIIHHI", headers, 0x58 + 224, b".rsrc", section_size, section_rva,
                     section_size, PAGE, 0, 0, 0, 0, 0x40000040)  # initialised data, readable
    Path(path).write_bytes(bytes(headers) + bytes(section))


def main(argv):
    if len(argv) == 4 and argv[1] == "--dialogs":
        folder = Path(argv[3])
        folder.mkdir(parents=True, exist_ok=True)
        for kind, name, _, data in read_resources(argv[2]):
            if kind == RT_DIALOG:
                (folder / ("%s.bin" % str(name).lower())).write_bytes(data)
        return 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    kept = [r for r in read_resources(argv[1]) if not (r[0] == RT_DIALOG and r[1] == BROKEN_NAME)]
    language = next(r[2] for r in kept if r[0] == RT_DIALOG)
    write_library(argv[2], kept + [(RT_DIALOG, BROKEN_NAME, language, broken_template())])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
