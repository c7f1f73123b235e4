"""The second half of scripts/try: the demo run and its report.

ODA_WIN32_BUILD names the Windows build (default: ODA_BUILD/win32) and
ODA_TRY_NAME the scenario folder of the prefix (default: try)."""
import difflib
import os
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
# The Windows build of scripts/build, unless a test names one.
BUILD = Path(os.environ.get("ODA_WIN32_BUILD")
             or REPO / os.environ.get("ODA_BUILD", "build") / "win32").resolve()
os.environ["ODA_WIN32_BUILD"] = str(BUILD)
os.environ.setdefault("ODA_E2E_WORK", str(BUILD / "e2e"))
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402

FOLDER = r"C:\Program Files\Ondavo"
REGISTRY = (r"HKCU\Software", r"HKLM\Software")  # HKCR is HKLM\Software\Classes merged with the user's


def stand_in(what):
    return "Stand-in %s of the demo installation.\r\n" % what


def demo_files():
    names = ["Ondavo.exe", "odaext.dll", "Ondavo.hlp", "Oda.txt", "license.txt", "order.txt"]
    files = {
        "Ondavo.exe": harness.Scenario.bin("Ondavo.exe"),
        "odaext.dll": stand_in("shell extension"),
        "Ondavo.hlp": stand_in("help file"),
        "Oda.txt": stand_in("console manual"),
        "license.txt": stand_in("licence"),
        "order.txt": stand_in("price list"),
    }
    # The installer's list of what it put into the folder, for a later removal.
    files["Uninstall.lst"] = "".join(n + "\r\n" for n in names + ["uninstall.exe"])
    return files


def snapshot(sc):
    return sc.reg_dump(*REGISTRY), set(sc.listing("C:\\"))


def report(sc, before, after):
    print("\n== Registry changes (%s)" % ", ".join(REGISTRY))
    diff = list(difflib.unified_diff(before[0].splitlines(), after[0].splitlines(),
                                     "before", "after", n=1, lineterm=""))
    print("\n".join(diff[2:]) if diff else "(none)")
    created = sorted(after[1] - before[1], key=str.lower)
    removed = sorted(before[1] - after[1], key=str.lower)
    print("\n== Files created under C:\\")
    print("\n".join("  C:\\" + f for f in created) or "  (none)")
    if removed:
        print("\n== Files removed under C:\\")
        print("\n".join("  C:\\" + f for f in removed))


def main():
    interactive = bool(os.environ.get("DISPLAY"))
    sc = harness.Scenario(os.environ.get("ODA_TRY_NAME", "try"), display=os.environ.get("DISPLAY"),
                          keep=True)
    with sc:
        sc.install(FOLDER, demo_files())
        if interactive:
            # Let the user's window manager frame the dialogs.
            sc.reg_add(r"HKCU\Software\Wine\X11 Driver", "Managed", "Y")
        # Start the prefix's services first, so the snapshot holds what they write.
        sc.run("/x")
        sc.wait_idle()
        before = snapshot(sc)
        if interactive:
            print("The setup dialog opens on %s; choose and press OK (or Cancel)." % sc.display)
            result = sc.run("/setup", timeout=3600)
            sc.leave_running = True  # the program group's folder window, if any
        else:
            # A look at the dialog first; Esc cancels it and changes nothing.
            run = sc.start("/setup")
            dialog = sc.wait_window("Ondavo Setup")
            print("screenshot:", sc.screenshot("setup-dialog"))
            sc.key(dialog, "esc")
            run.wait(30)
            run = sc.start("/setup /s")
            result = run.wait(120)
            # The program group's folder opens in a window of its own.
            for _ in range(40):
                windows = sc.windows()
                if windows:
                    time.sleep(1)
                    print("windows open:", ", ".join(repr(w["text"]) for w in windows))
                    break
                time.sleep(0.25)
            print("screenshot:", sc.screenshot("after-silent-setup"))
        print("uninstall.exe ended with exit code %d" % result.exit_code)
        after = snapshot(sc)
        report(sc, before, after)
        print("\nThe prefix stays in %s (WINEPREFIX for wine, regedit, winefile)." % sc.prefix)
        if not interactive:
            print("Screenshots: %s" % sc.shots)


if __name__ == "__main__":
    main()
