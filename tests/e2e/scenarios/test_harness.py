"""The harness's own promises that other scenarios build on: exact command
lines, the registry dump's text, the path mapping."""
from harness import expect_equal, expect_text, reg_text

TAILS = ["", "/setup /s ", "/s\t/setup", 'say "hello world"', r'C:\dir\ "C:\a b\\" x',
         "  two  leading"]


def test_command_line_reaches_the_program_exactly(sc):
    folder = sc.install(r"C:\Program Files\Ondavo", {"Ondavo.exe": sc.bin("Ondavo.exe")})
    exe = folder + r"\Ondavo.exe"
    for tail in TAILS:
        expect_equal(0, sc.run(tail, exe=exe).exit_code, "exit code for %r" % tail)
    lines = sc.read(folder + r"\ondavo-starts.txt").decode("ascii").split("\r\n")
    expect_equal(['"%s"%s' % (exe, " " + t if t else "") for t in TAILS] + [""], lines,
                 "command lines recorded by the program")


def test_registry_dump_is_sorted_typed_text(sc):
    # REGEDIT4 text: hex(2) and hex(7) data are ANSI bytes.
    sc.reg_import(r'''
[HKEY_CURRENT_USER\Software\Harness\beta]
"Zeta"="last"
"alpha"="first \"quoted\" C:\\path"
@="default"
"Count"=dword:0000001e
"Bytes"=hex:00,ff,10
"Expand"=hex(2):25,54,4d,50,25,00
"Multi"=hex(7):61,00,62,20,63,00,00

[HKEY_CURRENT_USER\Software\Harness\Alpha\child]
"Empty"=""
''')
    expected = reg_text(
        r'[HKCU\Software\Harness]',
        r'[HKCU\Software\Harness\Alpha]',
        r'[HKCU\Software\Harness\Alpha\child]',
        r'"Empty"=sz:',
        r'[HKCU\Software\Harness\beta]',
        r'@=sz:default',
        r'"alpha"=sz:first "quoted" C:\\path',
        r'"Bytes"=hex:00,ff,10',
        r'"Count"=dword:0000001e',
        r'"Expand"=expand_sz:%TMP%',
        r'"Multi"=multi_sz:"a","b c"',
        r'"Zeta"=sz:last',
    )
    expect_text(expected, sc.reg_dump(r"HKCU\Software\Harness"), "dump")
    # One string value read back as stored; a subkey's value is not the key's.
    beta = r"HKCU\Software\Harness\beta"
    expect_equal('first "quoted" C:\\path', sc.reg_string(beta, "alpha"), "alpha")
    expect_equal("default", sc.reg_string(beta), "default value")
    expect_equal(None, sc.reg_string(beta, "Missing"), "missing value")
    expect_equal(None, sc.reg_string(r"HKCU\Software\Harness\Alpha", "Empty"), "subkey's value")
    expect_equal("", sc.reg_string(r"HKCU\Software\Harness\Alpha\child", "Empty"), "empty")
    # Long root names, a trailing backslash and a missing key.
    expect_text(expected, sc.reg_dump("HKEY_CURRENT_USER\\Software\\Harness\\",
                                      r"HKCU\Software\NoSuchKey"), "dump by long name")
    sc.reg_add(r"HKCU\Software\Harness\Alpha", "Added", "1", "REG_DWORD")
    sc.reg_delete(r"HKCU\Software\Harness\beta")
    expect_text(reg_text(r'[HKCU\Software\Harness\Alpha]', r'"Added"=dword:00000001',
                         r'[HKCU\Software\Harness\Alpha\child]', r'"Empty"=sz:'),
                sc.reg_dump(r"HKCU\Software\Harness\Alpha", r"HKCU\Software\Harness\beta"),
                "dump after reg add and reg delete")


def test_paths_map_between_windows_and_the_prefix(sc):
    folder = sc.install(r"C:\Program Files\Ondavo", {"Sub\\": None, r"Sub\a.txt": "a"})
    assert sc.unix(folder).is_dir()
    # Existing components match regardless of case, as on Windows.
    expect_equal(sc.unix(r"C:\program files\ONDAVO\sub\A.TXT"),
                 sc.unix(r"C:\Program Files\Ondavo\Sub\a.txt"), "unix path")
    expect_equal(r"C:\Program Files\Ondavo\Sub\a.txt", sc.win(sc.unix(folder + r"\Sub\a.txt")),
                 "windows path")
    expect_equal(["Sub\\", "Sub\\a.txt", "uninstall.exe"], sc.listing(folder), "listing")
    expect_equal(None, sc.listing(r"C:\Nowhere"), "listing of a missing folder")
