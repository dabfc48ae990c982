#!/usr/bin/env python3
"""Wine test bed: private Wine prefixes, a launcher with full exit codes, a message-box probe.

The Windows build writes <win build>/winebed/config.json; every entry point finds it through
the environment variable QARN_WINEBED_CONFIG (ctest sets it) or --config.

  setup      create the prefix pairs (each a 64-bit host and a WINEARCH=win32 host; pair 0
             shared, the others leased one test at a time), start Xvfb and a persistent
             wineserver per prefix, write the state file (ctest fixture setup)
  teardown   stop every wineserver and Xvfb that setup started (ctest fixture cleanup)
  run        run a Windows program under the launcher and report its full exit code
  probe      wait for message boxes titled "Quarnell Installer", print them, press OK
  gtest      run one suite of a Windows GoogleTest program (ctest entries wine.common/win.*)
  wine       run a plain wine command in a prefix (reg, msiexec, cmd ...)
  env        print the shell settings that select a prefix, for work by hand

Python tests import this module and use WineBed.from_env(); see docs/testbed.md. Commands
work in the shared pair 0, or in the pair that QARN_WINEBED_PAIR names.
Standard library only.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time
import uuid
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Sequence

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The helpers of the core are part of this module's interface for tests.
from winebed_core import (BOX_TITLE, CONFIG_ENV, DLL_OVERRIDES, HOST_TIMEOUT_SLACK, KEEP_ENV,  # noqa: E402,F401
                          PREFIXES, Config, WineBedError, _base_env, _kill_group, _read, build_cmdline, choose_pair,
                          hex_to_units, quote_arg, units_to_hex, units_to_str, utf16_units, windows_path)
import winebed_fixture  # noqa: E402


@dataclass
class RunResult:
    exit_code: Optional[int]  # full 32-bit code from GetExitCodeProcess; None on time-out
    stdout: bytes
    stderr: bytes
    timed_out: bool = False
    wine_status: int = 0  # status of the wine process itself on Linux (8 bits at most)

    def describe(self) -> str:
        code = "timed out" if self.timed_out else "exit code %d (0x%08x)" % (self.exit_code, self.exit_code)
        return "%s\n--- stdout ---\n%s\n--- stderr ---\n%s" % (
            code, self.stdout.decode("utf-8", "replace"), self.stderr.decode("utf-8", "replace"))


@dataclass
class ProbeResult:
    boxes: List[dict] = field(default_factory=list)
    error: Optional[str] = None
    stderr: bytes = b""


class _Spawned:
    """A wine process whose standard streams are files in OUT_DIR, waited for as a process.

    Not pipes: a process that Wine starts on the side (the desktop process explorer.exe, when
    the last one has ended) inherits the streams of the program that needed it and keeps them
    open; an end of file would then come only when that process ends."""

    def __init__(self, args: Sequence[str], env: Dict[str, str], out_dir: str, stdin: Optional[bytes] = None,
                 cwd: Optional[str] = None):
        self.args = list(args)
        self.out_dir = out_dir
        self.timed_out = False
        self._out_path = os.path.join(out_dir, "stdout.bin")
        self._err_path = os.path.join(out_dir, "stderr.bin")
        stdin_file = subprocess.DEVNULL
        if stdin is not None:
            in_path = os.path.join(out_dir, "stdin.bin")
            with open(in_path, "wb") as f:
                f.write(stdin)
            stdin_file = open(in_path, "rb")
        with open(self._out_path, "wb") as out, open(self._err_path, "wb") as err:
            self._popen = subprocess.Popen(self.args, env=env, cwd=cwd, stdin=stdin_file, stdout=out, stderr=err,
                                           start_new_session=True)
        if stdin is not None:
            stdin_file.close()

    @property
    def returncode(self) -> Optional[int]:
        return self._popen.returncode

    def poll(self) -> Optional[int]:
        return self._popen.poll()

    def finish(self, timeout: float) -> (bytes, bytes):
        """Waits until the process has ended (killing its process group after TIMEOUT seconds)
        and returns what it wrote on standard output and standard error."""
        try:
            self._popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.timed_out = True
            _kill_group(self._popen)
            self._popen.wait()
        return _read(self._out_path), _read(self._err_path)


class Running:
    """A program started through the launcher; wait() gives its RunResult."""

    def __init__(self, bed: "WineBed", work_dir: str, proc: "_Spawned", timeout: float, keep: bool):
        self.bed = bed
        self.work_dir = work_dir
        self.proc = proc
        self.pid_file = os.path.join(work_dir, "pid.txt")
        self._timeout = timeout
        self._keep = keep
        self._result: Optional[RunResult] = None
        self._pid: Optional[int] = None

    def windows_pid(self, wait: float = 30) -> int:
        """The Windows process id of the program (waits until the launcher has written it)."""
        deadline = time.monotonic() + wait
        while self._pid is None and time.monotonic() < deadline:
            text = _read(self.pid_file).strip()
            if text:
                self._pid = int(text)
                break
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        if self._pid is None:
            raise WineBedError("the launched program reported no process id")
        return self._pid

    def wait(self) -> RunResult:
        if self._result is not None:
            return self._result
        out, err = self.proc.finish(self._timeout + HOST_TIMEOUT_SLACK)
        if self.proc.timed_out:
            raise WineBedError("the launcher did not come back within %ss; stderr:\n%s"
                               % (self._timeout + HOST_TIMEOUT_SLACK, err.decode("utf-8", "replace")))
        outcome = _read(os.path.join(self.work_dir, "result.txt")).decode("ascii", "replace").strip()
        pid_text = _read(self.pid_file).strip()
        if pid_text and self._pid is None:
            self._pid = int(pid_text)
        if not self._keep:
            shutil.rmtree(self.work_dir, ignore_errors=True)
        if outcome.startswith("exit "):
            self._result = RunResult(int(outcome[5:]), out, err, False, self.proc.returncode)
        elif outcome == "timeout":
            self._result = RunResult(None, out, err, True, self.proc.returncode)
        else:
            raise WineBedError("launcher failed (%s; wine status %s); stderr:\n%s"
                               % (outcome or "no result written", self.proc.returncode,
                                  err.decode("utf-8", "replace")))
        return self._result


class Probe:
    """A message-box probe running beside the program under test."""

    def __init__(self, proc: "_Spawned", timeout: float):
        self.proc = proc
        self._timeout = timeout
        self._result: Optional[ProbeResult] = None

    def wait(self) -> ProbeResult:
        if self._result is not None:
            return self._result
        out, err = self.proc.finish(self._timeout + HOST_TIMEOUT_SLACK)
        shutil.rmtree(self.proc.out_dir, ignore_errors=True)
        result = ProbeResult(stderr=err)
        for line in out.decode("utf-8", "replace").splitlines():
            line = line.strip()
            if not line:
                continue
            try:
                item = json.loads(line)
            except ValueError:
                result.error = "probe printed something unexpected: %r" % line
                continue
            if "error" in item:
                result.error = item["error"]
            else:
                result.boxes.append(item)
        if result.error is None and self.proc.returncode != 0:
            result.error = "probe ended with status %s; stderr: %s" % (
                self.proc.returncode, err.decode("utf-8", "replace"))
        self._result = result
        return result


class WineBed:
    """Access to the prefixes that the fixture set up, for tests and the CLI."""

    def __init__(self, cfg: Config, require_state: bool = True):
        self.cfg = cfg
        self.state: dict = {}
        if os.path.exists(cfg.state_path):
            with open(cfg.state_path, encoding="utf-8") as f:
                self.state = json.load(f)
        elif require_state:
            raise WineBedError("the test bed is not set up (no %s); run the fixture 'wine.bed.setup' "
                               "or: winebed.py setup" % cfg.state_path)
        if self.state:
            cfg.pair = choose_pair(cfg)

    @property
    def pair(self) -> int:
        """The prefix pair this process works in (0: the shared one)."""
        return self.cfg.pair

    @classmethod
    def from_env(cls, config_path: Optional[str] = None) -> "WineBed":
        return cls(Config(config_path))

    # --- paths -------------------------------------------------------------------------------
    @property
    def build_dir(self) -> str:
        return self.cfg.build_dir

    def exe(self, name: str) -> str:
        """A program of the Windows build (QarnStub.exe) or of the test bed (bedecho.exe)."""
        for directory in (self.cfg.build_dir, self.cfg.bin_dir):
            path = os.path.join(directory, name)
            if os.path.exists(path):
                return path
        raise WineBedError("%s is not built (looked in %s and %s)" % (name, self.cfg.build_dir, self.cfg.bin_dir))

    def sample(self, name: str) -> str:
        path = os.path.join(self.cfg.samples_dir, name)
        if not os.path.exists(path):
            raise WineBedError("sample package %s is not built" % path)
        return path

    def prefix_dir(self, prefix: str = "64") -> str:
        return self.cfg.prefix_path(prefix)

    def drive_c(self, prefix: str = "64") -> str:
        return os.path.join(self.prefix_dir(prefix), "drive_c")

    def scratch_dir(self, tag: str = "scratch") -> str:
        """A new empty directory for one test (inside the run directory, removed with it)."""
        path = os.path.join(self.cfg.run_dir, "scratch", "%s-%s" % (re.sub(r"[^\w.-]", "_", tag), uuid.uuid4().hex[:8]))
        os.makedirs(path)
        return path

    def env(self, prefix: str = "64") -> Dict[str, str]:
        return _base_env(self.cfg, prefix, self.state.get("display"))

    # --- running -----------------------------------------------------------------------------
    def wine(self, args: Sequence[str], prefix: str = "64", timeout: float = 120,
             input: Optional[bytes] = None, cwd: Optional[str] = None) -> subprocess.CompletedProcess:
        """Runs "wine ARGS" in a prefix; its status is only 8 bits (use run() for full codes)."""
        proc = _Spawned([self.cfg.wine] + list(args), self.env(prefix), self.scratch_dir("wine"), input, cwd=cwd)
        out, err = proc.finish(timeout)
        shutil.rmtree(proc.out_dir, ignore_errors=True)
        if proc.timed_out:
            raise WineBedError("wine %s did not finish within %ss" % (" ".join(args), timeout))
        return subprocess.CompletedProcess(proc.args, proc.returncode, out, err)

    def start(self, program: str, args: Sequence[str] = (), *, cmdline: Optional[str] = None,
              cmdline_hex: Optional[str] = None, env: Optional[Dict[str, str]] = None,
              unset_env: Sequence[str] = (), cwd: Optional[str] = None, stdin: Optional[bytes] = None,
              timeout: float = 60, prefix: str = "64", keep_files: bool = False) -> Running:
        """Starts PROGRAM (Linux path of a .exe, or a Windows path) through the launcher.

        The command line is PROGRAM and ARGS quoted as the C run-time splits them, or exactly
        CMDLINE (a str; lone surrogates allowed), or exactly the UTF-16 units of CMDLINE_HEX
        (four hex digits per unit). ENV adds or replaces variables of the environment the
        program inherits, UNSET_ENV removes some. CWD is a Linux or Windows directory. STDIN is
        fed to standard input (else it is empty). TIMEOUT is in seconds."""
        app = windows_path(program)
        if cmdline_hex is not None:
            units = hex_to_units(cmdline_hex)
        elif cmdline is not None:
            units = utf16_units(cmdline)
        else:
            units = utf16_units(build_cmdline([app] + list(args)))
        work_dir = self.scratch_dir("run")
        lines = ["result " + units_to_hex(utf16_units(windows_path(os.path.join(work_dir, "result.txt")))),
                 "pidfile " + units_to_hex(utf16_units(windows_path(os.path.join(work_dir, "pid.txt")))),
                 "app " + units_to_hex(utf16_units(app)),
                 "cmdline " + units_to_hex(units),
                 "timeout %d" % int(timeout * 1000)]
        if cwd is not None:
            lines.append("cwd " + units_to_hex(utf16_units(windows_path(cwd))))
        for name in unset_env:
            lines.append("unset " + units_to_hex(utf16_units(name)))
        for name, value in (env or {}).items():
            lines.append("set " + units_to_hex(utf16_units("%s=%s" % (name, value))))
        request = os.path.join(work_dir, "request.txt")
        with open(request, "w", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")
        proc = _Spawned([self.cfg.wine, os.path.join(self.cfg.bin_dir, "winrun.exe"), windows_path(request)],
                        self.env(prefix), work_dir, stdin, cwd=work_dir)
        return Running(self, work_dir, proc, timeout, keep_files)

    def run(self, program: str, args: Sequence[str] = (), **kwargs) -> RunResult:
        """start() and wait(): see start() for the arguments."""
        return self.start(program, args, **kwargs).wait()

    def probe(self, running: Optional[Running] = None, count: int = 1, timeout: float = 30,
              title: str = BOX_TITLE, keep_open: bool = False, prefix: str = "64",
              pid: Optional[int] = None) -> Probe:
        """Starts the message-box probe; it handles COUNT boxes of RUNNING (or of process PID,
        or of anyone) in turn, each waited for at most TIMEOUT seconds, and presses OK."""
        args = [os.path.join(self.cfg.bin_dir, "msgprobe.exe"), "--count", str(count),
                "--timeout", str(int(timeout * 1000)), "--title", title]
        if running is not None:
            args += ["--pid-file", windows_path(running.pid_file)]
        elif pid is not None:
            args += ["--pid", str(pid)]
        if keep_open:
            args.append("--keep-open")
        proc = _Spawned([self.cfg.wine] + args, self.env(prefix), self.scratch_dir("probe"))
        return Probe(proc, timeout * max(count, 1))

    def reg_query(self, key: str, name: str, prefix: str = "64", view: int = 32) -> Optional[str]:
        """The data of registry value NAME under KEY as "reg query" shows it, None if absent.
        VIEW 32 reads what a 32-bit program (the installer, a 32-bit package) sees."""
        args = ["reg", "query", key, "/v", name]
        if prefix == "64":
            args.append("/reg:%d" % view)
        done = self.wine(args, prefix=prefix, timeout=60)
        if done.returncode != 0:
            return None
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) > 2 else ""
        return None

    def reg_key_exists(self, key: str, prefix: str = "64", view: int = 32) -> bool:
        args = ["reg", "query", key]
        if prefix == "64":
            args.append("/reg:%d" % view)
        return self.wine(args, prefix=prefix, timeout=60).returncode == 0


# --- GoogleTest suites ---------------------------------------------------------------------------

def parse_key_values(stdout: bytes) -> dict:
    """The "key=value" lines a test program printed, as a dict (other lines are ignored)."""
    values = {}
    for line in stdout.decode("utf-8").splitlines():
        key, sep, value = line.partition("=")
        if sep:
            values[key] = value
    return values


def run_gtest_suite(bed: WineBed, exe: str, suite: str, timeout: float = 240) -> int:
    work = bed.scratch_dir("gtest-" + suite)
    gtest_filter = "%s.*:*/%s.*:%s/*:*/%s/*" % (suite, suite, suite, suite)
    result = bed.run(exe, ["--gtest_filter=" + gtest_filter, "--gtest_color=no"], cwd=work, timeout=timeout)
    out = result.stdout.decode("utf-8", "replace")
    sys.stdout.write(out)
    sys.stdout.write(result.stderr.decode("utf-8", "replace"))
    if result.timed_out:
        print("FAILED: %s did not finish within %ss" % (suite, timeout))
        return 1
    ran = re.search(r"^\[==========\] (\d+) tests? from .* ran\.", out, re.M)
    if result.exit_code != 0:
        print("FAILED: %s exited with 0x%08x" % (os.path.basename(exe), result.exit_code))
        return 1
    if not ran:
        print("FAILED: no GoogleTest summary (the program ended early?)")
        return 1
    if int(ran.group(1)) == 0:
        print("FAILED: the filter %s matched no test" % gtest_filter)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


# --- command line --------------------------------------------------------------------------------

def _cmd_run(bed: WineBed, a: argparse.Namespace) -> int:
    env = {}
    for item in a.env:
        name, sep, value = item.partition("=")
        if not sep:
            raise WineBedError("--env needs NAME=VALUE, not %r" % item)
        env[name] = value
    stdin = None
    if a.stdin_file:
        with open(a.stdin_file, "rb") as f:
            stdin = f.read()
    result = bed.run(a.program, a.args, cmdline=a.cmdline, cmdline_hex=a.cmdline_hex, env=env,
                     unset_env=a.unset, cwd=a.cwd, stdin=stdin, timeout=a.timeout, prefix=a.prefix)
    sys.stdout.buffer.write(result.stdout)
    sys.stdout.flush()
    sys.stderr.buffer.write(result.stderr)
    if result.timed_out:
        print("winebed: timed out after %ss" % a.timeout, file=sys.stderr)
        return 124
    print("winebed: exit code %d (0x%08x)" % (result.exit_code, result.exit_code), file=sys.stderr)
    return result.exit_code & 0xff


def _cmd_probe(bed: WineBed, a: argparse.Namespace) -> int:
    result = bed.probe(count=a.count, timeout=a.timeout, title=a.title, keep_open=a.keep_open,
                       prefix=a.prefix, pid=a.pid).wait()
    for box in result.boxes:
        print(json.dumps(box, ensure_ascii=False))
    if result.error:
        print("winebed: probe: %s" % result.error, file=sys.stderr)
        return 1
    return 0


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--config", help="config.json of the Windows build (default: $%s)" % CONFIG_ENV)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("setup")
    sub.add_parser("teardown")
    p = sub.add_parser("run", help="run a program, report its full exit code")
    p.add_argument("--prefix", default="64", choices=sorted(PREFIXES))
    p.add_argument("--timeout", type=float, default=60)
    p.add_argument("--cwd")
    p.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    p.add_argument("--unset", action="append", default=[], metavar="NAME")
    p.add_argument("--stdin-file")
    group = p.add_mutually_exclusive_group()
    group.add_argument("--cmdline", help="exact command line (instead of PROGRAM ARGS quoted)")
    group.add_argument("--cmdline-hex", help="exact command line as UTF-16 units, four hex digits each")
    p.add_argument("program")
    p.add_argument("args", nargs=argparse.REMAINDER)
    p = sub.add_parser("probe", help="report message boxes and press OK")
    p.add_argument("--prefix", default="64", choices=sorted(PREFIXES))
    p.add_argument("--count", type=int, default=1)
    p.add_argument("--timeout", type=float, default=30)
    p.add_argument("--title", default=BOX_TITLE)
    p.add_argument("--pid", type=int)
    p.add_argument("--keep-open", action="store_true")
    p = sub.add_parser("gtest", help="run one suite of a Windows GoogleTest program")
    p.add_argument("exe")
    p.add_argument("suite")
    p = sub.add_parser("wine", help="run wine ARGS in a prefix")
    p.add_argument("--prefix", default="64", choices=sorted(PREFIXES))
    p.add_argument("args", nargs=argparse.REMAINDER)
    p = sub.add_parser("env", help="print shell settings for a prefix")
    p.add_argument("--prefix", default="64", choices=sorted(PREFIXES))
    a = parser.parse_args(argv)

    try:
        cfg = Config(a.config)
        if a.command == "setup":
            return winebed_fixture.setup(cfg)
        if a.command == "teardown":
            return winebed_fixture.teardown(cfg)
        bed = WineBed(cfg)
        if a.command == "run":
            return _cmd_run(bed, a)
        if a.command == "probe":
            return _cmd_probe(bed, a)
        if a.command == "gtest":
            return run_gtest_suite(bed, a.exe, a.suite)
        if a.command == "wine":
            args = a.args[1:] if a.args[:1] == ["--"] else a.args
            done = bed.wine(args, prefix=a.prefix, timeout=3600)
            sys.stdout.buffer.write(done.stdout)
            sys.stderr.buffer.write(done.stderr)
            return done.returncode
        if a.command == "env":
            for name, value in sorted(bed.env(a.prefix).items()):
                if name.startswith("WINE") or name == "DISPLAY":
                    print("export %s='%s'" % (name, value))
            return 0
    except WineBedError as e:
        print("winebed: error: %s" % e, file=sys.stderr)
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
