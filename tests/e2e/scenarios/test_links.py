"""The set-up run's shell side under Wine: links and program groups, the
uninstall entry, the set-up started through its "Change" command, and the
completion dialog."""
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
