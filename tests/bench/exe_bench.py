#!/usr/bin/env python3
"""Prints the size of uninstall.exe against its 64 KiB limit, and the median
wall time of its short runs against an empty Win32 program, all started by
`wine` in the same prefix with a server that stays up, as ratios:

  /x               start-up and shut-down, no run mode
  /wait            its own cost: its time less the 2000 ms pause, against
                   the empty program, and against pause.exe, an empty program
                   that sleeps 2000 ms (Wine's pause itself runs over by some
                   milliseconds), both less the pause
  /uninstall /s    the removal's start: a quiet removal without its list,
                   which ends with exit code 1 having changed nothing
  /setup /s        the silent set-up, with stored choices of every archive
                   type, shell integration and the desktop and Start-menu
                   links (no program group, whose folder window would stay
                   open after each run)

The commands of a group take turns with the empty program, round after
round, so that another load on the machine weighs on all of them alike; each
ratio is the median of the rounds' own ratios. The silent set-up is timed in
a group of its own, since the runs that follow it are slower.

  tests/bench/exe_bench.py [--runs N] [--build DIR] [--exe PATH]

DIR is the Windows build (default build/win32); PATH another uninstall.exe
to measure, such as an older build's. Not a test: it prints figures.
"""
import argparse
import os
import statistics
import subprocess
import time

import wine_bench

PAUSE = 2.0  # seconds of "/wait"


def timings(sc, cwd, commands, runs, warmup):
    """{name: [seconds of each round]} of each "wine ..." command line. A round
    runs every command once, in an order that turns from round to round, so
    that whatever else loads the machine weighs on all of them alike; a
    failing exit code is expected of some."""
    names = list(commands)
    times = {name: [] for name in names}
    for i in range(warmup + runs):
        turn = i % len(names)
        for name in names[turn:] + names[:turn]:
            started = time.perf_counter()
            subprocess.run(commands[name].split(), env=sc.env, cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if i >= warmup:
                times[name].append(time.perf_counter() - started)
    return times


def paired_ratio(times, base):
    """The median over the rounds of each round's time against the same
    round's time of `base`."""
    return statistics.median(t / b for t, b in zip(times, base))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30)
    args, harness, exe = wine_bench.parse(parser)
    size = exe.stat().st_size
    limit = 65536
    print("%s: %d bytes (%.1f KiB), %d bytes under the limit of %d"
          % (exe, size, size / 1024, limit - size, limit))

    with harness.Scenario("bench") as sc:
        # A server that stays up between the runs, as it does while a user works.
        subprocess.run(["wineserver", "-p"], env=sc.env, check=True)
        folder = sc.install(files={"empty.exe": sc.bin("empty.exe"),
                                   "pause.exe": sc.bin("pause.exe"), "uninstall.exe": exe,
                                   "Ondavo.exe": sc.bin("Ondavo.exe")})
        sc.reg_import(r'''
[HKEY_CURRENT_USER\Software\Ondavo\Setup\Links]
"Desktop"=dword:00000001
"StartMenu"=dword:00000001
"Programs"=dword:00000000
''')
        cwd = str(sc.unix(folder))
        short = timings(sc, cwd, {
            "empty.exe": "wine empty.exe",
            "/x": "wine uninstall.exe /x",
            "/uninstall /s": "wine uninstall.exe /uninstall /s",
        }, args.runs, 3)
        # Apart: the runs right after a set-up are slower, whatever they run.
        setup = timings(sc, cwd, {"empty.exe": "wine empty.exe",
                                  "/setup /s": "wine uninstall.exe /setup /s"}, args.runs, 3)
        waits = max(5, args.runs // 3)
        paused = timings(sc, cwd, {"empty.exe": "wine empty.exe", "pause.exe": "wine pause.exe",
                                   "/wait": "wine uninstall.exe /wait"}, waits, 1)

    print("median wall time under Wine, same prefix, the ratio as the median of each"
          " round's (load %.2f):" % os.getloadavg()[0])
    empty = short["empty.exe"]
    rows = [(name, statistics.median(t), paired_ratio(t, empty), args.runs)
            for name, t in short.items()]
    rows.append(("/setup /s", statistics.median(setup["/setup /s"]),
                 paired_ratio(setup["/setup /s"], setup["empty.exe"]), args.runs))
    wait = [t - PAUSE for t in paused["/wait"]]
    pause = [t - PAUSE for t in paused["pause.exe"]]
    rows.append(("/wait less 2000 ms", statistics.median(wait),
                 paired_ratio(wait, paused["empty.exe"]), waits))
    for name, median, ratio, runs in rows:
        print("  %-22s %8.1f ms  %5.2f x empty  (%d runs)" % (name, median * 1000, ratio, runs))
    print("  %-22s %8.1f ms  %5.2f x empty; /wait's own cost %.2f x this"
          % ("pause.exe less 2000 ms", statistics.median(pause) * 1000,
             paired_ratio(pause, paused["empty.exe"]), paired_ratio(wait, pause)))


if __name__ == "__main__":
    main()
