"""What a user could plant for a run with an administrator's rights:
libraries beside the program, whose code never runs while the language
library's dialogs, strings and icon are still used; a backup of their own
that names a class which runs the files it opens, or a template on another
computer, which the machine's own copy of the backup outweighs, and which a
backup under the user's key alone gives back as an empty class; a help file of
the product's name in the current folder, which is not the one opened."""
import subprocess
import time

from harness import expect_equal, expect_text, rc, reg_text
from harness.usershell import unelevated
from test_spine import expect_dialog_matches

FOLDER = r"C:\Program Files\Ondavo"
EXE = FOLDER + r"\uninstall.exe"
BACKUPS = r"HKCU\Software\Ondavo\Setup"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondavo archiver"

# Libraries whose entry point appends to TRACE when it runs.
PLANTED = ("odalng.dll", "riched32.dll")
TRACE = r"C:\entry-ran.txt"
MAGENTA = "#FF00FF"  # the planted language library's icon


def given_planted_libraries(sc, version=None):
    """The installation with trace libraries beside the program, and Wine
    told to take a rich-edit library from the program's folder before its
    own, as Windows searches. (Wine's own libraries would take a planted
    version or theme library the same way before the program starts, which
    Windows does not, so those are not planted here.)"""
    if version:
        sc.set_windows_version(version)
    files = {name: sc.bin("planted/" + name) for name in PLANTED}
    listed = "".join(name + "\r\n" for name in PLANTED + ("Ondavo.exe", "odanew.dat", "zipnew.dat"))
    files.update({"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": listed})
    sc.install(files=files)
    sc.env["WINEDLLOVERRIDES"] += ";riched32=n,b"


def caption_colours(sc, window):
    """The colours of the left end of the window's caption, where its icon is."""
    left, top = sc.window_info(window)["rect"][:2]
    shot = sc.screenshot("caption")
    out = subprocess.run(["convert", str(shot), "-crop", "28x28+%d+%d" % (left, top), "+repage",
                          "-unique-colors", "txt:-"], check=True, capture_output=True, text=True)
    return {word for line in out.stdout.splitlines()[1:] for word in line.split()
            if word.startswith("#")}


def expect_library_icon(sc, window):
    # Another scenario's window may cover the caption for a moment.
    for _ in range(5):
        if MAGENTA in caption_colours(sc, window):
            return
        time.sleep(1)
    raise AssertionError("the caption shows no icon from the language library")


def every_mode_without_the_libraries_code(sc, script_finishes=True):
    # /setup /s: the version is read and the name comes from the library.
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of /setup /s")
    sc.kill()  # the program group's folder window
    entry = sc.reg_dump(UNINSTALL_KEY)
    assert '"DisplayName"=sz:Ondavo Archivprogramm' in entry, entry
    assert '"DisplayVersion"=sz:5.1 ' in entry, entry

    # /setup: the library's dialog and icon, with the system's rich-edit control.
    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo einrichten", cls="#32770")
    rich = [c for c in sc.controls(dialog) if c["class"].lower().startswith("richedit")]
    expect_equal(1, len(rich), "rich-edit controls")
    expect_library_icon(sc, dialog)
    sc.close(dialog)
    expect_equal(0, run.wait(20).exit_code, "exit code of /setup")

    expect_equal(0, sc.run("/wait").exit_code, "exit code of /wait")

    run = sc.start("/warning")
    box = sc.wait_window("Ondavo entfernen")
    sc.click(box, 1)
    expect_equal(0, run.wait(20).exit_code, "exit code of /warning")

    # The removal, with the library's question; its script runs /wait.
    run = sc.start("", cwd="C:\\")
    box = sc.wait_window("Ondavo entfernen")
    expect_text("Ondavo wirklich entfernen", sc.message_box_text(box), "question")
    sc.click(box, 6)
    expect_equal(0, run.wait(60).exit_code, "exit code of the removal")
    if script_finishes:
        sc.wait_idle()
        expect_equal(None, sc.listing(FOLDER), "the installation folder")
    else:
        time.sleep(3)

    trace = sc.read(TRACE) if sc.exists(TRACE) else b""
    expect_text("", trace.decode("cp1252"), "entry points that ran")


def test_planted_libraries_never_run(sc):
    given_planted_libraries(sc)
    every_mode_without_the_libraries_code(sc)


def test_planted_libraries_never_run_posing_as_win98(sc):
    # Wine's start waits for ever at the 9x script's first line (see the
    # removal scenarios), so the script is not waited for here.
    given_planted_libraries(sc, "win98")
    every_mode_without_the_libraries_code(sc, script_finishes=False)


def given_zip_of_another_program_taken_over(sc):
    """A set-up that took ".zip" over from another program and ".oda" from
    nobody."""
    listed = "Ondavo.exe\r\nodanew.dat\r\nzipnew.dat\r\n"
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": listed})
    sc.reg_import(r"""
[HKEY_CLASSES_ROOT\.zip]
@="OtherZip.Archive"
[HKEY_CLASSES_ROOT\OtherZip.Archive]
@="Other program's archive"
""")
    before = sc.reg_dump(r"HKCR\.zip")
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    return before


def quiet_removal(sc):
    expect_equal(0, sc.run("/uninstall /s", cwd="C:\\").exit_code, "exit code of the removal")
    sc.wait_idle()


def test_backups_the_user_deleted_or_rewrote_give_back_what_the_machine_saved(sc):
    # given: the user deleted the backup of ".zip" and rewrote that of ".oda"
    # to name a class that runs what it opens
    before = given_zip_of_another_program_taken_over(sc)
    sc.reg_delete(BACKUPS + r"\.zip")
    sc.reg_import(r"""
[HKEY_CURRENT_USER\Software\Ondavo\Setup\.oda]
"Exist"=dword:00000001
"Type"="HTAFile"
""")
    # when
    quiet_removal(sc)
    # then: both come back as the machine saved them: ".zip" another
    # program's, ".oda" absent, with no volume name
    expect_text(before, sc.reg_dump(r"HKCR\.zip"), ".zip")
    expect_text("", sc.reg_dump(r"HKCR\.oda"), ".oda")
    for volume in (".o00", ".o29", ".o99"):
        expect_text("", sc.reg_dump("HKCR\\" + volume), volume)
    expect_text("", sc.reg_dump(r"HKLM\Software\Ondavo"), "the machine's backups")
    expect_equal(None, sc.listing(FOLDER), "the installation folder")


def test_a_backup_of_the_users_alone_gives_back_no_class_that_runs_files(sc):
    # given: backups as an earlier version left them, under the user's key
    # alone, rewritten by the user: the control-panel class, which runs a
    # file as a library, and a template in the system's spelling of a share
    given_zip_of_another_program_taken_over(sc)
    sc.reg_delete(r"HKLM\Software\Ondavo")
    sc.reg_import(r"""
[HKEY_CURRENT_USER\Software\Ondavo\Setup\.zip]
"Exist"=dword:00000001
"Type"="cplfile"
"ShellNew"="\\??\\UNC\\attacker\\share\\empty.zip"
""")
    assert "cplfile" in sc.reg_dump(r"HKCR\cplfile")  # the class exists here
    # when
    quiet_removal(sc)
    # then: the backup is not used: ".zip" is left without a class, and
    # neither the template nor anything else of it is given back; the keys
    # the set-up made in it stay empty, as their records went with the
    # machine's key
    expect_text(reg_text(r"[HKCR\.zip]", "@=sz:", r"[HKCR\.zip\OpenWithProgids]",
                         r"[HKCR\.zip\ShellNew]"),
                sc.reg_dump(r"HKCR\.zip"), ".zip")
    expect_equal(None, sc.listing(FOLDER), "the installation folder")


def test_a_home_page_translated_into_no_web_address_stays_out_of_the_entry(sc):
    # given: a language file that turns the home page into a program's path
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"),
                      "uninstall.lng": '***messages***\r\nfe90b526="file:///C:/windows/system32/winver.exe"\r\n'})
    # when: the silent set-up writes the entry in the list of installed software
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    # then: the entry has every other value, and no home page
    entry = sc.reg_dump(UNINSTALL_KEY)
    assert '"DisplayName"=sz:Ondavo archiver' in entry, entry
    expect_equal([], [line for line in entry.splitlines() if "URLInfoAbout" in line], "URLInfoAbout")


def test_help_is_the_file_beside_the_program(sc):
    # given: a set-up started in another folder, which holds a help file of
    # that name, with the user's own rights (elevated, the help engine is
    # not started at all: the user's shell gets the file)
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe")})
    sc.write(r"C:\elsewhere\ondavo.hlp", b"not the product's help")
    run = sc.start_command(unelevated(sc, '"%s" /setup' % EXE), cwd=r"C:\elsewhere")
    setup = sc.wait_window("Ondavo Setup", cls="#32770")
    # when: F1 in the setup dialog, then "Read help" in the completion dialog
    # then: the viewer looks for the file beside the program each time (Wine's
    # viewer asks, as no real help file is installed here)
    question = "Cannot find '%s\\ondavo.hlp'. Do you want to find this file yourself?" % FOLDER
    sc.key(setup, "f1")
    box = sc.wait_window("ERROR")
    expect_text(question, sc.message_box_text(box), "the help viewer's question after F1")
    sc.click(box, 7)
    sc.wait_gone(box)
    sc.click(setup, 1)
    sc.wait_gone(setup)
    done = sc.wait_window("Ondavo Setup", cls="#32770")
    sc.click(done, 5103)
    box = sc.wait_window("ERROR")
    expect_text(question, sc.message_box_text(box), "the help viewer's question after Read help")
    sc.click(box, 7)
    sc.click(done, 1)
    expect_equal(0, run.wait(20).exit_code, "exit code")


def test_library_dialog_running_past_its_end_gives_way_to_the_programs_own(sc):
    # given: a language library whose setup dialog's caption runs without an
    # end to the last byte of its resource, where the file ends; its other
    # dialogs and its strings are sound
    sc.install(files={"odalng.dll": sc.bin("unterminated/odalng.dll"),
                      "Ondavo.exe": sc.bin("Ondavo.exe")})
    own = rc.dialog("SETUPDLG")

    # when: the quiet set-up, posing as Windows 98 and as Wine's default
    # then: each runs to its end with the program's own setup dialog and
    # writes the entry, which the library's strings still name
    for version in ("win98", None):
        if version:
            sc.set_windows_version(version)
        else:
            sc.reg_delete(r"HKCU\Software\Wine", "Version")
        sc.reg_delete(UNINSTALL_KEY)
        expect_equal(0, sc.run("/setup /s", timeout=30).exit_code,
                     "exit code of /setup /s as %s" % (version or "Wine's default"))
        sc.kill()  # the program group's folder window
        entry = sc.reg_dump(UNINSTALL_KEY)
        assert '"DisplayName"=sz:Ondavo Archivprogramm' in entry, entry

    # when: the set-up with its dialogs
    # then: the program's own setup dialog, then the library's completion dialog
    run = sc.start("/setup")
    dialog = sc.wait_window(own.caption, cls="#32770")
    expect_dialog_matches(sc, dialog, own)
    sc.screenshot("setupdlg-own")
    sc.click(dialog, 1)
    sc.wait_gone(dialog)
    done = sc.wait_window("Ondavo einrichten", cls="#32770")
    sc.click(done, 1)
    expect_equal(0, run.wait(20).exit_code, "exit code of /setup")
