"""The signed-in user's side of an elevated run, under Wine.

Wine gives every process an elevated token, so the program always takes its
elevated course there. These helpers stand in for what an elevated run meets
on Windows: the user's shell, unelevated or not (usershell.exe), and a
recorder in place of the Windows folder's explorer.exe.

    from harness.usershell import start_user_shell, record_explorer, unelevated

    start_user_shell(sc)                 # the desktop gets an unelevated shell
    started = record_explorer(sc)        # C:\\windows\\explorer.exe records
    ...
    started()                            # the command lines it was started with
    sc.run_command(unelevated(sc, '"C:\\...\\uninstall.exe" /setup'))
"""
import time

from . import HarnessError

TOOL = r"C:\tools\usershell.exe"
EXPLORER = r"C:\windows\explorer.exe"


def _tool(sc):
    if not sc.exists(TOOL):
        sc.write(TOOL, sc.bin("usershell.exe"))
    return TOOL


def start_user_shell(sc, elevated=False, seconds=300):
    """A stand-in for the user's shell: a hidden window registered as the
    desktop's shell window, owned by a process with the unelevated token (or,
    elevated, the token every Wine process gets). Returns once it is the
    shell; it ends after seconds, or with the prefix."""
    ready = r"C:\tools\shell-ready.txt"
    if sc.exists(ready):
        sc.unix(ready).unlink()
    sc.start_command('"%s" shell %s%d %s' % (_tool(sc), "--as-is " if elevated else "", seconds,
                                            ready))
    deadline = time.monotonic() + 30
    while not sc.exists(ready) or not sc.read(ready):
        if time.monotonic() > deadline:
            raise HarnessError("the stand-in shell did not start")
        time.sleep(0.2)
    if sc.read(ready) != b"shell":
        raise HarnessError("the stand-in shell could not become the desktop's shell")


def record_explorer(sc):
    """Puts a recorder (the Ondavo.exe stand-in) in place of the Windows
    folder's explorer.exe. Returns a function giving the command lines it
    was started with, in order."""
    sc.write(EXPLORER, sc.bin("Ondavo.exe"))
    log = r"C:\windows\ondavo-starts.txt"

    def started():
        return sc.read(log).decode("latin-1").splitlines() if sc.exists(log) else []
    return started


def unelevated(sc, command_line):
    """The command line, run with the user's unelevated token: the exit code
    of the whole is the program's."""
    return '"%s" run %s' % (_tool(sc), command_line)
