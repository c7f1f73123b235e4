#!/usr/bin/env python3
"""Runs the end-to-end scenarios.

  ctl.py setup                      start the run's X server, make the template prefix
  ctl.py cleanup                    stop the run's X server
  ctl.py run FILE [FUNCTION ...]    run scenario functions (all test_* when none given)
  ctl.py run FILE -k TEXT           run the functions whose name holds TEXT

A scenario function taking one argument gets a fresh, entered Scenario named
<file>.<function>; one taking none manages its own.
"""
import importlib.util
import inspect
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import harness  # noqa: E402


def load(path):
    path = Path(path).resolve()
    found = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(found)
    sys.path.insert(0, str(path.parent))
    found.loader.exec_module(module)
    return module


def run_one(module, short, name):
    function = getattr(module, name)
    started = time.monotonic()
    print("=== %s.%s" % (short, name), flush=True)
    try:
        if len(inspect.signature(function).parameters) == 1:
            with harness.Scenario("%s.%s" % (short, name[5:] if name.startswith("test_") else name)) as sc:
                function(sc)
        else:
            function()
    except Exception:
        traceback.print_exc()
        print("--- FAIL %s.%s (%.1f s)" % (short, name, time.monotonic() - started), flush=True)
        return False
    print("--- ok %s.%s (%.1f s)" % (short, name, time.monotonic() - started), flush=True)
    return True


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    if argv[0] == "setup":
        print("display", harness.start_shared_display())
        print("template", harness.ensure_template())
        return 0
    if argv[0] == "cleanup":
        harness.stop_shared_display()
        return 0
    if argv[0] == "run" and len(argv) >= 2:
        module = load(argv[1])
        short = Path(argv[1]).stem
        short = short[5:] if short.startswith("test_") else short
        names = argv[2:]
        if len(names) == 2 and names[0] == "-k":
            names = [n for n in dir(module) if n.startswith("test_") and names[1] in n]
        elif not names:
            names = [n for n, _ in inspect.getmembers(module, inspect.isfunction)
                     if n.startswith("test_")]
            names.sort(key=lambda n: getattr(module, n).__code__.co_firstlineno)
        failed = [n for n in names if not run_one(module, short, n)]
        if failed:
            print("FAILED:", ", ".join(failed))
        return 1 if failed or not names else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
