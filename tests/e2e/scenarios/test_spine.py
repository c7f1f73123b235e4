"""The executable's start-up and its auxiliary runs, under Wine."""
import json

from harness import expect_equal, expect_text, rc

CAPTION = "Uninstall Ondavo"
EXE = r"C:\Program Files\Ondavo\uninstall.exe"
WATCHED_KEYS = (r"HKCU\Software\Ondavo", r"HKCR\.zip", r"HKCR\Ondavo", r"HKCR\Ondavo.ZIP",
                r"HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths",
                r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall")


def test_wait_pauses_two_seconds(sc):
    sc.install()
    result = sc.run("/wait")
    assert result.exit_code == 0, result
    assert result.elapsed >= 2.0, "ended after %.2f s" % result.elapsed


def test_switches_that_run_nothing(sc):
    # "/x" begins no switch and "/s" alone only sets the silent flag: both
    # end at once with 0 and leave the registry and the folder as they were.
    sc.install()
    before = sc.reg_dump(*WATCHED_KEYS), sc.listing(r"C:\Program Files\Ondavo")
    for tail in ("/x", "/s", "/S", "/waiting-room /x"):
        result = sc.run(tail, timeout=30)
        expect_equal(0, result.exit_code, "exit code of %r" % tail)
        assert result.elapsed < 2.0, "%r took %.2f s" % (tail, result.elapsed)
    assert sc.windows() == [], sc.windows()
    after = sc.reg_dump(*WATCHED_KEYS), sc.listing(r"C:\Program Files\Ondavo")
    expect_text(before[0], after[0], "registry")
    expect_equal(before[1], after[1], "installation folder")
