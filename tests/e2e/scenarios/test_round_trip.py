"""A silent set-up followed by the quiet removal leaves the registry's
HKLM\\Software and HKCU\\Software and drive C: as they were, apart from the
shell's own bookkeeping; ".rev" of another program comes back whole."""
import difflib
import hashlib
import os

from harness import expect_equal, expect_text

FOLDER = r"C:\Program Files\Ondavo"
INSTALLED = ("Ondavo.exe", "odaext.dll", "Ondavo.hlp", "license.txt", "order.txt")

# ".zip" belongs to another program, ".cab" has only a new-file entry.
PRIOR_STATE = r"""
[HKEY_CLASSES_ROOT\.zip]
@="OtherZip.Archive"
[HKEY_CLASSES_ROOT\OtherZip.Archive]
@="Other program's archive"
[HKEY_CLASSES_ROOT\OtherZip.Archive\shell\open\command]
@="\"C:\\Program Files\\OtherZip\\otherzip.exe\" \"%1\""
[HKEY_CLASSES_ROOT\.cab\ShellNew]
"NullFile"=""
"""


def disk(sc):
    """Every file and folder of drive C:, a file with a digest of its bytes."""
    root = sc.unix("C:\\")
    found = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames:
            found[os.path.relpath(os.path.join(dirpath, name), root) + "\\"] = ""
        for name in filenames:
            path = os.path.join(dirpath, name)
            if os.path.islink(path):
                found[os.path.relpath(path, root)] = "-> " + os.readlink(path)
                continue
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = hashlib.sha1(f.read()).hexdigest()
    return found


# What the shell writes for itself while the program group's folder window is
# open: its own settings of the signed-in user.
SHELL_BOOKKEEPING = (r"[HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer" + "\\",)


def machine(sc):
    """The two registry trees, each line with the key it belongs to, less the
    shell's bookkeeping."""
    lines, key = [], ""
    for line in sc.reg_dump(r"HKLM\Software", r"HKCU\Software").splitlines():
        if line.startswith("["):
            key = line
        if not key.startswith(SHELL_BOOKKEEPING):
            lines.append(line)
    return lines


def test_silent_setup_and_quiet_removal_leave_the_machine_as_it_was(sc):
    # given: a fresh prefix with the prior state, before the installer copies
    # the files
    sc.reg_import(PRIOR_STATE)
    files_before = disk(sc)
    registry_before = machine(sc)
    listed = "".join(name + "\r\n" for name in INSTALLED + ("odanew.dat", "zipnew.dat"))
    sc.install(files=dict({name: "stand-in " + name for name in INSTALLED},
                          **{"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": listed}))
    # when: the silent set-up, then the quiet removal and its script
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    expect_equal(0, sc.run("/uninstall /s", cwd="C:\\").exit_code, "exit code of the removal")
    sc.wait_idle()
    # then: no key, value, file or folder differs
    registry_diff = [line for line in difflib.unified_diff(registry_before, machine(sc), lineterm="", n=1)]
    files_after = disk(sc)
    files_diff = sorted("%s %s" % ("-" if path in files_before else "+", path)
                        for path in set(files_before) ^ set(files_after))
    files_diff += sorted("~ " + path for path in set(files_before) & set(files_after)
                         if files_before[path] != files_after[path])
    expect_text("", "\n".join(registry_diff + files_diff), "the registry and drive C:")


def test_rev_of_another_program_comes_back_whole(sc):
    # given: ".rev" belongs to another program, with a content type, a
    # new-file entry and the programs that may open it
    sc.reg_import(r"""
[HKEY_CLASSES_ROOT\.rev]
@="OtherRev.Volume"
"Content Type"="application/x-other-rev"
[HKEY_CLASSES_ROOT\.rev\OpenWithProgids]
"OtherRev.Volume"=""
[HKEY_CLASSES_ROOT\.rev\ShellNew]
"NullFile"=""
[HKEY_CLASSES_ROOT\OtherRev.Volume]
@="Other program's recovery volume"
""")
    before = sc.reg_dump(r"HKCR\.rev")
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": "Ondavo.exe\r\n"})
    # when: the set-up takes it over, and the removal gives it back
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    assert "@=sz:Ondavo.REV" in sc.reg_dump(r"HKCR\.rev")
    expect_equal(0, sc.run("/uninstall /s", cwd="C:\\").exit_code, "exit code of the removal")
    sc.wait_idle()
    # then
    expect_text(before, sc.reg_dump(r"HKCR\.rev"), ".rev")
