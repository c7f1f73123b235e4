"""The removal run under Wine against what a user could plant while it runs
elevated: a link inside the installation folder, a folder swapped for a link
while the run deletes, second names of other files at the names the set-up
and the removal write or clear, a link in the temporary folder under the
script's name, folder names that the ANSI or the OEM code page turns into
other characters, and a registry link in the product key."""
import os
import threading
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


def test_a_folder_swapped_for_a_link_while_the_removal_runs_leads_nowhere(sc):
    # given: an administrators' folder outside holding "later.txt"; in the
    # installation, "sub" holds "first.txt" alone, and the list names it,
    # then many names in "sub" that are gone already, then "sub\later.txt"
    admins = r"C:\Admins"
    sc.write(admins + r"\later.txt", "the administrators' file\r\n")
    entries = (["sub\\first.txt"] + ["sub\\gone%04d.txt" % n for n in range(2000)]
               + ["sub\\later.txt", "sub"])
    sc.install(files={"sub\\first.txt": "1", "Uninstall.lst": "".join(e + "\r\n" for e in entries)})
    # and a user on the Linux side, bound by no sharing: once "first.txt" is
    # gone, the emptied "sub" becomes a link to the administrators' folder
    first = sc.unix(FOLDER + r"\sub\first.txt")
    sub, target = first.parent, sc.unix(admins)
    swapped = threading.Event()

    def racing_user():
        deadline = time.monotonic() + 60
        while first.exists():
            if time.monotonic() > deadline:
                return
            time.sleep(0.0002)
        os.rmdir(sub)
        os.symlink(target, sub)
        swapped.set()

    watcher = threading.Thread(target=racing_user, daemon=True)
    watcher.start()
    # when
    result = quiet_removal(sc)
    watcher.join(10)
    # then: the later entries went nowhere through the link
    assert swapped.is_set(), "the folder was not swapped while the removal ran"
    expect_equal(0, result.exit_code, "exit code")
    expect_equal(["later.txt"], sc.listing(admins), "the administrators' folder")
    expect_equal(["sub\\"], sc.listing(FOLDER), "what stays: the link")


def test_second_names_planted_for_the_elevated_runs_change_no_other_file(sc):
    # given: before the set-up, "zipnew.dat" is a second name of an empty
    # file of the administrators', "odanew.dat" a link to a file of the
    # system folder that does not exist yet, and "readme.txt", which the list
    # names, a second name of a read-only file of theirs
    empty, locked = r"C:\Admins\empty.dat", r"C:\Admins\locked.txt"
    planted = r"C:\windows\system32\planted.dll"
    sc.write(empty, b"")
    sc.write(locked, "the administrators' file\r\n")
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"),
                      "Uninstall.lst": "readme.txt\r\nodanew.dat\r\nzipnew.dat\r\n"})
    os.link(sc.unix(empty), sc.unix(FOLDER + r"\zipnew.dat"))
    os.symlink(sc.unix(r"C:\windows\system32") / "planted.dll", sc.unix(FOLDER + r"\odanew.dat"))
    os.link(sc.unix(locked), sc.unix(FOLDER + r"\readme.txt"))
    os.chmod(sc.unix(locked), 0o444)  # read-only, as Wine shows it
    # when: the silent set-up makes its new-file templates, then the quiet
    # removal deletes the listed names
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    found = []
    if sc.read(empty) != b"":
        found.append("the set-up wrote into the administrators' empty file")
    if sc.exists(planted):
        found.append("the set-up made a file in the system folder")
    expect_equal(0, quiet_removal(sc).exit_code, "exit code of the removal")
    if os.stat(sc.unix(locked)).st_mode & 0o222:
        found.append("the removal cleared the read-only attribute of the administrators' file")
    # then
    expect_equal([], found, "changes through names the user planted")
    expect_equal(b"the administrators' file\r\n", sc.read(locked), "the read-only file")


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
