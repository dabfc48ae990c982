"""Core of the Wine test bed: configuration, the fixed wine environment, text and path helpers.
Used by winebed.py (the API and command line) and winebed_fixture.py (set-up and tear-down)."""

import json
import os
import re
import shutil
import signal
import subprocess
from typing import Dict, Iterable, List, Optional, Sequence

CONFIG_ENV = "QARN_WINEBED_CONFIG"
KEEP_ENV = "QARN_WINEBED_KEEP"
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

    def prefix_path(self, prefix: str) -> str:
        if prefix not in PREFIXES:
            raise WineBedError("unknown prefix %r (use one of %s)" % (prefix, ", ".join(PREFIXES)))
        return os.path.join(self.run_dir, PREFIXES[prefix]["dir"])


def _base_env(cfg: Config, prefix: str, display: Optional[str]) -> Dict[str, str]:
    """A small fixed environment: runs do not depend on whoever started ctest."""
    env = {
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "HOME": os.path.join(cfg.run_dir, "home"),
        "USER": os.environ.get("USER", "root"),
        "LANG": "C.UTF-8",
        "WINEPREFIX": cfg.prefix_path(prefix),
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
