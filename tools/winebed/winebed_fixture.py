"""Set-up and tear-down of the Wine test bed for one test run (the ctest fixture "winebed"):
Xvfb, fresh prefix pairs (a 64-bit and a 32-bit prefix each) with persistent wineservers, all
booted in parallel, and stopping all of it again."""

import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from typing import Dict, List, Optional, Tuple

from winebed_core import KEEP_ENV, PREFIXES, Config, WineBedError, _base_env, _pid_alive, _read

def _log(msg: str) -> None:
    print("winebed: " + msg, flush=True)


def _start_xvfb(cfg: Config) -> (int, str):
    """Starts Xvfb on a display it picks itself (several builds may test at once)."""
    read_fd, write_fd = os.pipe()
    log = open(os.path.join(cfg.log_dir, "xvfb.log"), "wb")
    proc = subprocess.Popen([cfg.xvfb, "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"],
                            stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_fd,),
                            start_new_session=True)
    os.close(write_fd)
    log.close()
    number = b""
    deadline = time.monotonic() + 20
    os.set_blocking(read_fd, False)
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        try:
            chunk = os.read(read_fd, 32)
            if not chunk:
                break
            number += chunk
        except BlockingIOError:
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    os.close(read_fd)
    if not number.strip().isdigit():
        proc.kill()
        raise WineBedError("Xvfb did not start; see %s" % os.path.join(cfg.log_dir, "xvfb.log"))
    return proc.pid, ":" + number.strip().decode()


def _prefix_name(pair: int, prefix: str) -> str:
    return "pair%d/prefix%s" % (pair, prefix)


def _prefix_log(cfg: Config, pair: int, prefix: str) -> str:
    return os.path.join(cfg.log_dir, "pair%d-prefix%s.log" % (pair, prefix))


def _create_prefix(cfg: Config, pair: int, prefix: str, display: str, errors: Dict[Tuple[int, str], str],
                   warnings: List[str]) -> None:
    name = _prefix_name(pair, prefix)
    try:
        path = cfg.prefix_path(prefix, pair)
        env = _base_env(cfg, prefix, display, pair)
        if PREFIXES[prefix]["winearch"]:
            env["WINEARCH"] = PREFIXES[prefix]["winearch"]
        os.makedirs(path, mode=0o700)
        with open(_prefix_log(cfg, pair, prefix), "ab") as log:
            # Daemons started here outlive this process: none of them may hold ctest's pipes.
            quiet = dict(stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
            # A persistent server first, so that everything after it (and the tests) shares one.
            subprocess.run([cfg.wineserver, "-p"], env=env, check=True, timeout=30, **quiet)
            subprocess.run([cfg.wine, "wineboot.exe", "--init"], env=env, check=True, timeout=240, **quiet)
            # Without a window manager (Xvfb) winex11 waits two seconds for every managed window
            # that closes; unmanaged windows close at once.
            subprocess.run([cfg.wine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                            "/t", "REG_SZ", "/d", "N", "/f"], env=env, check=True, timeout=60, **quiet)
            # Right after the first boot the RPC service does not start (every program that
            # needs it then waits ten seconds in vain); a fresh server on the finished prefix
            # has none of that. So restart the server once.
            subprocess.run([cfg.wineserver, "-k"], env=env, timeout=60, **quiet)
            subprocess.run([cfg.wineserver, "-w"], env=env, timeout=60, **quiet)
            subprocess.run([cfg.wineserver, "-p"], env=env, check=True, timeout=30, **quiet)
            # Warm-up and sanity check: a console program, then a look for windows, which starts
            # the desktop process (and the RPC service it needs) before the first test does.
            done = subprocess.run([cfg.wine, "cmd.exe", "/c", "echo", "winebed-ready"], env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log,
                                  start_new_session=True, timeout=120)
            if b"winebed-ready" not in done.stdout:
                raise WineBedError("prefix %s does not run programs (cmd printed %r)" % (name, done.stdout))
            subprocess.run([cfg.wine, os.path.join(cfg.bin_dir, "msgprobe.exe"), "--timeout", "0", "--title",
                            "winebed warm-up"], env=env, timeout=120, **quiet)
            rpc = subprocess.run([cfg.wine, "sc", "query", "rpcss"], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=log, start_new_session=True, timeout=60)
            if b"RUNNING" not in rpc.stdout:
                warnings.append("prefix %s: the RPC service is not running; windowed programs will "
                                "start slowly" % name)
        has_wow64 = os.path.isdir(os.path.join(path, "drive_c", "windows", "syswow64"))
        if has_wow64 == bool(PREFIXES[prefix]["winearch"]):
            raise WineBedError("prefix %s has the wrong architecture" % name)
    except (OSError, subprocess.SubprocessError, WineBedError) as e:
        errors[(pair, prefix)] = str(e)


def _processes_of_prefix(prefix_path: str) -> List[int]:
    """Ids of the processes whose environment selects PREFIX_PATH (wineserver and wine programs)."""
    wanted = ("WINEPREFIX=" + prefix_path).encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    pids.append(int(entry))
        except OSError:
            continue
    return pids


def _stop_prefix(cfg: Config, pair: int, prefix: str) -> List[str]:
    path = cfg.prefix_path(prefix, pair)
    problems = []
    if not os.path.isdir(path):
        return problems
    env = _base_env(cfg, prefix, None, pair)
    name = _prefix_name(pair, prefix)
    try:
        subprocess.run([cfg.wineserver, "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
    except subprocess.SubprocessError as e:
        problems.append("wineserver -k for prefix %s: %s" % (name, e))
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and _processes_of_prefix(path):
        time.sleep(0.1)
    for pid in _processes_of_prefix(path):
        try:
            os.kill(pid, signal.SIGKILL)
            problems.append("killed leftover process %d of prefix %s" % (pid, name))
        except OSError:
            pass
    return problems


def _stop_xvfb(pid: Optional[int]) -> None:
    if not pid or not _pid_alive(pid):
        return
    if b"Xvfb" not in _read("/proc/%d/cmdline" % pid):
        return  # the id was reused by something else
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and _pid_alive(pid):
        time.sleep(0.05)
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
    if _pid_alive(pid):
        os.kill(pid, signal.SIGKILL)


def _in_parallel(work, items) -> None:
    threads = [threading.Thread(target=work, args=item) for item in items]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def _stop_everything(cfg: Config, state: dict) -> List[str]:
    problems: List[str] = []
    # The pairs of the earlier run, which may have had more of them than this configuration.
    pairs = state.get("pairs", cfg.all_pairs)
    _in_parallel(lambda pair, prefix: problems.extend(_stop_prefix(cfg, pair, prefix)),
                 [(pair, prefix) for pair in pairs for prefix in PREFIXES])
    _stop_xvfb(state.get("xvfb_pid"))
    return problems


def _check_run_dir(cfg: Config) -> None:
    # The run directory is deleted wholesale; make sure it is the one inside a build tree.
    if os.path.basename(cfg.run_dir) != "run" or os.path.basename(os.path.dirname(cfg.run_dir)) != "winebed":
        raise WineBedError("refusing to use run directory %s" % cfg.run_dir)


def setup(cfg: Config) -> int:
    _check_run_dir(cfg)
    for tool in ("winrun.exe", "msgprobe.exe", "winbedhook.dll"):
        if not os.path.exists(os.path.join(cfg.bin_dir, tool)):
            raise WineBedError("%s is missing in %s: build the Windows tree first" % (tool, cfg.bin_dir))
    if os.path.exists(cfg.state_path):
        with open(cfg.state_path, encoding="utf-8") as f:
            old_state = json.load(f)
        _log("stopping what an earlier run left behind")
        _stop_everything(cfg, old_state)
    else:
        _stop_everything(cfg, {})
    shutil.rmtree(cfg.run_dir, ignore_errors=True)
    os.makedirs(cfg.log_dir)
    os.makedirs(os.path.join(cfg.run_dir, "home"))
    os.makedirs(os.path.join(cfg.run_dir, "scratch"))

    started = time.monotonic()
    xvfb_pid, display = _start_xvfb(cfg)
    state = {"display": display, "xvfb_pid": xvfb_pid, "pairs": cfg.all_pairs}
    # Written before the prefixes exist, so that a failed setup can still be torn down.
    with open(cfg.state_path, "w", encoding="utf-8") as f:
        json.dump(state, f, indent=1)
    _log("Xvfb on display %s (pid %d)" % (display, xvfb_pid))

    errors: Dict[Tuple[int, str], str] = {}
    warnings: List[str] = []
    for pair in cfg.all_pairs:
        os.makedirs(cfg.pair_dir(pair))
    _in_parallel(_create_prefix, [(cfg, pair, p, display, errors, warnings) for pair in cfg.all_pairs for p in PREFIXES])
    if errors:
        _stop_everything(cfg, state)
        for (pair, prefix), message in sorted(errors.items()):
            print("winebed: FAILED to create prefix %s: %s (log: %s)"
                  % (_prefix_name(pair, prefix), message, _prefix_log(cfg, pair, prefix)), file=sys.stderr)
        return 1
    for warning in warnings:
        _log("warning: " + warning)
    _log("%d prefix pairs ready in %.1fs (pair 0 shared, %d to lease) in %s"
         % (len(cfg.all_pairs), time.monotonic() - started, cfg.leased_pairs, cfg.run_dir))
    return 0


def teardown(cfg: Config) -> int:
    _check_run_dir(cfg)
    state = {}
    if os.path.exists(cfg.state_path):
        with open(cfg.state_path, encoding="utf-8") as f:
            state = json.load(f)
    problems = _stop_everything(cfg, state)
    for p in problems:
        _log(p)
    pairs = state.get("pairs", cfg.all_pairs)
    if not os.environ.get(KEEP_ENV):
        _in_parallel(lambda pair: shutil.rmtree(cfg.pair_dir(pair), ignore_errors=True), [(pair,) for pair in pairs])
        shutil.rmtree(os.path.join(cfg.run_dir, "scratch"), ignore_errors=True)
    if os.path.exists(cfg.state_path):
        os.remove(cfg.state_path)
    left = [pid for pair in pairs for p in PREFIXES for pid in _processes_of_prefix(cfg.prefix_path(p, pair))]
    if left or (state.get("xvfb_pid") and _pid_alive(state["xvfb_pid"])
                and b"Xvfb" in _read("/proc/%d/cmdline" % state["xvfb_pid"])):
        print("winebed: FAILED to stop processes %s" % left, file=sys.stderr)
        return 1
    _log("stopped wineservers and Xvfb")
    return 0
