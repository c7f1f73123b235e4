"""The removal run under Wine against what a user could plant while it runs
elevated: a link inside the installation folder, a link in the temporary
folder under the script's name, folder names that the ANSI or the OEM code
page turns into other characters, and a registry link in the product key."""
import os
import time

from harness import HarnessError, expect_equal

FOLDER = r"C:\Program Files\Ondavo"
SCRIPT_NAME = "Uninstall_Oda.Bat"


def temp_folder(sc):
    """The temporary folder GetTempPathA gives (without its backslash)."""
    folder = sc.reg_string(r"HKCU\Environment", "TEMP")
    assert folder, sc.reg_dump(r"HKCU\Environment")
    return folder


def quiet_removal(sc, cwd=r"C:\windows"):
    """The quiet removal as package managers start it; waits for the script."""
    result = sc.run("/uninstall /s", cwd=cwd)
    sc.wait_idle()
    return result


def planted_commands_ran(sc):
    """Folders named "pwned" anywhere on drive C:, made by a smuggled command."""
    found = []
    for dirpath, dirnames, _ in os.walk(sc.unix("C:\\")):
        found += [os.path.join(dirpath, d) for d in dirnames if d.lower() == "pwned"]
    return found


def test_a_linked_subfolders_target_survives(sc):
    # given: the folder's "data" is a symbolic link to a folder outside it
    # (Wine reports it as a directory and a reparse point, 0x410), and the
    # list names items through it
    outside = r"C:\Shared"
    sc.write(outside + r"\keep.txt", "not the product's\r\n")
    sc.write(outside + r"\sub\deep.txt", "not the product's\r\n")
    sc.install(files={"readme.txt": "r",
                      "Uninstall.lst": "data\\keep.txt\r\ndata\\sub\\deep.txt\r\ndata\\sub\r\n"
                                       "readme.txt\r\n"})
    os.symlink(sc.unix(outside), sc.unix(FOLDER) / "data")
    # when
    expect_equal(0, quiet_removal(sc).exit_code, "exit code")
    # then: nothing went through the link; the folder stays, holding it
    expect_equal(["keep.txt", "sub\\", "sub\\deep.txt"], sc.listing(outside), "the link's target")
    expect_equal(["data\\"], sc.listing(FOLDER), "what stays")
    assert os.path.islink(sc.unix(FOLDER) / "data")


def test_a_listed_link_to_a_folder_leaves_its_target(sc):
    # given: the list names "data" itself, a symbolic link to a folder outside,
    # before the items below it
    outside = r"C:\Shared"
    sc.write(outside + r"\keep.txt", "not the product's\r\n")
    sc.write(outside + r"\sub\deep.txt", "not the product's\r\n")
    sc.install(files={"readme.txt": "r",
                      "Uninstall.lst": "data\r\ndata\\keep.txt\r\ndata\\sub\r\nreadme.txt\r\n"})
    os.symlink(sc.unix(outside), sc.unix(FOLDER) / "data")
    # when
    expect_equal(0, quiet_removal(sc).exit_code, "exit code")
    # then: tried as a file first, then as a folder, the link takes nothing of
    # its target with it
    expect_equal(["keep.txt", "sub\\", "sub\\deep.txt"], sc.listing(outside), "the link's target")


def test_a_registry_link_in_the_product_key_goes_without_its_target(sc):
    # given: after the set-up, the user made a registry link in the product key
    # that leads to a machine key with subkeys and values (Wine lets a user
    # link to the machine's keys; Windows does not)
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": "Ondavo.exe\r\n"})
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    sc.reg_import(r"""
[HKEY_LOCAL_MACHINE\Software\Victim\Settings]
"Kept"="yes"
[HKEY_LOCAL_MACHINE\Software\Victim\Settings\Deeper]
@="kept too"
""")
    victim = sc.reg_dump(r"HKLM\Software\Victim")
    sc.write(r"C:\reglink.exe", sc.bin("reglink.exe"))
    made = sc.run_command(r'C:\reglink.exe Software\Ondavo\Setup\Trap \Registry\Machine\Software\Victim')
    expect_equal(0, made.exit_code, "exit code of reglink")
    assert "Deeper" in sc.reg_dump(r"HKCU\Software\Ondavo\Setup\Trap"), "the link leads to the victim"
    # when
    expect_equal(0, quiet_removal(sc).exit_code, "exit code")
    # then: the link went as itself, with the product key; its target is whole
    expect_equal(victim, sc.reg_dump(r"HKLM\Software\Victim"), "the link's target")
    expect_equal("", sc.reg_dump(r"HKCU\Software\Ondavo"), "the product key")


def test_a_hard_link_planted_as_the_scripts_name_leaves_its_target_untouched(sc):
    # given: the script's name in the temporary folder is a second name of
    # another file
    sc.install(files={"readme.txt": "r", "Uninstall.lst": "readme.txt\r\n"})
    victim = r"C:\victim.txt"
    sc.write(victim, "precious\r\n")
    script = temp_folder(sc) + "\\" + SCRIPT_NAME
    os.link(sc.unix(victim), sc.unix(script))
    # when
    expect_equal(0, quiet_removal(sc).exit_code, "exit code")
    # then: the name went, a script of its own ran and removed everything
    expect_equal(b"precious\r\n", sc.read(victim), "the other file")
    expect_equal(1, os.stat(sc.unix(victim)).st_nlink, "names of the other file")
    expect_equal(None, sc.listing(FOLDER), "the installation folder")
    assert not sc.exists(script), "the script is left"


def test_a_fullwidth_quote_in_the_folder_runs_no_command(sc):
    # given: a folder name with a fullwidth quote (U+FF02), which the ANSI
    # code page gives back as a plain one
    folder = "C:\\Program Files\\Ondavo\uff02&mkdir pwned&"
    sc.install(folder=folder, files={"readme.txt": "r", "Uninstall.lst": "readme.txt\r\n"})
    # when: run in its folder, so that the list would be found
    result = quiet_removal(sc, cwd=folder)
    # then: the run stops before anything, and nothing ran
    expect_equal(1, result.exit_code, "exit code")
    expect_equal([], planted_commands_ran(sc), "folders made by a command in the name")
    expect_equal(["readme.txt", "uninstall.exe", "Uninstall.lst"], sc.listing(folder), "the folder")


def removal_of_folder(sc, folder):
    sc.install(folder=folder, files={"readme.txt": "r", "Uninstall.lst": "readme.txt\r\n"})
    expect_equal(0, quiet_removal(sc).exit_code, "exit code")
    expect_equal(None, sc.listing(folder), "the installation folder")
    expect_equal([], planted_commands_ran(sc), "folders made by a command in the name")
    assert not sc.exists(temp_folder(sc) + "\\" + SCRIPT_NAME), "the script is left"


def test_a_folder_name_in_both_code_pages_is_removed_through_its_oem_form(sc):
    # "é" is e9 in the ANSI code page (1252) and 82 in the OEM one (437)
    # that the interpreter reads its script in.
    removal_of_folder(sc, "C:\\Program Files\\Ondavo \u00e9dition")


def test_a_folder_name_the_oem_code_page_lacks_is_removed_through_its_short_name(sc):
    # The curly quotes are 93 and 94 in 1252; 437 has none and would give
    # plain quotes instead, which end the path early.
    removal_of_folder(sc, "C:\\Program Files\\Ondavo \u201c&mkdir pwned&\u201d")
