"""The executable's start-up and its auxiliary runs, under Wine."""
import json

from harness import expect_equal, expect_text, link_places, rc

CAPTION = "Uninstall Ondavo"
FOLDER = r"C:\Program Files\Ondavo"
EXE = FOLDER + r"\uninstall.exe"
WATCHED_KEYS = (r"HKCU\Software\Ondavo", r"HKCR\.zip", r"HKCR\Ondavo", r"HKCR\Ondavo.ZIP",
                r"HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths",
                r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall")


def test_wait_pauses_two_seconds(sc):
    sc.install()
    result = sc.run("/wait")
    assert result.exit_code == 0, result
    assert result.elapsed >= 2.0, "ended after %.2f s" % result.elapsed


def test_quoted_name_followed_directly_by_wait_pauses(sc):
    # The program's name ends at its closing quote, even without a blank.
    sc.install()
    result = sc.run_command('"%s"/wait' % EXE, cwd=FOLDER)
    assert result.exit_code == 0, result
    assert result.elapsed >= 2.0, "ended after %.2f s" % result.elapsed
    assert sc.windows() == [], sc.windows()


def test_quoted_name_followed_directly_by_setup_opens_the_setup_dialog(sc):
    sc.install()
    before = sc.reg_dump(*WATCHED_KEYS)
    run = sc.start_command('"%s"/setup' % EXE, cwd=FOLDER)
    dialog = sc.wait_window("Ondavo Setup", cls="#32770")
    sc.key(dialog, "esc")
    expect_equal(0, run.wait(20).exit_code, "exit code after cancel")
    expect_text(before, sc.reg_dump(*WATCHED_KEYS), "registry after cancel")


def test_switches_that_run_nothing(sc):
    # "/x" begins no switch and "/s" alone only sets the silent flag: both
    # end at once with 1639 (an invalid command line) and leave the registry
    # and the folder as they were.
    sc.install()
    before = sc.reg_dump(*WATCHED_KEYS), sc.listing(r"C:\Program Files\Ondavo")
    for tail in ("/x", "/s", "/S", "/waiting-room /x", "/s /norestart ", "/uninstall /s x"):
        result = sc.run(tail, timeout=30)
        expect_equal(1639, result.exit_code, "exit code of %r" % tail)
        assert result.elapsed < 2.0, "%r took %.2f s" % (tail, result.elapsed)
    assert sc.windows() == [], sc.windows()
    after = sc.reg_dump(*WATCHED_KEYS), sc.listing(r"C:\Program Files\Ondavo")
    expect_text(before[0], after[0], "registry")
    expect_equal(before[1], after[1], "installation folder")


def test_runs_without_a_window_load_only_what_an_empty_program_loads(sc):
    # The window, registry, shell and OLE libraries, OLE itself and the
    # rich-edit library come when a run first needs them: the script's pause,
    # a switch that runs nothing and a quiet removal without its list need
    # none of them. A set-up run has them all.
    sc.install(files={"empty.exe": sc.bin("empty.exe")})
    code, empty = sc.libraries_loaded(exe=FOLDER + r"\empty.exe")
    expect_equal(0, code, "exit code of the empty program")
    # Wine gives back the exit code's low byte: 103 of 1639.
    for tail, expected in (("/x", 1639 & 0xFF), ("/wait", 0), ("/uninstall /s", 1)):
        code, loaded = sc.libraries_loaded(tail)
        expect_equal(expected, code, "exit code of %r" % tail)
        expect_equal(sorted(empty - {"empty.exe"}), sorted(loaded - {"uninstall.exe"}),
                     "libraries of %r" % tail)
    code, loaded = sc.libraries_loaded("/setup /s")
    expect_equal(0, code, "exit code of the silent set-up")
    for library in ("user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
                    "riched32.dll"):
        assert library in loaded, "the set-up ran without %s: %s" % (library, sorted(loaded))


def warning_text(exe):
    return "Uninstall completed\nYou should delete %s manually" % exe


def test_warning_names_the_exe_own_path(sc):
    # The path is the executable's own, wherever the current folder is.
    for folder, cwd in ((r"C:\Program Files\Ondavo", None),
                        (r"C:\Tools\Ondavo 2 (old)", r"C:\windows")):
        sc.install(folder)
        run = sc.start("/warning", cwd=cwd)
        box = sc.wait_window(CAPTION)
        expect_text(warning_text(folder + r"\uninstall.exe"), sc.message_box_text(box),
                    "message of the box")
        buttons = [c["text"] for c in sc.controls(box) if c["class"] == "Button"]
        expect_equal(["OK"], buttons, "buttons of the box")
        if folder == r"C:\Program Files\Ondavo":
            sc.screenshot("warning")
        sc.click(box, 1)
        expect_equal(0, run.wait(20).exit_code, "exit code")


BUTTON_TYPES = {"AUTOCHECKBOX": {3}, "GROUPBOX": {7}, "PUSHBUTTON": {0, 1}, "DEFPUSHBUTTON": {0, 1}}


def expect_dialog_matches(sc, window, template):
    """The dialog on screen holds the template's controls, in its order,
    with their ids, classes, texts and rectangles in pixels."""
    info = sc.window_info(window)
    expect_equal(template.caption, info["text"], "caption")
    units = rc.base_units(template, info["client_size"])
    controls = sc.controls(window)
    expect_equal(len(template.controls), len(controls), "number of controls")
    expected, actual = [], []
    for want, got in zip(template.controls, controls):
        rich = want.cls.upper() == "RICHEDIT"
        expected.append({"id": want.id, "class": want.cls.lower(),
                         "text": None if rich else want.text,
                         "rect": rc.to_pixels(want.rect, units)})
        # A rich-edit text cannot be read from another process under Wine;
        # the screenshot shows it.
        rect = got["client_rect"]
        want_rect = expected[-1]["rect"]
        if ("SS_ETCHED" in want.style and rect[:2] == want_rect[:2]
                and all(0 <= a - b <= 2 for a, b in zip(rect[2:], want_rect[2:]))):
            # The platform gives an etched line a static edge, which may
            # widen it by two pixels.
            rect = want_rect
        actual.append({"id": got["id"],
                       "class": "richedit" if rich and got["class"].lower().startswith("richedit")
                       else got["class"].lower(),
                       "text": None if rich else got["text"],
                       "rect": rect})
        if want.kind in BUTTON_TYPES:
            kind = int(got["style"], 16) & 0xF
            assert kind in BUTTON_TYPES[want.kind], "%r has button style %d" % (want, kind)
        assert got["visible"], "%r is hidden" % want
    expect_text(json.dumps(expected, indent=0), json.dumps(actual, indent=0), "controls")
    return units


def test_setup_opens_the_setup_dialog(sc):
    sc.install()
    before = sc.reg_dump(*WATCHED_KEYS)
    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo Setup", cls="#32770")
    expect_dialog_matches(sc, dialog, rc.dialog("SETUPDLG"))
    sc.screenshot("setupdlg")
    sc.key(dialog, "esc")
    expect_equal(0, run.wait(20).exit_code, "exit code after cancel")
    expect_equal([], sc.windows(), "windows left after cancel")
    expect_text(before, sc.reg_dump(*WATCHED_KEYS), "registry after cancel")


def test_language_library_gives_caption_and_dialog(sc):
    # The library holds its own 5104 and "SETUPDLG"; strings it lacks (5105,
    # 5106) still come from the executable.
    sc.install(files={"odalng.dll": sc.bin("odalng.dll")})
    run = sc.start("/warning")
    box = sc.wait_window("Ondavo entfernen")
    expect_text(warning_text(EXE), sc.message_box_text(box), "message of the box")
    sc.click(box, 1)
    expect_equal(0, run.wait(20).exit_code, "exit code of /warning")

    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo einrichten", cls="#32770")
    library = rc.dialog("SETUPDLG", script=rc.REPO / "tests" / "e2e" / "odalng" / "odalng.rc")
    expect_dialog_matches(sc, dialog, library)
    sc.screenshot("setupdlg-library")
    sc.close(dialog)
    expect_equal(0, run.wait(20).exit_code, "exit code of /setup")


def test_library_without_the_setup_dialog_changes_nothing(sc):
    # The set-up cannot show its dialog: no completion dialog follows, no
    # folder opens, nothing is stored or applied, and the run ends with 0.
    sc.install(files={"odalng.dll": sc.bin("nosetup/odalng.dll"),
                      "Ondavo.exe": sc.bin("Ondavo.exe")})
    places = link_places(sc)

    def state():
        return (sc.reg_dump(*WATCHED_KEYS), sc.listing(FOLDER),
                {place: sc.exists(path) for place, path in places.items()})

    before = state()
    for tail in ("/setup", "/setup /s"):
        result = sc.run(tail, timeout=30)
        expect_equal(0, result.exit_code, "exit code of %r" % tail)
        expect_equal([], sc.windows(), "windows after %r" % tail)
    sc.wait_idle()
    after = state()
    expect_text(before[0], after[0], "registry")
    expect_equal(before[1:], after[1:], "installation folder and links")
