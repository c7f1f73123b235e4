#!/usr/bin/env python3
"""The fit check under Wine: runs lngfit.exe on uninstall.exe with a language
file (and language library), in a private Wine prefix inside the Windows build
folder, on an Xvfb display unless DISPLAY names one. `lngtool fit` runs this.

  fit.py [-l odalng.dll] [-e uninstall.exe] [-c CODEPAGE] [--dpi N] [-s FOLDER] [-a] FILE

FILE is the language file, "-" for none (the English original). -e names
another uninstall.exe (default: the Windows build's); -c the file's ANSI code
page, which Wine takes from the locale (that locale must be installed, and
fonts with the language's characters); --dpi the display's DPI (96, the
default, 120, 144 or 192: a display scale of 100, 125, 150 or 200 %); -s saves
a PNG of each dialog in FOLDER; -a lists the texts that fit too, with the
pixels they have to spare. Prints lngfit's report; ends with its exit code
(0 all fit, 1 some do not, 2 failure).

The report, one line per text that does not fit and per control outside its
dialog, and each dialog's icons against the system's sizes:
  DONEDLG control 2 (id -1, static text) 23 px too high: "Ondavo has been ..."
  SETUPDLG control 28 (id 5121, push button) outside by 4 px right: "&Context..."
  SETUPDLG: icon 48x48 px, small icon 24x24 px, as the system's
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402

FOLDER = r"C:\Program Files\Ondavo"
SHOTS = r"C:\lngfit-shots"

# The locale whose ANSI code page Wine takes for a language file's code page.
LOCALES = {
    874: "th_TH.UTF-8", 932: "ja_JP.UTF-8", 936: "zh_CN.UTF-8", 949: "ko_KR.UTF-8",
    950: "zh_TW.UTF-8", 1250: "pl_PL.UTF-8", 1251: "ru_RU.UTF-8", 1252: "en_US.UTF-8",
    1253: "el_GR.UTF-8", 1254: "tr_TR.UTF-8", 1255: "he_IL.UTF-8", 1256: "ar_EG.UTF-8",
    1257: "lt_LT.UTF-8", 1258: "vi_VN.UTF-8",
}

CUT = re.compile(r"^  (\S+) control (\d+) \(id (-?\d+), ([a-z ]+)\) (.*?): \"(.*)\"$")
OUTSIDE = re.compile(r"^  (\S+) control (\d+) \(id (-?\d+), ([^)]+)\) outside by (.*?): \"(.*)\"$")
ICONS = re.compile(r"^(\S+): (no icon|icon .*)$")
DPI = re.compile(r", (\d+) DPI$", re.M)


class Cut:
    """One text that does not fit, from a report line."""

    def __init__(self, dialog, index, ident, kind, missing, text):
        self.dialog, self.index, self.id, self.kind, self.text = dialog, index, ident, kind, text
        wide = re.search(r"(\d+) px too wide", missing)
        high = re.search(r"(\d+) px too high", missing)
        self.wide = int(wide.group(1)) if wide else 0
        self.high = int(high.group(1)) if high else 0

    def __repr__(self):
        return "Cut(%s control %d, %s, %d wide, %d high: %r)" % (
            self.dialog, self.index, self.kind, self.wide, self.high, self.text)


def parse(report):
    """The texts that do not fit, from a report."""
    cuts = []
    for line in report.splitlines():
        m = CUT.match(line)
        if m and re.search(r"px too (wide|high)", m.group(5)):
            cuts.append(Cut(m.group(1), int(m.group(2)), int(m.group(3)), m.group(4),
                            m.group(5), m.group(6)))
    return cuts


def outside(report):
    """(dialog, control, sides) of every control that reaches beyond its dialog."""
    return [(m.group(1), int(m.group(2)), m.group(5))
            for m in map(OUTSIDE.match, report.splitlines()) if m]


def icons(report):
    """Each dialog's icon line: "icon 48x48 px, small icon 24x24 px, as the
    system's", "no icon", or the sizes the system wants instead."""
    return {m.group(1): m.group(2) for m in map(ICONS.match, report.splitlines()) if m}


def dpi(report):
    """The DPI that lngfit found, or None."""
    m = DPI.search(report)
    return int(m.group(1)) if m else None


def fit(sc, language=None, library=None, exe=None, shots=None, every=False):
    """Runs lngfit in the scenario's prefix; returns (exit code, report).
    language, library, exe: paths on this machine (language may also be
    bytes); shots: a folder for PNGs of the dialogs; every: report the texts
    that fit too. Runs again in the same prefix take no file from the last."""
    files = {"lngfit.exe": Path(harness.WIN32_BUILD) / "lngfit.exe"}
    if not files["lngfit.exe"].exists():
        raise harness.HarnessError("lngfit.exe is not built: run scripts/build")
    files["uninstall.exe"] = Path(exe) if exe else sc.bin("uninstall.exe")
    if language is not None:
        files["uninstall.lng"] = language if isinstance(language, bytes) else Path(language)
    if library:
        files["odalng.dll"] = Path(library)
    for name in ("uninstall.lng", "odalng.dll"):
        if name not in files:
            sc.unix(FOLDER + "\\" + name).unlink(missing_ok=True)
    shutil.rmtree(sc.unix(SHOTS), ignore_errors=True)
    sc.install(FOLDER, files=files, exe=False)
    args = [FOLDER + r"\lngfit.exe"] + (["--all"] if every else [])
    if shots:
        sc.unix(SHOTS).mkdir(parents=True, exist_ok=True)
        args += ["--shots", SHOTS]
    args.append(FOLDER + r"\uninstall.exe")
    done = sc.wine(*args, cwd=str(sc.unix(FOLDER)), check=False, timeout=120)
    report = done.stdout.decode("utf-8", "replace").replace("\r", "")
    # 2 with the closing line: a dialog could not be shown, or the library's
    # failed the program's template check, as the report says.
    finished = re.search(r"^lngfit: \d+ texts, \d+ do not fit$", report, re.M)
    if done.returncode not in (0, 1) and not (done.returncode == 2 and finished):
        raise harness.HarnessError("lngfit ended with %d:\n%s%s" % (
            done.returncode, report, done.stderr.decode("utf-8", "replace")))
    if shots:
        Path(shots).mkdir(parents=True, exist_ok=True)
        for bmp in sorted(sc.unix(SHOTS).glob("*.bmp")):
            png = Path(shots) / (bmp.stem + ".png")
            subprocess.run(["convert", str(bmp), str(png)], check=True, timeout=60)
    return done.returncode, report


def main(argv):
    parser = argparse.ArgumentParser(prog="lngtool fit", description=__doc__.split("\n\n")[0])
    parser.add_argument("file", metavar="FILE", help='the language file, "-" for none')
    parser.add_argument("-l", dest="library", help="the language library odalng.dll")
    parser.add_argument("-e", dest="exe", help="uninstall.exe (default: the Windows build's)")
    parser.add_argument("-c", dest="codepage", type=int, help="the file's ANSI code page")
    parser.add_argument("--dpi", type=int, default=None,
                        help="the display's DPI: 96 (the default), 120, 144 or 192")
    parser.add_argument("-s", dest="shots", help="save a PNG of each dialog in this folder")
    parser.add_argument("-a", dest="every", action="store_true",
                        help="list the texts that fit too, with the pixels they have to spare")
    args = parser.parse_args(argv)
    if args.codepage and args.codepage not in LOCALES:
        parser.error("no locale known for code page %d" % args.codepage)
    if args.dpi is not None and not 48 <= args.dpi <= 480:
        parser.error("a DPI from 48 to 480, such as 96, 120, 144 or 192")
    for path in (args.file if args.file != "-" else None, args.library, args.exe):
        if path and not Path(path).is_file():
            parser.error("no such file: %s" % path)
    locale = LOCALES.get(args.codepage) if args.codepage else None
    name = "lngfit-%d" % os.getpid()
    try:
        with harness.Scenario(name, locale=locale, display=os.environ.get("DISPLAY"),
                              dpi=args.dpi) as sc:
            code, report = fit(sc, None if args.file == "-" else args.file, args.library,
                               args.exe, os.path.abspath(args.shots) if args.shots else None,
                               args.every)
    except harness.HarnessError as error:
        print("lngtool fit: %s" % error, file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(harness.WORK / "screenshots" / name, ignore_errors=True)
    sys.stdout.write(report)
    page = re.search(r"code page (\d+)", report)
    if args.codepage and page and int(page.group(1)) != args.codepage:
        print("lngtool fit: Wine ran in code page %s, not %d: the locale %s is not installed "
              "here (Debian: the package locales-all), so the texts were not shown as they are "
              "meant" % (page.group(1), args.codepage, locale), file=sys.stderr)
        return 2
    if args.dpi and dpi(report) != args.dpi:
        print("lngtool fit: Wine showed the dialogs at %s DPI, not %d" % (dpi(report), args.dpi),
              file=sys.stderr)
        return 2
    if args.shots:
        print("pictures of the dialogs in %s" % os.path.abspath(args.shots))
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
