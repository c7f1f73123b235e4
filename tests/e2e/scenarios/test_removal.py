"""The removal run under Wine: the question, the integration undone, the
listed items deleted, and the self-removal script taking the executable and
the installation folder with it once the process has ended; "/uninstall"
with its exit codes and its quiet run, as package managers start them."""
import re
import shutil
import subprocess
import time

from harness import HarnessError, Scenario, expect_equal, expect_text, link_places, reg_text

FOLDER = r"C:\Program Files\Ondavo"
EXE = FOLDER + r"\uninstall.exe"
CAPTION = "Uninstall Ondavo"
QUESTION = "Continue with uninstall Ondavo"
YES, NO, OK = 6, 7, 1
CLSID = "{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}"
WINDOWS = r"HKLM\Software\Microsoft\Windows\CurrentVersion"
UNINSTALL_KEY = WINDOWS + r"\Uninstall\Ondavo archiver"
OUTSIDE = r"C:\Program Files\Shared\keep.txt"

# Another program owned ".zip", with a content type, before the set-up.
PRIOR_STATE = r'''
[HKEY_CLASSES_ROOT\.zip]
@="OtherZip.Archive"
"Content Type"="application/x-zip-compressed"
[HKEY_CLASSES_ROOT\OtherZip.Archive]
@="Other program's archive"
'''

# What the installer copied, and its list: folders before their contents,
# CR LF line ends, and one entry that names a file outside the folder.
FILES = {
    "odaext.dll": b"MZ stand-in library",
    "ondavo.hlp": b"help",
    "license.txt": "licence\r\n",
    "docs\\": None,
    "docs\\manual.txt": "manual\r\n",
    "docs\\examples\\": None,
    "docs\\examples\\sample.oda": b"Oda!",
    "lang\\": None,
    "lang\\readme.txt": "languages\r\n",
}
LIST = "".join(entry + "\r\n" for entry in (
    "docs", "docs\\examples", "lang", "Ondavo.exe", "odaext.dll", "ondavo.hlp", "license.txt",
    "docs\\manual.txt", "docs\\examples\\sample.oda", "lang\\readme.txt", "odanew.dat",
    "zipnew.dat", "..\\Shared\\keep.txt"))

# Everything the set-up may have written, for before-and-after comparisons.
WATCHED_KEYS = (r"HKCU\Software\Ondavo", r"HKCR\.zip", r"HKCR\.oda", r"HKCR\.rev", r"HKCR\.o00",
                r"HKCR\Ondavo", r"HKCR\Ondavo.ZIP", r"HKCR\Ondavo.REV", r"HKCR\CLSID\%s" % CLSID,
                r"HKCR\*\shellex", r"HKCR\Folder\shellex", r"HKCR\Directory\shellex",
                WINDOWS + r"\App Paths", WINDOWS + r"\Uninstall",
                WINDOWS + r"\Shell Extensions\Approved")


def temp_folder(sc):
    """The temporary folder GetTempPathA gives (without its backslash)."""
    folder = sc.reg_string(r"HKCU\Environment", "TEMP")
    assert folder, sc.reg_dump(r"HKCU\Environment")
    return folder


def given_installed_product(sc, version=None):
    """The installation after a silent set-up with every link, from a prefix
    where ".zip" pointed at another program."""
    if version:
        sc.set_windows_version(version)
    sc.install(files=dict(FILES, **{"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": LIST}))
    sc.write(OUTSIDE, "not the product's\r\n")
    sc.reg_import(PRIOR_STATE)
    for name in ("Desktop", "StartMenu", "Programs"):
        sc.reg_add(r"HKCU\Software\Ondavo\Setup\Links", name, "1", "REG_DWORD")
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    for place, path in link_places(sc).items():
        # The 9x family has no all-users group.
        if place != "common group" or version != "win98":
            assert sc.exists(path), "the set-up made no %s" % place
    assert "Ondavo.ZIP" in sc.reg_dump(r"HKCR\.zip")


def snapshot(sc):
    """The registry the set-up touched, the folders and the links."""
    places = link_places(sc)
    return {"registry": sc.reg_dump(*WATCHED_KEYS),
            "program files": sc.listing(r"C:\Program Files"),
            "links": {place: sc.exists(path) for place, path in places.items()},
            "groups": [sc.listing(places["user group"]), sc.listing(places["common group"])]}


def expect_unchanged(before, after):
    expect_text(before["registry"], after["registry"], "registry")
    for part in ("program files", "links", "groups"):
        expect_equal(before[part], after[part], part)


def uninstall_command(sc):
    command = sc.reg_string(UNINSTALL_KEY, "UninstallString")
    expect_equal('"%s"' % EXE, command, "the uninstall entry's command")
    return command


def answer_question(sc, answer):
    box = sc.wait_window(CAPTION)
    expect_text(QUESTION, sc.message_box_text(box), "question")
    buttons = [(c["id"], c["text"]) for c in sc.controls(box) if c["class"] == "Button"]
    expect_equal([(YES, "&Yes"), (NO, "&No")], buttons, "buttons of the question")
    sc.click(box, answer)


def start_removal(sc):
    """Starts the uninstall entry's command, as the list of installed software does."""
    return sc.start_command(uninstall_command(sc), cwd=r"C:\windows")


def quiet_command(sc):
    command = sc.reg_string(UNINSTALL_KEY, "QuietUninstallString")
    expect_equal('"%s" /uninstall /s' % EXE, command, "the uninstall entry's quiet command")
    return command


def wait_for_script_end(sc, script, timeout=30):
    """The script deletes itself as its last line."""
    deadline = time.monotonic() + timeout
    while sc.exists(script):
        if time.monotonic() > deadline:
            raise HarnessError("the script did not end within %s s" % timeout)
        time.sleep(0.2)


def expect_integration_removed(sc):
    for key in (r"HKCU\Software\Ondavo", r"HKCR\Ondavo", r"HKCR\Ondavo.ZIP", r"HKCR\Ondavo.REV",
                r"HKCR\.rev", r"HKCR\.oda", r"HKCR\.o00", r"HKCR\CLSID\%s" % CLSID,
                WINDOWS + r"\App Paths\Ondavo.exe", UNINSTALL_KEY):
        expect_text("", sc.reg_dump(key), key)
    zip_key = sc.reg_dump(r"HKCR\.zip").splitlines()
    expect_equal([r"[HKCR\.zip]", "@=sz:OtherZip.Archive",
                  '"Content Type"=sz:application/x-zip-compressed'], zip_key[:3], ".zip restored")
    # Only the new-file key stays: emptied, or with the template bytes that a
    # take-over on the 9x family writes and a restore leaves.
    assert all(line == r"[HKCR\.zip\ShellNew]" or line.startswith('"Data"=hex:')
               for line in zip_key[3:]), zip_key
    for place, path in link_places(sc).items():
        assert not sc.exists(path), "%s still there: %s" % (place, path)
    expect_equal(b"not the product's\r\n", sc.read(OUTSIDE), "the file outside the folder")


# ---- the question ------------------------------------------------------------------------

def test_no_through_wines_uninstaller_changes_nothing(sc):
    given_installed_product(sc)
    before = snapshot(sc)
    uninstaller = sc.start_command('uninstaller --remove "Ondavo archiver"')
    answer_question(sc, NO)
    uninstaller.wait(30)
    sc.wait_idle()
    expect_unchanged(before, snapshot(sc))


def test_yes_removes_everything_and_the_script_removes_the_rest(sc):
    given_installed_product(sc)
    temp = temp_folder(sc)
    removal = start_removal(sc)
    answer_question(sc, YES)
    expect_equal(0, removal.wait(60).exit_code, "exit code")
    sc.wait_idle()

    expect_equal(None, sc.listing(FOLDER), "the installation folder")
    assert not sc.exists(temp + r"\Uninstall_Oda.Bat"), "the script is left"
    expect_integration_removed(sc)
    assert sc.windows() == [], sc.windows()


# ---- the early stop ------------------------------------------------------------------------

def test_missing_list_is_reported_and_changes_nothing(sc):
    given_installed_product(sc)
    sc.unix(FOLDER + r"\Uninstall.lst").unlink()
    before = snapshot(sc)
    removal = start_removal(sc)
    answer_question(sc, YES)
    box = sc.wait_window(CAPTION)
    expect_text("Cannot open list file Uninstall.lst", sc.message_box_text(box), "error")
    sc.screenshot("missing-list")
    sc.click(box, OK)
    expect_equal(0, removal.wait(30).exit_code, "exit code")
    sc.wait_idle()
    expect_unchanged(before, snapshot(sc))


# ---- "/uninstall" as a package manager runs it -----------------------------------------------

def test_quiet_uninstall_string_removes_everything_without_a_window(sc):
    given_installed_product(sc)
    temp = temp_folder(sc)
    removal = sc.start_command(quiet_command(sc), cwd=r"C:\windows")
    seen = []
    started = time.monotonic()
    while removal.running() and time.monotonic() < started + 60:
        seen += sc.windows()
    result = removal.wait(10)
    expect_equal(0, result.exit_code, "exit code")
    # The script deletes the executable and the folder once the run has ended.
    ended = time.monotonic()
    while sc.listing(FOLDER) is not None and time.monotonic() < ended + 20:
        seen += sc.windows()
    print("run %.1f s, folder gone %.1f s after it ended" % (result.elapsed, time.monotonic() - ended))
    expect_equal(None, sc.listing(FOLDER), "the installation folder, 20 s after the run")
    sc.wait_idle()

    assert not sc.exists(temp + r"\Uninstall_Oda.Bat"), "the script is left"
    expect_integration_removed(sc)
    expect_equal([], seen + sc.windows(), "windows seen")


def test_quiet_uninstall_without_list_exits_1_and_changes_nothing(sc):
    given_installed_product(sc)
    sc.unix(FOLDER + r"\Uninstall.lst").unlink()
    before = snapshot(sc)
    result = sc.run_command(quiet_command(sc), cwd=r"C:\windows", timeout=30)
    expect_equal(1, result.exit_code, "exit code")
    expect_equal([], sc.windows(), "windows")
    sc.wait_idle()
    expect_unchanged(before, snapshot(sc))


def test_blanks_tabs_and_norestart_after_the_switches_change_no_run(sc):
    # given: an installation for each command line, whose tail ends in a
    # blank, a /norestart or a tab
    for n, tail in enumerate(("/uninstall /s ", "/uninstall /s /norestart", "/uninstall /s\t")):
        folder = r"C:\Ondavo %d" % n
        sc.install(folder=folder, files={"readme.txt": "r", "Uninstall.lst": "readme.txt\r\n"})
        # when
        result = sc.run(tail)
        sc.wait_idle()
        # then: the quiet removal ran to its end
        expect_equal(0, result.exit_code, "exit code of %r" % tail)
        expect_equal(None, sc.listing(folder), "the installation folder after %r" % tail)
    # and the silent set-up too
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe")})
    for name in ("Desktop", "StartMenu", "Programs"):
        sc.reg_add(r"HKCU\Software\Ondavo\Setup\Links", name, "0", "REG_DWORD")
    expect_equal(0, sc.run("/setup /s \t").exit_code, "exit code of the silent set-up")
    expect_equal('"%s"' % EXE, sc.reg_string(UNINSTALL_KEY, "UninstallString"), "UninstallString")


def test_uninstall_answered_no_exits_1(sc):
    given_installed_product(sc)
    before = snapshot(sc)
    removal = sc.start_command('"%s" /uninstall' % EXE, cwd=r"C:\windows")
    answer_question(sc, NO)
    expect_equal(1, removal.wait(30).exit_code, "exit code")
    sc.wait_idle()
    expect_unchanged(before, snapshot(sc))


def test_uninstall_without_a_script_exits_2_and_runs_again_from_its_list(sc):
    given_installed_product(sc)
    temp = temp_folder(sc)
    sc.write(temp + r"\Uninstall_Oda.Bat\in the way.txt", "a folder where the script would go")
    result = sc.run_command(quiet_command(sc), cwd=r"C:\windows", timeout=60)
    expect_equal(2, result.exit_code, "exit code")
    sc.wait_idle()
    # The list goes only once the script is written: the run can be repeated.
    expect_equal(["uninstall.exe", "Uninstall.lst"], sc.listing(FOLDER), "what stays")
    expect_integration_removed(sc)
    expect_equal([], sc.windows(), "windows")
    shutil.rmtree(sc.unix(temp + r"\Uninstall_Oda.Bat"))
    result = sc.run_command('"%s" /uninstall /s' % EXE, cwd=r"C:\windows", timeout=60)
    expect_equal(0, result.exit_code, "exit code of the second run")
    sc.wait_idle()
    expect_equal(None, sc.listing(FOLDER), "the folder after the second run")
    expect_integration_removed(sc)


def test_quiet_removal_killed_part_way_and_run_again_leaves_nothing(sc):
    # Killed once its links are gone (the associations are back, the keys
    # and the listed files not yet gone), once a listed file is gone (the
    # passes have begun), or once its script is there (the hand-over).
    moments = {
        "links gone": (lambda k: link_places(k)["desktop link"], False),
        "a listed file gone": (lambda k: FOLDER + r"\license.txt", False),
        "script written": (lambda k: temp_folder(k) + r"\Uninstall_Oda.Bat", True),
    }
    for moment, (path, present) in moments.items():
        # On a busy machine the run may reach its end before the kill: try
        # again, in a fresh prefix.
        for attempt in range(3):
            name = "%s-%s-%d" % (sc.name, moment.replace(" ", "-"), attempt)
            with Scenario(name) as killed:
                given_installed_product(killed)
                marker = killed.unix(path(killed))  # looked up through Wine before the run
                script = temp_folder(killed) + r"\Uninstall_Oda.Bat"
                run = killed.start_command('"%s" /uninstall /s' % EXE, cwd=r"C:\windows")
                if not killed.kill_when(lambda: marker.exists() == present, run):
                    continue
                again = killed.run_command('"%s" /uninstall /s' % EXE, cwd=r"C:\windows",
                                           timeout=60)
                killed.wait_idle()
                left = killed.listing(FOLDER)
                print("killed at %s: run again, exit code %d, left %r"
                      % (moment, again.exit_code, left))
                if left == ["uninstall.exe"] and moment == "script written":
                    # Killed with its list gone: nothing left for a second run.
                    expect_equal(1, again.exit_code, "exit code of the second run")
                else:
                    expect_equal(0, again.exit_code, "exit code of the second run")
                    expect_equal(None, left, "the folder after the second run")
                    assert not killed.exists(script), "the script is left"
                expect_integration_removed(killed)
                expect_equal([], killed.windows(), "windows")
                break
        else:
            raise AssertionError("three removals ended before the kill at the %s" % moment)


def test_quiet_uninstall_with_a_held_exe_shows_no_box(sc):
    given_installed_product(sc)
    temp = temp_folder(sc)
    hold(sc, 30, EXE)
    result = sc.run_command(quiet_command(sc), cwd=r"C:\windows", timeout=60)
    expect_equal(0, result.exit_code, "exit code")
    # The script gives up on the held executable and ends at once: no
    # warning waits for an answer.
    wait_for_script_end(sc, temp + r"\Uninstall_Oda.Bat")
    expect_equal([], sc.windows(), "windows while the executable is still held")
    expect_equal(["uninstall.exe"], sc.listing(FOLDER), "what stays")
    sc.wait_idle(90)
    expect_equal(["uninstall.exe"], sc.listing(FOLDER), "what stays after the holder ended")
    expect_integration_removed(sc)
    expect_equal([], sc.windows(), "windows")


# ---- the list -------------------------------------------------------------------------------

def test_an_over_long_list_line_deletes_nothing(sc):
    # Read piece by piece, the line's tail would name a file the list never names.
    sc.install(files={"victim.txt": "keep me\r\n", "listed.txt": "listed\r\n",
                      "Uninstall.lst": "x" * 2047 + "victim.txt\r\nlisted.txt\r\n"})
    removal = sc.start()
    answer_question(sc, YES)
    expect_equal(0, removal.wait(60).exit_code, "exit code")
    sc.wait_idle()
    expect_equal(["victim.txt"], sc.listing(FOLDER), "what stays")
    expect_equal(b"keep me\r\n", sc.read(FOLDER + r"\victim.txt"), "the file the list never names")


# ---- items that cannot be deleted ------------------------------------------------------------

def hold(sc, seconds, *paths):
    """Another process holds the files open for a while."""
    ready = r"C:\held.txt"
    holder = r"C:\tools\holdfile.exe"
    sc.write(holder, sc.bin("holdfile.exe"))
    sc.start_command('"%s" %d %s %s' % (holder, seconds, ready,
                                       " ".join('"%s"' % p for p in paths)))
    deadline = time.monotonic() + 30
    while not sc.exists(ready):
        if time.monotonic() > deadline:
            raise HarnessError("holdfile did not start")
        time.sleep(0.2)
    time.sleep(0.2)
    expect_equal(b"held", sc.read(ready), "holdfile")


def test_a_held_file_keeps_the_folder_and_the_rest_goes(sc):
    given_installed_product(sc)
    hold(sc, 15, FOLDER + r"\docs\manual.txt")
    removal = start_removal(sc)
    answer_question(sc, YES)
    expect_equal(0, removal.wait(60).exit_code, "exit code")
    sc.wait_idle(90)

    expect_equal(["docs\\", "docs\\manual.txt"], sc.listing(FOLDER), "what stays")
    expect_integration_removed(sc)
    assert sc.windows() == [], sc.windows()


def trustees(security):
    """The trustees of a security descriptor string's entries; the owner's
    SID reads "<owner>"."""
    owner = re.search(r"O:(.*?)D:", security).group(1)
    found = {ace.split(";")[-1] for ace in re.findall(r"\(([^)]*)\)", security)}
    return {"<owner>" if t == owner else t for t in found}


def expect_only_trustees(allowed, security, what):
    assert security.startswith("O:"), security
    found = trustees(security)
    assert found and found <= allowed, "%s lets in %s: %s" % (what, found - allowed, security)


def test_a_held_executable_brings_the_warning(sc):
    given_installed_product(sc)
    temp = temp_folder(sc)
    hold(sc, 25, EXE)
    removal = start_removal(sc)
    answer_question(sc, YES)
    expect_equal(0, removal.wait(60).exit_code, "exit code")

    box = sc.wait_window(CAPTION, timeout=40)
    expect_text("Uninstall completed\nYou should delete %s manually" % EXE,
                sc.message_box_text(box), "warning")
    sc.screenshot("warning")
    # The script waits for the answer: only the administrators and the user
    # may change it (Wine keeps no Administrators entry: it maps the DACL
    # onto the owner's and others' Unix rights).
    script = temp + r"\Uninstall_Oda.Bat"
    expect_only_trustees({"SY", "BA", "<owner>"}, sc.auto("security", script), "the script")
    ordinary = temp + r"\ordinary.txt"
    sc.write(ordinary, "x")
    assert "WD" in trustees(sc.auto("security", ordinary)), "Wine keeps no DACL at all"
    sc.click(box, OK)
    sc.wait_idle(90)

    expect_equal(["uninstall.exe"], sc.listing(FOLDER), "what stays")
    assert not sc.exists(temp + r"\Uninstall_Oda.Bat"), "the script is left"
    expect_integration_removed(sc)


# ---- the 9x family ------------------------------------------------------------------------------

def test_posing_as_win98_the_script_starts_the_exe_through_start(sc):
    # Wine's start takes the first quoted argument for a window title, as
    # NT's does, so under Wine the first line starts an idle interpreter and
    # the script waits there for ever; on the 9x family it runs the exe.
    given_installed_product(sc, "win98")
    temp = temp_folder(sc)
    removal = start_removal(sc)
    answer_question(sc, YES)
    expect_equal(0, removal.wait(60).exit_code, "exit code")

    script = temp + r"\Uninstall_Oda.Bat"
    deadline = time.monotonic() + 20
    while not sc.exists(script) and time.monotonic() < deadline:
        time.sleep(0.2)
    tries = 'del "{e}"\r\nrd "{f}"\r\nif not exist "{e}" goto done\r\n'.format(e=EXE, f=FOLDER)
    expected = ('start /wait "{e}" /wait\r\n'.format(e=EXE) + tries * 5
                + ':done\r\nif exist "{e}" "{e}" /warning\r\ndel "{s}"'.format(e=EXE, s=script))
    expect_text(expected, sc.read(script).decode("cp1252"), "script")
    expect_equal(expected.encode("cp1252"), sc.read(script), "script bytes")

    # The interpreter is still waiting at its first line.
    try:
        subprocess.run(["wineserver", "-w"], env=sc.env, timeout=5)
        raise AssertionError("every process ended: the interpreter did not wait")
    except subprocess.TimeoutExpired:
        pass
    expect_equal(["uninstall.exe"], sc.listing(FOLDER), "what the run left for the script")
    expect_integration_removed(sc)
    sc.kill()
