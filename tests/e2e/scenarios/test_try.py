"""scripts/try as a user runs it: nothing it does may reach the Unix home."""
import os
import shutil
import subprocess
import sys
import tempfile

from harness import REPO, WIN32_BUILD, WORK, expect_equal

NAME = "try.home"


def test_try_writes_nothing_into_home():
    # A fresh, empty home, and no desktop session: try runs silently under Xvfb.
    with tempfile.TemporaryDirectory(prefix="oda-home-") as home:
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")}
        env.update(HOME=home, ODA_WIN32_BUILD=str(WIN32_BUILD), ODA_TRY_NAME=NAME)
        try:
            with tempfile.TemporaryFile() as out:
                done = subprocess.run([sys.executable, str(REPO / "scripts" / "lib" / "try.py")],
                                      env=env, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT, timeout=600)
                out.seek(0)
                report = out.read().decode("utf-8", "replace")
            assert done.returncode == 0, report
            assert "Ondavo.lnk" in report, "the demo made no links:\n" + report
            written = sorted(os.path.relpath(os.path.join(folder, name), home)
                             for folder, folders, files in os.walk(home)
                             for name in folders + files)
            expect_equal([], written, "what scripts/try wrote into the home folder")
        finally:
            shutil.rmtree(WORK / "runs" / NAME, ignore_errors=True)
