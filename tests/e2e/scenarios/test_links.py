"""The set-up run's shell side under Wine: links and program groups, the
uninstall entry, the set-up started through its "Change" command, and the
completion dialog."""
import ntpath
import os
import re
import shutil
import subprocess
import time
import zlib
from pathlib import Path

from harness import expect_equal, expect_text, link_places, reg_text
from harness.usershell import start_user_shell, unelevated

FOLDER = r"C:\Program Files\Ondavo"
SETUP = "Ondavo Setup"
WINDOWS = r"HKLM\Software\Microsoft\Windows\CurrentVersion"
UNINSTALL = WINDOWS + r"\Uninstall\Ondavo archiver"
GROUP_LINKS = {"Ondavo.lnk": "Ondavo.exe", "Ondavo help.lnk": "Ondavo.hlp",
               "Console ODA manual.lnk": "Oda.txt"}


def lnk(sc, winpath):
    """Target and description of a link, read by an independent reader."""
    out = subprocess.run(["lnkinfo", sc.unix(winpath)], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(re.findall(r"^\s*(Local path|Description)\s*:\s*(.*?)\s*$", out, re.M))
    return fields.get("Local path"), fields.get("Description")


def store_links(sc, desktop, start_menu, programs):
    for name, value in (("Desktop", desktop), ("StartMenu", start_menu), ("Programs", programs)):
        sc.reg_add(r"HKCU\Software\Ondavo\Setup\Links", name, str(value), "REG_DWORD")


def given_installation(sc):
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe")})
    # The prefix's desktop is a folder of its own, not the user's home.
    assert not os.path.islink(sc.unix(sc.shell_folder("Desktop")))


def test_links_and_groups_follow_the_stored_choices(sc):
    given_installation(sc)
    where = link_places(sc)
    store_links(sc, 1, 1, 1)
    start_user_shell(sc)  # the elevated set-up hands the group's folder to it
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code")
    exe = FOLDER + r"\Ondavo.exe"
    for place in ("desktop link", "start menu link"):
        expect_equal((exe, "Ondavo"), lnk(sc, where[place]), place)
    for group in ("user group", "common group"):
        expect_equal(sorted(GROUP_LINKS), sc.listing(where[group]), group)
        for name, target in GROUP_LINKS.items():
            expect_equal((FOLDER + "\\" + target, "Ondavo"), lnk(sc, where[group] + "\\" + name),
                         "%s %s" % (group, name))
    # The user's group opens in the file manager at the end.
    sc.wait_window("Ondavo", cls="ExplorerWClass")

    # A second run with the links unticked removes them, and both groups
    # with whatever the user put there.
    sc.kill()
    sc.write(where["user group"] + r"\my notes.txt", "mine")
    store_links(sc, 0, 0, 0)
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the second run")
    for place, path in where.items():
        assert not sc.exists(path), "%s still there: %s" % (place, path)
    assert sc.windows() == [], "a folder was opened: %s" % sc.windows()


def string_entry(english, translation):
    """A language file line translating a string of the string table."""
    return '%08x="%s"' % (zlib.crc32(("s" + english).encode("cp1252")), translation)


def lnk_files(sc):
    """Every link file in the prefix's drive C:, as Windows paths in lower case."""
    drive = sc.prefix / "drive_c"
    return {sc.win(os.path.join(folder, name)).lower() for folder, _, names in os.walk(drive)
            for name in names if name.lower().endswith(".lnk")}


def test_hostile_link_names_stay_in_the_groups(sc):
    # Translations that climb out of the group: their links get the English names.
    given_installation(sc)
    sc.write(FOLDER + r"\uninstall.lng", "***messages***\r\n" + "".join(
        string_entry(english, translation) + "\r\n" for english, translation in (
            ("Ondavo help", r"..\Evil help"), ("Console ODA manual", r"..\..\..\Evil manual"))))
    before = lnk_files(sc)
    store_links(sc, 0, 0, 1)
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code")
    where = link_places(sc)
    expected = {(where[group] + "\\" + name).lower() for group in ("user group", "common group")
                for name in GROUP_LINKS}
    expect_equal(sorted(expected), sorted(lnk_files(sc) - before), "new links")
    expect_equal([], sorted(before - lnk_files(sc)), "links gone")


def folder_kib(sc, folder):
    """Every file in the folder tree, in KiB rounded up."""
    total = sum(p.stat().st_size for p in Path(sc.unix(folder)).rglob("*") if p.is_file())
    return (total + 1023) // 1024


def test_uninstall_entry_is_listed_by_the_system(sc):
    given_installation(sc)
    sc.write(FOLDER + r"\docs\manual.txt", "m" * 5000)
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code")
    exe = r"C:\\Program Files\\Ondavo\\uninstall.exe"
    kib = folder_kib(sc, FOLDER)
    assert kib > 5, kib
    expect_text(reg_text(
        r"[%s]" % UNINSTALL,
        r'"DisplayIcon"=sz:C:\\Program Files\\Ondavo\\Ondavo.exe,0',
        '"DisplayName"=sz:Ondavo archiver',
        '"DisplayVersion"=sz:5.1 Testausgabe',      # the stand-in's first language block
        '"EstimatedSize"=dword:%08x' % kib,
        r'"InstallLocation"=sz:C:\\Program Files\\Ondavo',
        '"ModifyPath"=sz:"%s" /modify' % exe,
        '"NoRepair"=dword:00000001',
        '"QuietUninstallString"=sz:"%s" /uninstall /s' % exe,
        '"UninstallString"=sz:"%s"' % exe,
        '"URLInfoAbout"=sz:https://www.ondavo.com/',
    ), sc.reg_dump(UNINSTALL), "uninstall entry")
    listed = sc.wine("uninstaller", "--list").stdout.decode("utf-8", "replace")
    assert "|||Ondavo archiver" in listed, listed


def test_modify_path_from_another_folder_sets_up_the_installation_folder(sc):
    given_installation(sc)
    store_links(sc, 0, 0, 0)                 # no group, so no folder opens
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the first set-up")
    sc.reg_delete(WINDOWS + r"\App Paths\Ondavo.exe")
    command = sc.reg_string(UNINSTALL, "ModifyPath")
    expect_equal('"%s\\uninstall.exe" /modify' % FOLDER, command, "ModifyPath")

    run = sc.start_command(command, cwd=r"C:\windows")
    setup = sc.wait_window(SETUP)
    sc.screenshot("modify-setup")
    sc.click(setup, 1)
    sc.wait_gone(setup)
    done = sc.wait_window(SETUP)
    expect_equal(FOLDER, sc.text(done, 5101), "installation folder shown")
    sc.screenshot("modify-done")
    expect_text(reg_text(r"[%s\App Paths\Ondavo.exe]" % WINDOWS,
                         r"@=sz:C:\\Program Files\\Ondavo\\Ondavo.exe",
                         r'"Path"=sz:C:\\Program Files\\Ondavo'),
                sc.reg_dump(WINDOWS + r"\App Paths\Ondavo.exe"), "application path")
    expect_equal(FOLDER, sc.reg_string(UNINSTALL, "InstallLocation"), "InstallLocation")
    sc.click(done, 1)
    expect_equal(0, run.wait().exit_code, "exit code")
    expect_equal([], sc.windows(), "windows left")


def finish_setup_dialog(sc):
    """The set-up with its dialogs, run with the user's own rights (an
    elevated run starts nothing itself), to its completion dialog."""
    run = sc.start_command(unelevated(sc, '"%s\\uninstall.exe" /setup' % FOLDER), cwd=FOLDER)
    setup = sc.wait_window(SETUP)
    sc.click(setup, 1)
    sc.wait_gone(setup)
    return run, sc.wait_window(SETUP)


def starts(sc):
    path = FOLDER + r"\ondavo-starts.txt"
    return sc.read(path).decode().splitlines() if sc.exists(path) else []


def test_completion_dialog_runs_the_program_and_ends_with_esc(sc):
    given_installation(sc)
    run, done = finish_setup_dialog(sc)
    expect_equal(FOLDER, sc.text(done, 5101), "installation folder shown")
    expect_equal("Thank you for using Ondavo !", sc.text(done, 5107), "closing line")
    sc.screenshot("completion-dialog")
    for presses in (1, 2):
        sc.click(done, 5102)
        deadline = time.monotonic() + 20
        while len(starts(sc)) < presses and time.monotonic() < deadline:
            time.sleep(0.2)
        expect_equal(presses, len(starts(sc)), "starts of Ondavo.exe")
        assert sc.window_info(done)["visible"], "the dialog closed"
    sc.key(done, "esc")
    expect_equal(0, run.wait().exit_code, "exit code")
    sc.wait_window("Ondavo", cls="ExplorerWClass")


def test_completion_dialog_close_box_ends_it_like_done(sc):
    given_installation(sc)
    store_links(sc, 0, 0, 0)                 # no group, so no folder opens
    run, done = finish_setup_dialog(sc)
    sc.close(done)
    expect_equal(0, run.wait().exit_code, "exit code")
    expect_equal([], sc.windows(), "windows left")


def test_completion_dialog_in_a_folder_with_blanks_starts_the_right_program(sc):
    # "C:\Program.exe" would be started by an unquoted command line.
    given_installation(sc)
    shutil.copy(sc.bin("Ondavo.exe"), sc.unix(r"C:\Program.exe"))
    store_links(sc, 0, 0, 0)
    run, done = finish_setup_dialog(sc)
    sc.click(done, 5102)
    deadline = time.monotonic() + 20
    while not starts(sc) and time.monotonic() < deadline:
        time.sleep(0.2)
    expect_equal(1, len(starts(sc)), "starts of the installed Ondavo.exe")
    assert not sc.exists(r"C:\ondavo-starts.txt"), "C:\\Program.exe was started"
    sc.click(done, 1)
    expect_equal(0, run.wait().exit_code, "exit code")


def point_user_folder(sc, name, folder):
    """Points one of the user's shell folders elsewhere, as the user's own
    programs can: both keys the shell reads."""
    for key in ("User Shell Folders", "Shell Folders"):
        sc.reg_add(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer" + "\\" + key, name,
                   folder)


def tree(sc, folder):
    """Every item of a folder tree with its contents (None for a folder)."""
    return {item: None if item.endswith("\\") else sc.read(folder + "\\" + item)
            for item in sc.listing(folder) or []}


def test_per_user_link_places_steer_no_elevated_write_or_deletion(sc):
    # given: an administrators' folder tree; the user's Start menu pointed at
    # the all-users StartUp folder, and the user's Programs at a folder in
    # the profile whose "Ondavo" is a symbolic link to that tree (Wine shows
    # it as a folder and a reparse point)
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"),
                      "Uninstall.lst": "Ondavo.exe\r\nodanew.dat\r\nzipnew.dat\r\n"})
    admins = r"C:\Admins\tree"
    sc.write(admins + r"\keep.txt", "the administrators' file\r\n")
    sc.write(admins + r"\sub\deep.txt", "theirs too\r\n")
    theirs = tree(sc, admins)
    startup = sc.shell_folder("Common StartUp", common=True)
    sc.unix(startup).mkdir(parents=True, exist_ok=True)
    profile = ntpath.dirname(sc.shell_folder("Desktop"))
    mine = profile + r"\mine"
    sc.unix(mine).mkdir(parents=True)
    os.symlink(sc.unix(admins), sc.unix(mine) / "Ondavo")
    point_user_folder(sc, "Start Menu", startup)
    point_user_folder(sc, "Programs", mine)
    # and in the all-users group, a link to another of their trees, which
    # the shell's file operation would delete through
    shared = r"C:\Admins\shared"
    sc.write(shared + r"\manual.txt", "the administrators' manual\r\n")
    manuals = tree(sc, shared)
    common_group = sc.shell_folder("Common Programs", common=True) + r"\Ondavo"
    sc.unix(common_group).mkdir(parents=True)
    os.symlink(sc.unix(shared), sc.unix(common_group) / "Docs")
    store_links(sc, 1, 1, 1)
    found = []
    # when: the silent set-up, elevated as every run under Wine
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    # then: no link runs at every logon, and none went into their tree
    if sc.exists(startup + r"\Ondavo.lnk"):
        found.append("the set-up put Ondavo.lnk in the all-users StartUp folder")
    if tree(sc, admins) != theirs:
        found.append("the set-up wrote into the administrators' tree: %s" % sorted(tree(sc, admins)))
    # when: the quiet removal
    expect_equal(0, sc.run("/uninstall /s").exit_code, "exit code of the removal")
    sc.wait_idle()
    # then: their trees are whole, and the link stays as it was
    if tree(sc, admins) != theirs:
        found.append("the removal changed the administrators' tree: %s" % sorted(tree(sc, admins)))
    if tree(sc, shared) != manuals:
        found.append("the removal deleted through the link in the all-users group: %s"
                     % sorted(tree(sc, shared)))
    expect_equal([], found, "what the user's shell folders steered")
    assert os.path.islink(sc.unix(mine) / "Ondavo"), "the link in the user's folder went"
    expect_equal(None, sc.listing(FOLDER), "the installation folder")
