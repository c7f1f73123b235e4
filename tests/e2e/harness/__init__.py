"""End-to-end harness: runs the Windows build under Wine, one fresh prefix per
scenario, and drives its windows through the automation helper odaauto.exe.

    from harness import Scenario, expect_text

    def test_something(sc):            # sc: a fresh Scenario, entered
        sc.install()                    # C:\\Program Files\\Ondavo\\uninstall.exe
        result = sc.run("/x")
        assert result.exit_code == 0

See tests/e2e/README.md for the whole API.
"""
import contextlib
import difflib
import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path, PureWindowsPath

REPO = Path(__file__).resolve().parents[3]
WIN32_BUILD = Path(os.environ.get("ODA_WIN32_BUILD", REPO / "build" / "win32"))
E2E_BIN = Path(os.environ.get("ODA_E2E_BIN", WIN32_BUILD / "tests" / "e2e"))
WORK = Path(os.environ.get("ODA_E2E_WORK", WIN32_BUILD / "e2e"))

DEFAULT_FOLDER = r"C:\Program Files\Ondavo"
VERSIONS = ("win95", "win98", "winme", "nt40", "win2k", "winxp")
SCREEN = "1024x768x24"

# Bump when the template recipe below changes; the template is made again.
TEMPLATE_RECIPE = "5"
TEMPLATE_SETTINGS = [
    # Wine's menu builder would turn the links a run makes into desktop
    # entries, menus, icons and file types in the Unix user's home. Off in the
    # prefix itself too, for whoever runs a kept prefix by hand.
    (r"HKCU\Software\Wine\DllOverrides", "winemenubuilder.exe", "REG_SZ", ""),
    # Wine draws the windows' frames and captions itself: there is no window
    # manager on the test display.
    (r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N"),
    # A crash ends the process instead of opening a debugger dialog that
    # would wait for ever.
    (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
]


SHELL_FOLDERS = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"


def _unescape(text):
    """The helper's sz text back to the stored string."""
    out, i = [], 0
    simple = {"\\": "\\", "n": "\n", "r": "\r", "t": "\t"}
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in simple:
            out.append(simple[text[i + 1]])
            i += 2
        elif text.startswith("\\x", i) and i + 4 <= len(text):
            out.append(chr(int(text[i + 2:i + 4], 16)))
            i += 4
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def link_places(sc):
    """Where the set-up puts its links and program groups in sc's prefix."""
    return {
        "desktop link": sc.shell_folder("Desktop") + r"\Ondavo.lnk",
        "start menu link": sc.shell_folder("Start Menu") + r"\Ondavo.lnk",
        "user group": sc.shell_folder("Programs") + r"\Ondavo",
        "common group": sc.shell_folder("Common Programs", common=True) + r"\Ondavo",
    }


class HarnessError(AssertionError):
    """A scenario failed: a wait or a run timed out, a helper reported an error."""


def log(*words):
    print("[e2e]", *words, file=sys.stderr, flush=True)


# No Mono or Gecko installer, and no menu builder: nothing a prefix does may
# reach the Unix user's home (menus, desktop entries, icons, file types).
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def _wine_env(prefix=None, display=None, extra=None):
    env = dict(os.environ)
    env.update(WINEARCH="win32", WINEDEBUG=env.get("ODA_WINEDEBUG", "-all"),
               WINEDLLOVERRIDES=DLL_OVERRIDES)
    env.setdefault("LANG", "C.UTF-8")
    env.pop("LC_ALL", None)
    if prefix is not None:
        env["WINEPREFIX"] = str(prefix)
    if display is not None:
        env["DISPLAY"] = display
    if extra:
        env.update(extra)
    return env


def _pid_alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


# ---- the X server ----------------------------------------------------------------

DISPLAY_FILE = WORK / "display"


def screen_for(dpi):
    """The screen of a display at this DPI: SCREEN's room in pixels at 96 DPI,
    so that dialogs have as much room as there."""
    width, height, depth = (int(n) for n in SCREEN.split("x"))
    return "%dx%dx%d" % (width * dpi // 96, height * dpi // 96, depth)


def start_xvfb(log_path, screen=SCREEN):
    """Starts an Xvfb on a free display; returns (":N", pid)."""
    read_end, write_end = os.pipe()
    log_path.parent.mkdir(parents=True, exist_ok=True)
    with open(log_path, "ab") as log_file:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log_file, stderr=log_file,
            start_new_session=True)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        raise HarnessError("Xvfb did not start; see %s" % log_path)
    return ":" + number.decode().strip(), proc.pid


def shared_display():
    """The display of the test run recorded by `ctl.py setup`, if it still runs."""
    try:
        display, pid = DISPLAY_FILE.read_text().split()
        pid = int(pid)
    except (OSError, ValueError):
        return None
    if _pid_alive(pid) and Path("/tmp/.X11-unix/X" + display.lstrip(":")).exists():
        return display
    return None


def start_shared_display():
    display = shared_display()
    if display:
        return display
    display, pid = start_xvfb(WORK / "xvfb.log")
    DISPLAY_FILE.parent.mkdir(parents=True, exist_ok=True)
    DISPLAY_FILE.write_text("%s %d\n" % (display, pid))
    return display


def stop_shared_display():
    try:
        _, pid = DISPLAY_FILE.read_text().split()
        os.kill(int(pid), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    with contextlib.suppress(OSError):
        DISPLAY_FILE.unlink()


# ---- the template prefix -------------------------------------------------------------

TEMPLATE = WORK / "template"
TEMPLATE_STAMP = WORK / "template.stamp"


def _template_inputs():
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    settings = ";".join("%s|%s|%s|%s" % s for s in TEMPLATE_SETTINGS)
    return "recipe %s\n%s\n%s\n" % (TEMPLATE_RECIPE, version, settings)


def _private_user_folders(prefix):
    """Wine links the user's Desktop, Documents and the like to the Unix home
    folder; a test prefix gets folders of its own, so that no link or file a
    scenario makes lands outside it."""
    users = Path(prefix) / "drive_c" / "users"
    for user in users.iterdir() if users.is_dir() else ():
        for entry in user.iterdir():
            if entry.is_symlink():
                entry.unlink()
                entry.mkdir()


def ensure_template():
    """Makes the template prefix once; later calls reuse it while the Wine
    version and the recipe are unchanged. Safe to call from parallel tests."""
    WORK.mkdir(parents=True, exist_ok=True)
    inputs = _template_inputs()
    with open(WORK / "template.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if TEMPLATE.is_dir() and TEMPLATE_STAMP.exists() and TEMPLATE_STAMP.read_text() == inputs:
            return TEMPLATE
        log("making the template prefix", TEMPLATE)
        shutil.rmtree(TEMPLATE, ignore_errors=True)
        TEMPLATE_STAMP.unlink(missing_ok=True)
        building = WORK / "template.new"
        shutil.rmtree(building, ignore_errors=True)
        # No display: wineboot needs none, and it keeps its windows away.
        env = _wine_env(building)
        env.pop("DISPLAY", None)
        started = time.monotonic()
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=600,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for key, name, kind, data in TEMPLATE_SETTINGS:
            subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"],
                           env=env, check=True, timeout=120,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, timeout=600)
        _private_user_folders(building)
        building.rename(TEMPLATE)
        TEMPLATE_STAMP.write_text(inputs)
        log("template ready in %.1f s" % (time.monotonic() - started))
        return TEMPLATE


# ---- results and assertions -------------------------------------------------------------

class Result:
    """The end of a run: exit_code, elapsed seconds, and the helper's output."""

    def __init__(self, exit_code, elapsed, output=""):
        self.exit_code = exit_code
        self.elapsed = elapsed
        self.output = output

    def __repr__(self):
        return "Result(exit_code=%r, elapsed=%.2f)" % (self.exit_code, self.elapsed)


def expect_text(expected, actual, what="text"):
    """Fails with a unified diff when two texts differ."""
    if expected == actual:
        return
    diff = "\n".join(difflib.unified_diff(
        expected.splitlines(), actual.splitlines(), "expected " + what, "actual " + what,
        lineterm=""))
    raise AssertionError("%s differs:\n%s" % (what, diff or "(only line ends differ: %r vs %r)"
                                              % (expected, actual)))


def expect_equal(expected, actual, what="value"):
    """Fails showing both values, and a diff of their pretty forms when long."""
    if expected == actual:
        return
    left = json.dumps(expected, indent=1, sort_keys=True, default=str)
    right = json.dumps(actual, indent=1, sort_keys=True, default=str)
    if left.count("\n") > 3 or right.count("\n") > 3:
        expect_text(left, right, what)
    raise AssertionError("%s: expected %r, got %r" % (what, expected, actual))


def reg_text(*lines):
    """A registry dump from lines, to compare with Scenario.reg_dump()."""
    return "".join(line + "\n" for line in lines)


# ---- a scenario ----------------------------------------------------------------------------

class Process:
    """A program started in the background by Scenario.start()."""

    def __init__(self, scenario, popen, output, what, started):
        self._scenario = scenario
        self._popen = popen
        self._output = output
        self._what = what
        self._started = started

    def running(self):
        return self._popen.poll() is None

    def wait(self, timeout=60):
        """Waits for the end and returns its Result; on timeout the prefix is
        ended and the test fails."""
        try:
            self._popen.wait(timeout)
        except subprocess.TimeoutExpired:
            self._scenario._timed_out("%s did not end within %s s" % (self._what, timeout))
        elapsed = time.monotonic() - self._started
        self._output.seek(0)
        output = self._output.read()
        self._output.close()
        return self._scenario._result(self._popen.returncode, output, elapsed, self._what)


class Scenario:
    """One fresh Wine prefix, copied from the template, with helpers to set
    it up, run the executable, drive its windows and look at the outcome.

    Use as a context manager; the prefix is deleted on leaving unless the
    environment variable ODA_KEEP is 1 (always keep) or "fail" (keep when the
    scenario failed)."""

    def __init__(self, name="manual", version=None, locale=None, display=None, keep=False,
                 dpi=None):
        """name: folder of the prefix and screenshots; version: as for
        set_windows_version; locale: LANG for Wine (its ANSI code page follows
        it); display: an X display to use instead of the run's Xvfb; keep:
        leave the prefix in place afterwards; dpi: as for set_dpi, on an Xvfb
        of its own as much larger as the DPI (unless display names one)."""
        self.name = name
        self.version = version
        self.locale = locale
        self.dpi = dpi
        self.keep = keep
        self.leave_running = False  # keep the prefix's programs running on leaving
        self.root = WORK / "runs" / name
        self.prefix = self.root / "prefix"
        self.shots = WORK / "screenshots" / name
        self.display = display
        self._own_xvfb = None
        self._shot_count = 0
        self._reg_count = 0
        self.exe = None  # Windows path of the installed uninstall.exe

    # -- life -------------------------------------------------------------------------

    def __enter__(self):
        template = ensure_template()
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.shots, ignore_errors=True)
        self.root.mkdir(parents=True)
        subprocess.run(["cp", "-a", "--reflink=auto", str(template), str(self.prefix)], check=True)
        scaled = self.dpi and self.dpi != 96
        self.display = self.display or (None if scaled else shared_display())
        if not self.display:
            self.display, self._own_xvfb = start_xvfb(
                self.root / "xvfb.log", screen_for(self.dpi) if scaled else SCREEN)
        self.env = _wine_env(self.prefix, self.display,
                             {"LANG": self.locale} if self.locale else None)
        if self.version:
            self.set_windows_version(self.version)
        if self.dpi:
            self.set_dpi(self.dpi)
        return self

    def __exit__(self, kind, value, trace):
        failed = kind is not None
        if failed and not isinstance(value, KeyboardInterrupt):
            with contextlib.suppress(Exception):
                log("screenshot at failure:", self.screenshot("failure"))
        if not self.leave_running:
            self.kill()
        if self._own_xvfb:
            with contextlib.suppress(OSError):
                os.kill(self._own_xvfb, signal.SIGTERM)
        keep = os.environ.get("ODA_KEEP", "")
        if self.keep or keep == "1" or (keep == "fail" and failed):
            log("kept prefix", self.prefix, "(WINEPREFIX=%s DISPLAY=%s)" % (self.prefix, self.display))
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    # -- paths ---------------------------------------------------------------------------

    def unix(self, winpath):
        """The Unix path of a Windows path in the prefix (drive C:). Existing
        components are matched regardless of letter case, as Windows does."""
        p = PureWindowsPath(winpath)
        if p.drive.upper() != "C:":
            raise ValueError("only drive C: lives in the prefix: %s" % winpath)
        current = self.prefix / "drive_c"
        for part in p.parts[1:]:
            candidate = current / part
            if not candidate.exists() and current.is_dir():
                for entry in os.listdir(current):
                    if entry.lower() == part.lower():
                        candidate = current / entry
                        break
            current = candidate
        return current

    def win(self, unixpath):
        """The Windows path of a Unix path inside the prefix's drive C:."""
        rel = Path(unixpath).resolve().relative_to((self.prefix / "drive_c").resolve())
        return "C:\\" + "\\".join(rel.parts)

    @staticmethod
    def bin(name):
        """A test program built with the Windows target (Ondavo.exe, odalng.dll,
        empty.exe, odaauto.exe), or the executable itself (uninstall.exe)."""
        path = WIN32_BUILD / name if name == "uninstall.exe" else E2E_BIN / name
        if not path.exists():
            raise HarnessError("%s is not built (looked in %s)" % (name, path))
        return path

    # -- files ---------------------------------------------------------------------------------

    def write(self, winpath, content):
        """Writes a file: bytes as they are, str as UTF-8, Path copied."""
        target = self.unix(winpath)
        target.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, Path):
            shutil.copyfile(content, target)
        elif isinstance(content, str):
            target.write_bytes(content.encode("utf-8"))
        else:
            target.write_bytes(content)
        return target

    def read(self, winpath):
        return self.unix(winpath).read_bytes()

    def exists(self, winpath):
        return self.unix(winpath).exists()

    def listing(self, winfolder):
        """Sorted relative paths under a folder, folders with a trailing "\\";
        None when the folder does not exist."""
        base = self.unix(winfolder)
        if not base.is_dir():
            return None
        out = []
        for dirpath, dirnames, filenames in os.walk(base):
            rel = Path(dirpath).relative_to(base)
            for d in dirnames:
                out.append("\\".join((rel / d).parts) + "\\")
            for f in filenames:
                out.append("\\".join((rel / f).parts))
        return sorted(out, key=str.lower)

    def install(self, folder=DEFAULT_FOLDER, files=None, exe=True):
        """Makes an installation folder holding uninstall.exe (unless exe is
        False) and the given files: {relative Windows path: content}, content
        as for write(); a name ending in "\\" makes a folder. Returns the
        folder's Windows path and remembers the exe's path for run()."""
        base = self.unix(folder)
        base.mkdir(parents=True, exist_ok=True)
        if exe:
            shutil.copyfile(self.bin("uninstall.exe"), base / "uninstall.exe")
            self.exe = folder.rstrip("\\") + "\\uninstall.exe"
        for name, content in (files or {}).items():
            path = folder.rstrip("\\") + "\\" + name
            if name.endswith("\\"):
                self.unix(path).mkdir(parents=True, exist_ok=True)
            else:
                self.write(path, content)
        return folder

    # -- Wine ----------------------------------------------------------------------------------

    def wine(self, *args, timeout=120, check=True, cwd=None):
        """Runs `wine ARGS` in the prefix; returns the CompletedProcess."""
        return self._command(["wine", *args], timeout, check, cwd)

    def _command(self, argv, timeout, check, cwd=None):
        # Output goes to files, not pipes: Wine's server and services started
        # by a command inherit its descriptors and would hold a pipe open.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            popen = subprocess.Popen(argv, env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=err)
            try:
                popen.wait(timeout)
            except subprocess.TimeoutExpired:
                self._timed_out("%s did not end within %s s" % (" ".join(map(str, argv[:4])),
                                                                 timeout))
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(argv, popen.returncode, out.read(), err.read())
        if check and done.returncode != 0:
            raise HarnessError("%s ended with %d:\n%s%s" % (
                " ".join(map(str, argv)), done.returncode,
                done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")))
        return done

    def _timed_out(self, message):
        with contextlib.suppress(Exception):
            message += "; screenshot " + str(self.screenshot("timeout"))
        with contextlib.suppress(Exception):
            message += "; windows:\n" + self.auto("windows", timeout=20)
        self.kill()
        raise HarnessError(message)

    def kill(self):
        """Ends every process of the prefix (wineserver -k) and waits until
        its server is gone: a command started while it is still going down
        may fail at once."""
        if not self.prefix.exists():
            return
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def pids_of(self, program):
        """Unix ids of this prefix's processes running a program whose path
        ends in program, such as "uninstall.exe"."""
        marker = ("WINEPREFIX=%s" % self.prefix).encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    if not f.read().split(b"\0")[0].lower().endswith(program.lower().encode()):
                        continue
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if marker in f.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                continue
        return pids

    def kill_when(self, condition, process, program="uninstall.exe", timeout=60):
        """Kills the program at once when condition() holds, as a crash or the
        task manager would, then ends every other process of the prefix. The
        condition is tested every millisecond: look at Unix paths (sc.unix),
        not through Wine. False, and nothing killed, when the run ended first."""
        deadline = time.monotonic() + timeout
        pids = []
        while not condition():
            if not process.running():
                return False
            if time.monotonic() > deadline:
                self._timed_out("the moment to kill did not come within %s s" % timeout)
            pids = pids or self.pids_of(program)
            time.sleep(0.001)
        for pid in pids or self.pids_of(program):
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        self.kill()
        return True

    def wait_idle(self, timeout=60):
        """Waits until every process of the prefix has ended (wineserver -w)."""
        self._command(["wineserver", "-w"], timeout, False)

    def set_windows_version(self, version):
        """The Windows version Wine poses as: win95, win98, winme, nt40, win2k, winxp."""
        if version not in VERSIONS:
            raise ValueError("unknown version %r" % version)
        self.reg_add(r"HKCU\Software\Wine", "Version", version)
        self.version = version

    def set_dpi(self, dpi):
        """The display's DPI as Wine gives it to programs (96, 120, 144, 192),
        which fonts, dialog units and icon sizes follow: HKCU\\Control
        Panel\\Desktop LogPixels. Wine reads it as its server starts, so the
        prefix's server is ended here and the next command starts it anew."""
        self.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", int(dpi), "REG_DWORD")
        self.kill()
        self.dpi = dpi

    # -- running the executable -----------------------------------------------------------------

    def command_line(self, tail, exe=None):
        exe = exe or self.exe
        if not exe:
            raise HarnessError("nothing installed: call install() first")
        return '"%s"%s' % (exe, " " + tail if tail else "")

    def _exec_argv(self, command_line, cwd):
        return ["wine", str(self.bin("odaauto.exe")), "exec", "--cwd", cwd, command_line]

    def _default_cwd(self, exe):
        return str(PureWindowsPath(exe or self.exe).parent)

    def run(self, tail="", cwd=None, exe=None, timeout=60):
        """Runs the executable with this exact command-line tail (what follows
        the quoted program path and one blank) in the given current folder
        (default: the installation folder) and waits. A run that outlives the
        timeout ends the prefix and fails the test."""
        return self.run_command(self.command_line(tail, exe), cwd or self._default_cwd(exe), timeout)

    def run_command(self, command_line, cwd="C:\\", timeout=60):
        """Runs an exact Windows command line in the prefix and waits."""
        started = time.monotonic()
        done = self._command(self._exec_argv(command_line, cwd), timeout, False,
                             cwd=self._unix_cwd(cwd))
        return self._result(done.returncode, done.stdout, time.monotonic() - started, command_line)

    def libraries_loaded(self, tail="", exe=None):
        """Runs `wine EXE TAIL` in the exe's folder with Wine's loader tracing
        on; returns (exit code, the file names, in lower case, of every library
        that the program's main thread loaded, the program included)."""
        exe = exe or self.exe
        folder = PureWindowsPath(exe).parent
        saved = self.env
        self.env = dict(saved, WINEDEBUG="+loaddll")
        try:
            done = self._command(["wine", PureWindowsPath(exe).name, *tail.split()], 60, False,
                                 cwd=str(self.unix(str(folder))))
        finally:
            self.env = saved
        # "0118:trace:loaddll:build_module Loaded L"C:\\...\\kernel32.dll" at ...":
        # the program's thread is the one that loaded the program.
        name = PureWindowsPath(exe).name.lower()
        thread, loaded = None, set()
        for line in done.stderr.decode("utf-8", "replace").splitlines():
            if ":loaddll:" not in line or ' Loaded L"' not in line:
                continue
            library = line.split(' Loaded L"', 1)[1].split('"', 1)[0].split("\\")[-1].lower()
            if thread is None and library == name:
                thread = line.split(":", 1)[0]
            if thread is not None and line.split(":", 1)[0] == thread:
                loaded.add(library)
        if thread is None:
            raise HarnessError("%s %s: the loader never reported the program" % (exe, tail))
        return done.returncode, loaded

    def start(self, tail="", cwd=None, exe=None):
        """Starts the executable in the background; returns a Process."""
        return self.start_command(self.command_line(tail, exe), cwd or self._default_cwd(exe))

    def start_command(self, command_line, cwd="C:\\"):
        output = tempfile.TemporaryFile()
        started = time.monotonic()
        popen = subprocess.Popen(self._exec_argv(command_line, cwd), env=self.env,
                                 cwd=self._unix_cwd(cwd), stdin=subprocess.DEVNULL,
                                 stdout=output, stderr=subprocess.DEVNULL)
        return Process(self, popen, output, command_line, started)

    def _unix_cwd(self, cwd):
        path = self.unix(cwd) if cwd.upper().startswith("C:") else None
        return str(path) if path and path.is_dir() else None

    def _result(self, returncode, output, elapsed, what):
        text = (output or b"").decode("utf-8", "replace").replace("\r", "")
        code = None
        for line in text.splitlines():
            if line.startswith("exit="):
                code = int(line[5:])
            elif line.startswith("error:"):
                raise HarnessError("%s: %s" % (what, line))
        if code is None:
            raise HarnessError("%s: no exit code reported (helper ended with %s):\n%s"
                               % (what, returncode, text))
        return Result(code, elapsed, text)

    # -- the automation helper ----------------------------------------------------------------------

    def auto(self, *words, timeout=60, check=True):
        """Runs odaauto.exe with these words; returns its output. Several
        commands may be chained with ";" (their outputs are separated by
        "\\x1e\\n"). With check, a non-zero end fails the test with the
        helper's message, a screenshot and the list of windows."""
        argv = ["wine", str(self.bin("odaauto.exe")), *map(str, words)]
        done = self._command(argv, timeout, False)
        # The helper reports its own failures on its output. A failure with
        # none is Wine's: just after a kill, a new server may not take the
        # first program yet. Start it once more.
        if done.returncode != 0 and not done.stdout.strip():
            time.sleep(1)
            done = self._command(argv, timeout, False)
        out = done.stdout.decode("utf-8", "replace").replace("\r", "")
        if check and done.returncode != 0:
            message = "odaauto %s: %s" % (" ".join(map(str, words)), out.strip() or "%d, %s" % (
                done.returncode, done.stderr.decode("utf-8", "replace").strip()[-500:]))
            with contextlib.suppress(Exception):
                message += "; screenshot " + str(self.screenshot("auto-failure"))
            if words and words[0] != "windows":
                with contextlib.suppress(Exception):
                    message += "; windows:\n" + self.auto("windows", timeout=20, check=False)
            raise HarnessError(message)
        return out

    def wait_window(self, caption, timeout=20, cls=None):
        """Waits for a visible top-level window with this exact caption;
        returns its handle as "#hex", usable in place of a caption."""
        words = ["wait", caption, "--timeout", int(timeout * 1000)]
        if cls:
            words += ["--class", cls]
        return "#" + self.auto(*words, timeout=timeout + 30).strip()[2:]

    def wait_gone(self, caption, timeout=20):
        self.auto("gone", caption, "--timeout", int(timeout * 1000), timeout=timeout + 30)

    def windows(self):
        """The visible top-level windows, as dictionaries."""
        return [json.loads(line) for line in self.auto("windows").splitlines() if line.strip()]

    def window_info(self, caption, control_id=None):
        """A window's (or one control's) class, text, style, exstyle (hex
        strings), rect in screen coordinates; a control also has its id and
        client_rect in the dialog's client coordinates; a top-level window
        has client_size, client_origin and pid."""
        words = ["info", caption] + ([control_id] if control_id is not None else [])
        return json.loads(self.auto(*words))

    def controls(self, caption):
        """The direct children of a window in Z order (the template's order)."""
        return json.loads(self.auto("controls", caption))

    def text(self, caption, control_id):
        return json.loads(self.auto("text", caption, control_id))

    def get_check(self, caption, control_id):
        return int(self.auto("getcheck", caption, control_id))

    def set_check(self, caption, control_id, state):
        """Clicks a check box until it is ticked (1) or clear (0)."""
        return int(self.auto("setcheck", caption, control_id, int(state)))

    def click(self, caption, control_id):
        """Clicks a button (BM_CLICK, posted: it does not wait for the dialog)."""
        self.auto("click", caption, control_id)

    def command(self, caption, control_id):
        """Posts WM_COMMAND with this id to the window."""
        self.auto("command", caption, control_id)

    def close(self, caption):
        """The close box: WM_SYSCOMMAND SC_CLOSE, posted."""
        self.auto("close", caption)

    def key(self, caption, key):
        """Types a key (esc, f1, enter, space, tab or a virtual-key number)
        into the window, brought to the foreground first."""
        self.auto("key", caption, key)

    def system_metric(self, index):
        """GetSystemMetrics(index) in the prefix, e.g. 8 for SM_CYDLGFRAME."""
        return int(self.auto("metric", index))

    def message_box_text(self, caption, timeout=20):
        """Waits for a message box with this caption and returns its text."""
        return json.loads(self.auto("msgbox", caption, "--timeout", int(timeout * 1000),
                                    timeout=timeout + 30))

    # -- registry ------------------------------------------------------------------------------

    def reg_add(self, key, name=None, data="", kind="REG_SZ"):
        """Adds a value (name None: the key's default value) through `reg add`."""
        argv = ["reg", "add", key] + (["/ve"] if name is None else ["/v", name])
        argv += ["/t", kind, "/d", str(data), "/f"]
        self.wine(*argv)

    def reg_delete(self, key, name=None):
        argv = ["reg", "delete", key] + ([] if name is None else ["/v", name]) + ["/f"]
        self.wine(*argv, check=False)

    def reg_import(self, text):
        """Imports .reg text through `regedit /S`. Without a header, REGEDIT4
        is assumed; "Windows Registry Editor Version 5.00" text is stored as
        UTF-16 as regedit expects."""
        self._reg_count += 1
        winpath = "C:\\e2e-import-%d.reg" % self._reg_count
        body = text.lstrip()
        if body.startswith("Windows Registry Editor"):
            data = ("\ufeff" + body.replace("\r\n", "\n").replace("\n", "\r\n")).encode("utf-16-le")
        else:
            if not body.startswith("REGEDIT4"):
                body = "REGEDIT4\n\n" + body
            data = body.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252")
        self.write(winpath, data)
        self.wine("regedit", "/S", winpath)
        self.unix(winpath).unlink()

    def reg_dump(self, *keys):
        """The subtrees under these keys (root names HKCR, HKCU, HKLM, HKU or
        their long forms) in the helper's sorted text: "[ROOT\\path]" lines,
        each followed by its values as name=type:data, default value as @;
        a missing key prints nothing."""
        return self.auto("regdump", *keys)

    def reg_string(self, key, name=None):
        """A string value as stored (name None: the default value), or None
        when the key or the value is missing."""
        label = "@" if name is None else '"%s"' % name
        headers = 0
        for line in self.reg_dump(key).splitlines():
            if line.startswith("["):
                headers += 1
                if headers > 1:
                    break  # the key's own values come before its subkeys
            elif line.startswith(label + "=sz:"):
                return _unescape(line[len(label) + 4:])
        return None

    def shell_folder(self, name, common=False):
        """A folder of the shell as Wine records it, such as "Desktop" or,
        with common, the all-users "Common Programs"."""
        root = "HKLM" if common else "HKCU"
        path = self.reg_string(root + "\\" + SHELL_FOLDERS, name)
        if path is None:
            raise HarnessError("no shell folder %s" % name)
        return path

    # -- screenshots ------------------------------------------------------------------------------

    def screenshot(self, name="screen"):
        """Saves the whole display as a PNG in the build tree; returns its path."""
        self.shots.mkdir(parents=True, exist_ok=True)
        self._shot_count += 1
        path = self.shots / ("%02d-%s.png" % (self._shot_count, name))
        subprocess.run(["import", "-display", self.display, "-window", "root", str(path)],
                       check=True, timeout=60, capture_output=True)
        return path
