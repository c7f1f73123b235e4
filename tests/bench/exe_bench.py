#!/usr/bin/env python3
"""Prints the size of uninstall.exe against its 64 KiB limit, and the median
wall time of "uninstall.exe /x" (start-up and shut-down, no run mode) against
an empty Win32 program, both started by `wine` in the same prefix, as a ratio.

  tests/bench/exe_bench.py [--runs N] [--build DIR]

DIR is the Windows build (default build/win32). Not a test: it prints figures.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--build", default=str(REPO / "build" / "win32"))
    args = parser.parse_args()
    os.environ["ODA_WIN32_BUILD"] = str(Path(args.build).resolve())
    os.environ.setdefault("ODA_E2E_WORK", str(Path(args.build).resolve() / "e2e"))
    sys.path.insert(0, str(REPO / "tests" / "e2e"))
    import harness

    exe = harness.Scenario.bin("uninstall.exe")
    size = exe.stat().st_size
    limit = 65536
    print("uninstall.exe: %d bytes (%.1f KiB), %d bytes under the limit of %d"
          % (size, size / 1024, limit - size, limit))

    with harness.Scenario("bench") as sc:
        folder = sc.install(files={"empty.exe": sc.bin("empty.exe")})
        cwd = str(sc.unix(folder))
        # A server that stays up between the runs, as it does while a user works.
        subprocess.run(["wineserver", "-p"], env=sc.env, check=True)
        commands = {"uninstall.exe /x": "wine uninstall.exe /x", "empty.exe": "wine empty.exe"}
        medians = {}
        if shutil.which("hyperfine"):
            with tempfile.NamedTemporaryFile(suffix=".json") as report:
                subprocess.run(["hyperfine", "--style", "none", "-N", "--warmup", "5",
                                "--runs", str(args.runs), "--export-json", report.name,
                                *commands.values()],
                               env=sc.env, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
                results = json.load(open(report.name))["results"]
            for name, result in zip(commands, results):
                medians[name] = result["median"]
        else:
            for name, command in commands.items():
                times = []
                for i in range(args.runs + 3):
                    started = time.perf_counter()
                    subprocess.run(command.split(), env=sc.env, cwd=cwd, check=True)
                    if i >= 3:
                        times.append(time.perf_counter() - started)
                medians[name] = statistics.median(times)
    print("median wall time of %d runs under Wine, same prefix:" % args.runs)
    for name, median in medians.items():
        print("  %-18s %8.1f ms" % (name, median * 1000))
    print("  ratio              %8.2f" % (medians["uninstall.exe /x"] / medians["empty.exe"]))


if __name__ == "__main__":
    main()
