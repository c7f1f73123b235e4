"""The translators' fit check under Wine: lngfit shows each dialog localised
as the program localises it and reports every text its control cuts off,
every control outside its dialog and icons not of the system's size, at the
display's DPI. Each expected list below was read off the dialogs'
screenshots, which the scenarios save under e2e/screenshots/<scenario>/."""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import REPO, Scenario, expect_equal

sys.path.insert(0, str(REPO / "tools" / "lngfit"))
import fit  # noqa: E402

PSEUDO = REPO / "resources" / "lang" / "pseudo.lng"
RTL = REPO / "resources" / "lang" / "rtl.lng"
CAPTION = "Uninstall Ondavo"
YES, OK = 6, 1
SM_CXICON, SM_CXSMICON = 11, 49


def cut_controls(report):
    """(dialog, control, direction) of every text the report finds cut."""
    return sorted((c.dialog, c.index, "wide" if c.wide else "high") for c in fit.parse(report))


def known_english_overflows():
    """The overflows the README names as known, as (dialog, control)."""
    readme = (REPO / "README.md").read_text()
    section = readme[readme.index("### Known overflows of the English texts"):]
    section = section[:section.index("\n#", 1)]
    return sorted((d, int(n)) for d, n in re.findall(r"^- `(\w+) control (\d+)`", section, re.M))


def english_cuts():
    known = [(d, n, "high") for d, n in known_english_overflows()]
    assert known, "the README names no known overflow"
    return known


# What each language cuts under Wine, the same at every DPI. English and its
# mirror image: only the overflows the README names. The pseudo-translation,
# a third longer and scaled 125*115: the completion dialog's first line wraps
# into a second line that its one-line control hides; everything else has room.
LANGUAGES = (
    ("english", None, english_cuts),
    ("pseudo", PSEUDO, lambda: [("DONEDLG", 2, "high")]),
    ("rtl", RTL, english_cuts),
)


def controls_outside(sc, window):
    """The controls of a window that reach beyond its client area."""
    width, height = sc.window_info(window)["client_size"]
    return [(c["id"], c["text"], c["client_rect"]) for c in sc.controls(window)
            if c["client_rect"][0] < 0 or c["client_rect"][1] < 0
            or c["client_rect"][2] > width or c["client_rect"][3] > height]


def expect_message_boxes_inside(sc):
    """The removal's question, its report of the missing list and the /warning
    box, laid out by the system: every control inside its box."""
    # English, and no Uninstall.lst: the removal stops after its question
    sc.unix(fit.FOLDER + r"\uninstall.lng").unlink(missing_ok=True)
    sc.install(fit.FOLDER)
    for tail, answers in (("", (YES, OK)), ("/warning", (OK,))):
        run = sc.start(tail)
        for n, answer in enumerate(answers):
            box = sc.wait_window(CAPTION)
            sc.screenshot("%s-box-%d" % (tail.strip("/") or "removal", n + 1))
            expect_equal([], controls_outside(sc, box), "controls outside the box")
            sc.click(box, answer)
            sc.wait_gone(box)
        run.wait(30)


def fits_at(dpi):
    """The fit check at one DPI, in one prefix for every language: only the
    expected texts are cut, no control leaves its dialog, and the icons have
    the system's sizes, which follow the DPI; then the message boxes."""
    with Scenario("fit.dpi_%d" % dpi, dpi=dpi) as sc:
        icon, small = sc.system_metric(SM_CXICON), sc.system_metric(SM_CXSMICON)
        expect_equal((32 * dpi // 96, 16 * dpi // 96), (icon, small), "the system's icon sizes")
        icons = "icon %dx%d px, small icon %dx%d px, as the system's" % (icon, icon, small, small)
        for name, language, expected in LANGUAGES:
            code, report = fit.fit(sc, language, shots=sc.shots / name)
            what = "%s at %d DPI\n%s" % (name, dpi, report)
            expect_equal(dpi, fit.dpi(report), "DPI of " + what)
            expect_equal(expected(), cut_controls(report), "cut texts of " + what)
            expect_equal([], fit.outside(report), "controls outside their dialog, " + what)
            expect_equal({"SETUPDLG": icons, "CONTEXTITEMS": "no icon", "DONEDLG": icons},
                         fit.icons(report), "icons of " + what)
            assert "SETUPDLG: 25 texts, all fit" in report, what
            assert ("(none: English)" in report) == (language is None), what
            assert code == 1, what
        expect_message_boxes_inside(sc)


def test_dpi_96():
    fits_at(96)


def test_dpi_120():
    fits_at(120)


def test_dpi_144():
    fits_at(144)


def test_dpi_192():
    fits_at(192)


def test_the_loader_reads_the_dpi_declaration(sc):
    # given: Wine's loader tracing the activation contexts it makes
    sc.install()
    sc.env = dict(sc.env, WINEDEBUG="+actctx")
    # when: the program starts (an unknown switch runs nothing)
    done = sc.wine(sc.exe, "/none", check=False)
    # then: its own manifest, found in the program, holds the setting
    trace = done.stderr.decode("utf-8", "replace")
    own = trace[re.search(r"get_manifest_in_module .*uninstall\.exe", trace).start():]
    own = own[:own.index("parsing manifest loaded from L")]  # the next one is the controls'
    expect_equal([("dpiAware", "true")],
                 re.findall(r'parse_settings_elem got L"(\w+)" L"([^"]*)"', own),
                 "settings of the program's manifest")


def test_squeezed_pseudo_translation_reports_every_kind_of_control(sc):
    # given: the pseudo-translation with its dialogs 85 % wide instead
    squeezed = PSEUDO.read_bytes().replace(b'="125*115"', b'="85*100"')
    code, report = fit.fit(sc, squeezed, shots=sc.shots)
    # then: check boxes, push buttons, a group box and a static text
    expected = [
        ("CONTEXTITEMS", 1, "wide"),  # the group box's caption runs into the frame
        ("DONEDLG", 2, "high"),
        ("DONEDLG", 9, "wide"), ("DONEDLG", 11, "wide"), ("DONEDLG", 13, "wide"),
        ("SETUPDLG", 3, "wide"), ("SETUPDLG", 5, "wide"), ("SETUPDLG", 7, "wide"),
        ("SETUPDLG", 8, "wide"), ("SETUPDLG", 9, "wide"), ("SETUPDLG", 10, "wide"),
        ("SETUPDLG", 11, "wide"), ("SETUPDLG", 12, "wide"),  # "]" or "!]" missing
        ("SETUPDLG", 16, "wide"), ("SETUPDLG", 28, "wide"),  # buttons cut at both ends
    ]
    expect_equal(expected, cut_controls(report), "cut texts\n" + report)
    kinds = {(c.dialog, c.index): c.kind for c in fit.parse(report)}
    assert kinds[("SETUPDLG", 3)] == "check box" and kinds[("SETUPDLG", 16)] == "push button"
    assert kinds[("CONTEXTITEMS", 1)] == "group box" and kinds[("DONEDLG", 2)] == "static text"
    assert code == 1


def test_library_dialog_that_fails_the_programs_check_is_named(sc):
    # given: a language library whose setup dialog's caption runs past the
    # end of its resource
    library = sc.bin("unterminated/odalng.dll")
    code, report = fit.fit(sc, library=library, shots=sc.shots)
    # then: the check names it and measures the program's own in its place,
    # as the program would show it, and the library's other dialogs as ever
    refusals = [line for line in report.splitlines() if "of odalng.dll" in line]
    expect_equal(["lngfit: SETUPDLG of odalng.dll runs past its end; the program shows its own"],
                 refusals, "refusals\n" + report)
    assert "language library odalng.dll" in report and "SETUPDLG: 25 texts" in report, report
    expect_equal(2, code, "exit code\n" + report)


def test_command_line_with_a_language_library():
    # given: the language library of the tests, whose dialogs are German-looking
    library = fit.harness.Scenario.bin("odalng.dll")
    with tempfile.TemporaryDirectory() as shots:
        # when: the translator's command runs, listing every text
        done = subprocess.run(
            [sys.executable, str(REPO / "tools" / "lngfit" / "fit.py"), "-a", "-l", str(library),
             "-s", shots, "-"],
            capture_output=True, text=True, timeout=600)
        # then: the library's dialogs were measured and pictured
        assert done.returncode in (0, 1), done.stdout + done.stderr
        assert "language library odalng.dll" in done.stdout, done.stdout
        assert re.search(r'CONTEXTITEMS control 1 \(id -1, group box\) fits, \d+ px to spare: '
                         r'"Eintraege in Kontextmenues des Explorers"', done.stdout), done.stdout
        expect_equal(["CONTEXTITEMS.png", "DONEDLG.png", "SETUPDLG.png"],
                     sorted(p.name for p in Path(shots).iterdir()), "pictures")


def test_command_line_refuses_a_code_page_wine_cannot_take():
    # when: a double-byte code page is asked for
    done = subprocess.run([sys.executable, str(REPO / "tools" / "lngfit" / "fit.py"), "-c", "932",
                           "-"], capture_output=True, text=True, timeout=600)
    # then: the dialogs are measured in it, or the check fails and says why
    if done.returncode == 2:
        assert "not 932" in done.stderr and "ja_JP.UTF-8" in done.stderr, done.stderr
    else:
        assert "code page 932" in done.stdout, done.stdout + done.stderr
