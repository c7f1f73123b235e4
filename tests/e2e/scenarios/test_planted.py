"""What a user could plant for a run with an administrator's rights: a
backup of their own that names a class which runs the files it opens, or a
template on another computer. Such a backup gives the extension back with
an empty class."""
from harness import expect_equal, expect_text, reg_text

FOLDER = r"C:\Program Files\Ondavo"
BACKUPS = r"HKCU\Software\Ondavo\Setup"


def test_crafted_backup_restores_an_empty_class(sc):
    # given: a set-up that took ".zip" over from another program and ".oda"
    # from nobody, then backups rewritten by the user
    listed = "Ondavo.exe\r\nodanew.dat\r\nzipnew.dat\r\n"
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": listed})
    sc.reg_import(r'''
[HKEY_CLASSES_ROOT\.zip]
@="OtherZip.Archive"
[HKEY_CLASSES_ROOT\OtherZip.Archive]
@="Other program's archive"
''')
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    sc.reg_import(r'''
[HKEY_CURRENT_USER\Software\Ondavo\Setup\.zip]
"Type"="exefile"
"ShellNew"="\\\\attacker\\share\\empty.zip"
[HKEY_CURRENT_USER\Software\Ondavo\Setup\.oda]
"Exist"=dword:00000001
"Type"="HTAFile"
''')
    assert "exefile" in sc.reg_dump(BACKUPS + r"\.zip")
    assert "exefile" in sc.reg_dump(r"HKCR\exefile").lower()  # the class exists here

    # when: the quiet removal
    expect_equal(0, sc.run("/uninstall /s", cwd="C:\\").exit_code, "exit code of the removal")
    sc.wait_idle()

    # then: both extensions are given back without a class, no template path
    # is restored, and no volume name points anywhere
    zip_key = [line for line in sc.reg_dump(r"HKCR\.zip").splitlines()
               if not line.startswith('"Data"=')]
    expect_equal([r"[HKCR\.zip]", "@=sz:", r"[HKCR\.zip\ShellNew]"], zip_key, ".zip")
    expect_text(reg_text(r"[HKCR\.oda]", "@=sz:", r"[HKCR\.oda\ShellNew]"),
                sc.reg_dump(r"HKCR\.oda"), ".oda")
    for volume in (".o00", ".o29", ".o99"):
        expect_text("", sc.reg_dump("HKCR\\" + volume), volume)
    expect_equal(None, sc.listing(FOLDER), "the installation folder")
