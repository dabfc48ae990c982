"""Core of the Wine test bed: configuration, the fixed wine environment, text and path helpers.
Used by winebed.py (the API and command line) and winebed_fixture.py (set-up and tear-down)."""

import fcntl
import json
import os
import re
import shutil
import signal
import subprocess
import time
from typing import Dict, Iterable, List, Optional, Sequence

CONFIG_ENV = "QARN_WINEBED_CONFIG"
KEEP_ENV = "QARN_WINEBED_KEEP"
# What a test asks for: "pair" leases a prefix pair of its own (set by CMake for the tests that
# use the Windows Installer or the installer's mutex); otherwise the test runs in the shared pair.
LEASE_ENV = "QARN_WINEBED_LEASE"
# Work by hand in another pair than the shared one (0).
PAIR_ENV = "QARN_WINEBED_PAIR"
# The pair ctest's resource allocation gave the test ("id:3,slots:1"), with the resource spec
# file of the Windows build (make test passes it).
CTEST_PAIR_ENV = "CTEST_RESOURCE_GROUP_0_WINEBED_PAIRS"
# How often a test without a pair from ctest looks for a free one.
LEASE_POLL_SECONDS = 0.2
BOX_TITLE = "Quarnell Installer"
# No Mono and Gecko prompts, no menu entries or file associations written into $HOME.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
PREFIXES = {"64": {"dir": "prefix64", "winearch": None}, "32": {"dir": "prefix32", "winearch": "win32"}}
# Slack on top of a run's own time-out before the Linux side gives up on the wine process.
HOST_TIMEOUT_SLACK = 30


class WineBedError(Exception):
    """The test bed itself failed (not the program under test)."""



def utf16_units(text: str) -> List[int]:
    """UTF-16 code units of a str; lone surrogates in the str stay lone units."""
    data = text.encode("utf-16-le", "surrogatepass")
    return [data[i] | (data[i + 1] << 8) for i in range(0, len(data), 2)]


def units_to_hex(units: Iterable[int]) -> str:
    return "".join("%04x" % u for u in units)


def hex_to_units(hex_text: str) -> List[int]:
    hex_text = hex_text.strip()
    if len(hex_text) % 4:
        raise ValueError("hex UTF-16 text needs four digits per unit: %r" % hex_text)
    return [int(hex_text[i:i + 4], 16) for i in range(0, len(hex_text), 4)]


def units_to_str(units: Iterable[int]) -> str:
    """The str of UTF-16 units; unpaired surrogates become lone surrogate characters."""
    data = b"".join(bytes((u & 0xff, u >> 8)) for u in units)
    return data.decode("utf-16-le", "surrogatepass")


def quote_arg(arg: str) -> str:
    """Quotes one argument the way the Microsoft C run-time splits it again."""
    if arg and not any(c in arg for c in ' \t\n\v"'):
        return arg
    out = '"'
    backslashes = 0
    for c in arg:
        if c == "\\":
            backslashes += 1
        elif c == '"':
            out += "\\" * (2 * backslashes + 1) + '"'
            backslashes = 0
        else:
            out += "\\" * backslashes + c
            backslashes = 0
    return out + "\\" * (2 * backslashes) + '"'


def build_cmdline(argv: Sequence[str]) -> str:
    return " ".join(quote_arg(a) for a in argv)


def windows_path(path: str) -> str:
    """Windows form of a Linux path (drive Z: is the Linux root); Windows paths stay."""
    if re.match(r"^[A-Za-z]:[\\/]", path) or path.startswith("\\\\"):
        return path
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _pid_alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def _read(path: str) -> bytes:
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


class Config:
    def __init__(self, path: Optional[str] = None):
        path = path or os.environ.get(CONFIG_ENV)
        if not path:
            raise WineBedError("no test bed configuration: set %s to <windows build>/winebed/config.json"
                               % CONFIG_ENV)
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            raise WineBedError("cannot read test bed configuration %s: %s" % (path, e))
        self.path = path
        self.source_dir = data["source_dir"]
        self.build_dir = data["build_dir"]
        self.bin_dir = data["bin_dir"]
        self.run_dir = data["run_dir"]
        self.samples_dir = data["samples_dir"]
        self.objdump = data.get("objdump", "i686-w64-mingw32-objdump")
        self.wine = data.get("wine") or shutil.which("wine") or "wine"
        self.wineserver = data.get("wineserver") or ""
        self.xvfb = data.get("xvfb") or shutil.which("Xvfb") or "Xvfb"
        # Pair 0 is shared by the tests that need no prefix of their own; pairs 1..leased_pairs
        # are leased, one test at a time each.
        self.leased_pairs = int(data.get("leased_pairs", 0))
        self.pair = 0
        if not self.wineserver:
            for candidate in ("/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver32"):
                if os.access(candidate, os.X_OK):
                    self.wineserver = candidate
                    break
            else:
                self.wineserver = shutil.which("wineserver") or "wineserver"

    @property
    def state_path(self) -> str:
        return os.path.join(self.run_dir, "state.json")

    @property
    def log_dir(self) -> str:
        return os.path.join(self.run_dir, "logs")

    @property
    def all_pairs(self) -> List[int]:
        return list(range(self.leased_pairs + 1))

    def pair_dir(self, pair: int) -> str:
        return os.path.join(self.run_dir, "pair%d" % pair)

    def prefix_path(self, prefix: str, pair: Optional[int] = None) -> str:
        """The prefix PREFIX ("64" or "32") of PAIR (default: the pair this process uses)."""
        if prefix not in PREFIXES:
            raise WineBedError("unknown prefix %r (use one of %s)" % (prefix, ", ".join(PREFIXES)))
        return os.path.join(self.pair_dir(self.pair if pair is None else pair), PREFIXES[prefix]["dir"])


# The lease of this process: (pair, open lock file); held until the process ends.
_lease: Optional[tuple] = None


def _try_lock(cfg: Config, pair: int, wait: bool):
    f = open(os.path.join(cfg.pair_dir(pair), "lease.lock"), "a")
    try:
        fcntl.flock(f, fcntl.LOCK_EX if wait else fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        f.close()
        return None
    return f


def _hold(pair: int, lock) -> int:
    global _lease
    _lease = (pair, lock)
    # Programs the test starts (a helper that uses the bed, say) work in the same pair, under
    # this process's lease.
    os.environ[LEASE_ENV] = "inherited"
    os.environ[PAIR_ENV] = str(pair)
    return pair


def choose_pair(cfg: Config) -> int:
    """The pair this process works in. A test that asks for a pair of its own gets the one
    ctest allotted, or else the first that no other process holds (waiting until one is free);
    the lock on it is held until the process ends. Everything else uses the shared pair 0, or
    the one named by QARN_WINEBED_PAIR."""
    if _lease is not None:
        return _lease[0]
    if os.environ.get(LEASE_ENV) != "pair":
        pair = int(os.environ.get(PAIR_ENV, "0"))
        if pair not in cfg.all_pairs:
            raise WineBedError("%s=%d: the test bed has pairs 0 to %d" % (PAIR_ENV, pair, cfg.leased_pairs))
        return pair
    if not cfg.leased_pairs:
        raise WineBedError("the test bed has no pairs to lease (leased_pairs is 0 in %s)" % cfg.path)
    allotted = os.environ.get(CTEST_PAIR_ENV, "")
    if allotted:
        fields = dict(item.split(":", 1) for item in allotted.split(",") if ":" in item)
        pair = int(fields["id"])
        return _hold(pair, _try_lock(cfg, pair, wait=True))
    while True:
        for pair in range(1, cfg.leased_pairs + 1):
            lock = _try_lock(cfg, pair, wait=False)
            if lock is not None:
                return _hold(pair, lock)
        time.sleep(LEASE_POLL_SECONDS)


def _base_env(cfg: Config, prefix: str, display: Optional[str], pair: Optional[int] = None) -> Dict[str, str]:
    """A small fixed environment: runs do not depend on whoever started ctest."""
    env = {
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "HOME": os.path.join(cfg.run_dir, "home"),
        "USER": os.environ.get("USER", "root"),
        "LANG": "C.UTF-8",
        "WINEPREFIX": cfg.prefix_path(prefix, pair),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": DLL_OVERRIDES,
    }
    if display:
        env["DISPLAY"] = display
    return env


def _kill_group(proc: subprocess.Popen) -> None:
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except OSError:
        pass
