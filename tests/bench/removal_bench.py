#!/usr/bin/env python3
"""Prints how long the quiet removal of a large installation takes under Wine
against deleting identical folder trees with `cmd /c rd /s /q` and with one
deletion call per listed item in the same prefix, as ratios, round after
round.

The installation: uninstall.exe and the usual files, and 100 folders of 100
files each, listed in Uninstall.lst with each folder before its files, as
installers write lists; a silent set-up (desktop and Start-menu links, no
program group) has integrated it. Each round builds the installation and two
copies afresh, then times:

  removal          "uninstall.exe /uninstall /s" from its start to its exit:
                   the integration undone, the listed items deleted, the
                   self-removal script written and started
  until gone       from the same start until the installation folder is gone:
                   the script first waits for the removal to end, by running
                   "uninstall.exe /wait", which pauses 2 s by design, then
                   deletes the executable and the folder
  gone less pause  the same less those 2 s
  rd /s /q         "cmd /c rd /s /q" of the first copy
  native           nativedel.exe on the second copy: one DeleteFileA per
                   listed file and one RemoveDirectoryA per listed folder,
                   the floor of any removal that deletes item by item; right
                   before the removal in every other round, right after it
                   (and its script) in the others

A round in which the script left the folder behind counts for the removal
alone. Under Wine that happens now and then, to this and to earlier builds:
the script's deletion of the executable can still be pending when its "rd"
runs, and the script tries no further once the executable is gone.

  tests/bench/removal_bench.py [--rounds N] [--build DIR] [--exe PATH]

DIR is the Windows build (default build/win32); PATH another uninstall.exe
to measure, such as an older build's. Not a test: it prints figures.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

import wine_bench

FOLDERS = 100
FILES_PER_FOLDER = 100
USUAL_FILES = ("Ondavo.exe", "odaext.dll", "Ondavo.hlp", "license.txt", "order.txt", "Oda.txt")
PAUSE = 2.0  # seconds of "/wait"
INSTALLED = r"C:\Program Files\Ondavo"
COPY = r"C:\Program Files\Ondavo copy"
NATIVE_COPY = r"C:\Program Files\Ondavo native"
NATIVE_LIST = r"C:\nativedel.lst"


def build_installation(sc, exe):
    """The installation folder with its list, integrated by a silent set-up,
    and two identical copies, the second with the native deleter's list."""
    folder = sc.unix(INSTALLED)
    shutil.rmtree(folder, ignore_errors=True)
    sc.install(INSTALLED, files={"uninstall.exe": exe, "Ondavo.exe": sc.bin("Ondavo.exe")})
    entries = []
    for name in USUAL_FILES[1:]:
        (folder / name).write_bytes(b"usual file\r\n" * 64)
    for d in range(FOLDERS):
        sub = "dir%03d" % d
        (folder / sub).mkdir()
        entries.append(sub)
        for f in range(FILES_PER_FOLDER):
            name = "file%03d.txt" % f
            (folder / sub / name).write_bytes(b"x" * 1000)
            entries.append(sub + "\\" + name)
    # The set-up's empty-archive templates too: nothing else removes them.
    entries += list(USUAL_FILES) + ["odanew.dat", "zipnew.dat", "uninstall.exe"]
    (folder / "Uninstall.lst").write_bytes("".join(e + "\r\n" for e in entries).encode())
    sc.run("/setup /s", cwd=INSTALLED)
    copy = sc.unix(COPY)
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(folder, copy)
    native = sc.unix(NATIVE_COPY)
    shutil.rmtree(native, ignore_errors=True)
    shutil.copytree(folder, native)
    # Files first, each folder after its files; what the set-up made too.
    items = ["F " + NATIVE_COPY + "\\" + name for name in os.listdir(native)
             if (native / name).is_file()]
    for d in range(FOLDERS):
        sub = "dir%03d" % d
        items += ["F %s\\%s\\file%03d.txt" % (NATIVE_COPY, sub, f) for f in range(FILES_PER_FOLDER)]
        items.append("D %s\\%s" % (NATIVE_COPY, sub))
    sc.write(NATIVE_LIST, "".join(item + "\r\n" for item in items))
    return folder, copy, native, len(entries)


def timed(sc, argv, cwd):
    started = time.perf_counter()
    done = subprocess.run(argv, env=sc.env, cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - started, done.returncode, started


def native_deletion(sc, native_exe, native, c_drive):
    took, code, _ = timed(sc, ["wine", str(native_exe), NATIVE_LIST], c_drive)
    if code != 0 or os.listdir(native):
        sys.exit("the native deleter left %s (exit code %d)" % (os.listdir(native), code))
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    args, harness, exe = wine_bench.parse(parser)
    rows = []
    with harness.Scenario("removal-bench") as sc:
        # A server that stays up between the runs, as it does while a user works.
        subprocess.run(["wineserver", "-p"], env=sc.env, check=True)
        sc.reg_import(r'''
[HKEY_CURRENT_USER\Software\Ondavo\Setup\Links]
"Desktop"=dword:00000001
"StartMenu"=dword:00000001
"Programs"=dword:00000000
''')
        c_drive = str(sc.unix("C:\\"))
        script = sc.unix(sc.reg_string(r"HKCU\Environment", "TEMP") + r"\Uninstall_Oda.Bat")
        native_exe = sc.write(r"C:\nativedel.exe", sc.bin("nativedel.exe"))
        stayed = []
        for round_ in range(args.rounds):
            folder, copy, native, entries = build_installation(sc, exe)
            # The native deleter runs next to the removal, before it in every
            # other round, so that both meet the same load.
            if round_ % 2:
                floor = native_deletion(sc, native_exe, native, c_drive)
            removal, code, started = timed(
                sc, ["wine", INSTALLED + r"\uninstall.exe", "/uninstall", "/s"], c_drive)
            if code != 0:
                sys.exit("the removal ended with %d" % code)
            # The script deletes itself last.
            gone = None
            while script.exists():
                if gone is None and not folder.exists():
                    gone = time.perf_counter() - started
                if time.perf_counter() - started > 120:
                    sys.exit("the self-removal script still runs after 120 s")
                time.sleep(0.002)
            if gone is None and not folder.exists():
                gone = time.perf_counter() - started
            if gone is None:
                stayed.append(sorted(os.listdir(folder)))
                shutil.rmtree(folder)
            if not round_ % 2:
                floor = native_deletion(sc, native_exe, native, c_drive)
            rd, code, _ = timed(sc, ["wine", "cmd", "/c", "rd", "/s", "/q", COPY], c_drive)
            if code != 0 or copy.exists():
                sys.exit("rd /s /q left the copy (exit code %d)" % code)
            rows.append((removal, gone, rd, floor))
            print("round %d: removal %.2f s, until gone %s, rd /s /q %.2f s, native %.2f s"
                  % (round_ + 1, removal, "%.2f s" % gone if gone else "(the folder stayed)", rd,
                     floor), flush=True)

    print("%s: %d listed items (%d folders of %d files and %d others), load %.2f"
          % (exe, entries, FOLDERS, FILES_PER_FOLDER, entries - FOLDERS * (FILES_PER_FOLDER + 1),
             os.getloadavg()[0]))
    print("median of %d rounds; ratios to rd /s /q and to the native deleter within each "
          "round: median (min - max)" % len(rows))
    columns = (("removal", lambda r: r[0]), ("until gone", lambda r: r[1]),
               ("gone less pause", lambda r: r[1] and r[1] - PAUSE))
    print("  %-16s %7.2f s" % ("rd /s /q", statistics.median(r[2] for r in rows)))
    print("  %-16s %7.2f s" % ("native", statistics.median(r[3] for r in rows)))
    for name, value in columns:
        measured = [r for r in rows if value(r)]
        if not measured:
            continue
        to_rd = [value(r) / r[2] for r in measured]
        to_native = [value(r) / r[3] for r in measured]
        print("  %-16s %7.2f s  %5.2f x rd  (%.2f - %.2f)  %5.2f x native  (%.2f - %.2f)"
              % (name, statistics.median(value(r) for r in measured), statistics.median(to_rd),
                 min(to_rd), max(to_rd), statistics.median(to_native), min(to_native),
                 max(to_native)))
    if stayed:
        print("the script left the installation folder in %d of %d rounds, holding %s"
              % (len(stayed), len(rows), stayed))


if __name__ == "__main__":
    main()
