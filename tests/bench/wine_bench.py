"""What the Wine benchmarks share: the build and the executable to measure,
and the end-to-end harness that runs it."""
import os
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]


def parse(parser):
    """Adds --build and --exe to the benchmark's own options and parses them;
    returns the options, the harness module and the uninstall.exe to measure."""
    parser.add_argument("--build", default=str(REPO / "build" / "win32"))
    parser.add_argument("--exe", help="the uninstall.exe to measure (default: the build's)")
    args = parser.parse_args()
    os.environ["ODA_WIN32_BUILD"] = str(Path(args.build).resolve())
    os.environ.setdefault("ODA_E2E_WORK", str(Path(args.build).resolve() / "e2e"))
    sys.path.insert(0, str(REPO / "tests" / "e2e"))
    import harness

    exe = Path(args.exe) if args.exe else harness.Scenario.bin("uninstall.exe")
    return args, harness, exe
