"""An elevated run trusts only what it made and holds, under Wine: it opens
nothing for the user itself, and a look-alike of its folder is never its
installation. Wine gives every process an elevated token, so these are the
runs Wine makes; the user's unelevated shell is a stand-in here."""
import os
import signal
import time

from harness import expect_equal, expect_text
from harness.usershell import record_explorer, start_user_shell, unelevated

FOLDER = r"C:\Program Files\Ondavo"
SETUP = "Ondavo Setup"
USER_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
WINDOWS = r"HKLM\Software\Microsoft\Windows\CurrentVersion"


def point_programs_at(sc, folder):
    for key in (USER_FOLDERS, SHELL_FOLDERS):
        sc.reg_add(key, "Programs", folder)


def wait_for(condition, what, timeout=20):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.2)


def end_user_shell(sc):
    for pid in sc.pids_of("usershell.exe"):
        os.kill(pid, signal.SIGKILL)
    wait_for(lambda: not sc.pids_of("usershell.exe"), "the stand-in shell to end")


def test_elevated_set_up_opens_things_only_through_the_users_unelevated_shell(sc):
    # given: the product's files, a recorder in place of explorer.exe, and the
    # user's Programs folder pointed at a folder of theirs that holds an
    # Ondavo.exe and where the group "Ondavo" cannot be made (a link to
    # nowhere holds the name)
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"), "license.txt": "licence",
                      "order.txt": "prices"})
    explorer_starts = record_explorer(sc)
    programs = sc.shell_folder("Programs")
    mine = r"C:\users\Public\mine"
    sc.write(mine + r"\Ondavo.exe", sc.bin("Ondavo.exe"))
    os.symlink("/nonexistent/ondavo-group", sc.unix(mine) / "Ondavo")
    point_programs_at(sc, mine)

    # when: the silent set-up runs with no shell on the desktop, and again
    # with a shell that is itself elevated
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code without a shell")
    start_user_shell(sc, elevated=True)
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code with an elevated shell")
    # then: the planted program never ran, and nothing was opened at all
    time.sleep(2)
    expect_equal(False, sc.exists(mine + r"\ondavo-starts.txt"), "the planted Ondavo.exe ran")
    expect_equal([], explorer_starts(), "explorer.exe started")

    # when: the user's own unelevated shell runs, and the set-up with its
    # dialogs: every button of the completion dialog, then Done
    end_user_shell(sc)
    point_programs_at(sc, programs)
    start_user_shell(sc)
    run = sc.start("/setup")
    setup = sc.wait_window(SETUP, cls="#32770")
    sc.click(setup, 1)
    sc.wait_gone(setup)
    done = sc.wait_window(SETUP, cls="#32770")
    for button in (5102, 5103, 5104, 5105, 5106):
        sc.click(done, button)
        wait_for(lambda: len(explorer_starts()) == button - 5101, "button %d's start" % button)
    sc.click(done, 1)
    expect_equal(0, run.wait().exit_code, "exit code")
    wait_for(lambda: len(explorer_starts()) == 6, "the group folder's start")
    # then: each went to explorer.exe, started by its full path, and the
    # archiver was never started by the set-up itself
    expect_equal(['"C:\\windows\\explorer.exe" "%s"' % target for target in (
        FOLDER + r"\Ondavo.exe", FOLDER + r"\ondavo.hlp", FOLDER + r"\license.txt",
        FOLDER + r"\order.txt", "https://www.ondavo.com/", programs + r"\Ondavo")],
        explorer_starts(), "explorer.exe's command lines")
    expect_equal(False, sc.exists(FOLDER + r"\ondavo-starts.txt"), "Ondavo.exe started elevated")

    # when: the set-up runs with the user's own, unelevated rights
    run = sc.start_command(unelevated(sc, '"%s\\uninstall.exe" /setup' % FOLDER), cwd=FOLDER)
    setup = sc.wait_window(SETUP, cls="#32770")
    sc.click(setup, 1)
    sc.wait_gone(setup)
    done = sc.wait_window(SETUP, cls="#32770")
    sc.click(done, 5102)
    wait_for(lambda: sc.exists(FOLDER + r"\ondavo-starts.txt"), "Ondavo.exe's start")
    sc.click(done, 1)
    expect_equal(0, run.wait().exit_code, "exit code of the unelevated set-up")
    # then: it starts the archiver itself, as a set-up always did
    expect_equal(['"%s\\Ondavo.exe"' % FOLDER],
                 sc.read(FOLDER + r"\ondavo-starts.txt").decode().splitlines(),
                 "Ondavo.exe's command line")
    expect_equal(6, len(explorer_starts()), "explorer.exe's starts after the unelevated set-up")


def test_a_look_alike_of_the_installation_folder_is_never_registered_nor_removed(sc):
    # given: the product in a folder whose name begins with a fullwidth O,
    # which the ANSI code page gives back as a plain one, and beside it a
    # folder of that plain name that a user made, with an uninstall.exe (a
    # recorder) and a list of their own
    real = "C:\\\uff2fndavo"
    look_alike = r"C:\Ondavo"
    sc.install(folder=real, files={"Ondavo.exe": sc.bin("Ondavo.exe"), "readme.txt": "r",
                                   "Uninstall.lst": "readme.txt\r\n"})
    sc.write(look_alike + r"\uninstall.exe", sc.bin("Ondavo.exe"))
    sc.write(look_alike + r"\Uninstall.lst", "victim.txt\r\n")
    sc.write(look_alike + r"\victim.txt", "the user's")
    for link in ("Desktop", "StartMenu", "Programs"):  # no folder window to wait for
        sc.reg_add(r"HKCU\Software\Ondavo\Setup\Links", link, "0", "REG_DWORD")
    keys = (r"HKCU\Software\Ondavo", r"HKCR\Ondavo", r"HKCR\.zip", WINDOWS + r"\Uninstall",
            WINDOWS + r"\App Paths")
    before = sc.reg_dump(*keys)
    # when: the silent set-up, the Change command and the quiet removal run
    tails = ("/setup /s", "/modify /s", "/uninstall /s")
    codes = [sc.run(tail, cwd=real).exit_code for tail in tails]
    sc.wait_idle()
    # then: nothing was registered or removed, the user's program never ran,
    # and each run ended with 1
    expect_text(before, sc.reg_dump(*keys), "the registry")
    expect_equal(["Ondavo.exe", "readme.txt", "uninstall.exe", "Uninstall.lst"], sc.listing(real),
                 "the installation folder")
    expect_equal(["uninstall.exe", "Uninstall.lst", "victim.txt"], sc.listing(look_alike),
                 "the look-alike folder")
    expect_equal([1, 1, 1], codes, "exit codes of %s" % ", ".join(tails))
