"""The translators' fit check under Wine: lngfit shows each dialog localised
as the program localises it and reports every text its control cuts off.
Each expected list below was read off the dialogs' screenshots, which the
scenarios save under e2e/screenshots/<scenario>/."""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import REPO, expect_equal

sys.path.insert(0, str(REPO / "tools" / "lngfit"))
import fit  # noqa: E402

PSEUDO = REPO / "resources" / "lang" / "pseudo.lng"


def cut_controls(report):
    """(dialog, control, direction) of every text the report finds cut."""
    return sorted((c.dialog, c.index, "wide" if c.wide else "high") for c in fit.parse(report))


def known_english_overflows():
    """The overflows the README names as known, as (dialog, control)."""
    readme = (REPO / "README.md").read_text()
    section = readme[readme.index("### Known overflows of the English texts"):]
    section = section[:section.index("\n#", 1)]
    return sorted((d, int(n)) for d, n in re.findall(r"^- `(\w+) control (\d+)`", section, re.M))


def test_english_overflows_are_the_known_ones(sc):
    # given: the program without a language file
    code, report = fit.fit(sc, shots=sc.shots)
    # then: only what the README names is cut
    known = known_english_overflows()
    assert known, "the README names no known overflow"
    expect_equal(known, [(d, n) for d, n, _ in cut_controls(report)],
                 "English overflows\n" + report)
    assert code == 1
    assert "language file C:\\Program Files\\Ondavo\\uninstall.lng (none: English)" in report


def test_pseudo_translation_reports_what_is_cut(sc):
    # given: the pseudo-translation, a third longer and scaled 125*115
    code, report = fit.fit(sc, PSEUDO, shots=sc.shots)
    # then: the completion dialog's first line wraps into a second line that
    # its one-line control hides; everything else has room
    expect_equal([("DONEDLG", 2, "high")], cut_controls(report), "cut texts\n" + report)
    assert "SETUPDLG: 25 texts, all fit" in report
    assert code == 1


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
