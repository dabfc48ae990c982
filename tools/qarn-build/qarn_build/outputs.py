"""The builder's partial outputs: files beside the output under fresh names, of which at most
one becomes the output (renamed over it at the end) and every other is removed, also when the
builder is stopped by SIGTERM, SIGINT, SIGHUP or another signal it can catch. A stopped builder
ends its child processes too (subprocess.run kills the child it waits for when the wait is interrupted)."""

import contextlib
import os
import secrets
import signal

# The signals that end a process unless it catches them: each stops a build cleanly. Windows
# has SIGTERM, SIGINT and SIGBREAK (Ctrl+Break) of them. Not among them: the faults of the
# process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), where a handler
# that returns would run the faulting instruction again, and SIGXFSZ, which Python ignores so
# that a write past the file size limit fails with an error the builder reports. SIGPOLL is
# SIGIO where it ends a process (Linux); macOS has only the name SIGIO, for a signal it ignores.
STOP_SIGNALS = sorted({getattr(signal, name) for name in (
    "SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU",
    "SIGPOLL", "SIGPWR", "SIGSTKFLT", "SIGEMT", "SIGLOST", "SIGBREAK") if hasattr(signal, name)}
    | set(range(signal.SIGRTMIN, signal.SIGRTMAX + 1) if hasattr(signal, "SIGRTMIN") else ()))


class Stopped(BaseException):
    """Raised in the builder's thread by one of STOP_SIGNALS. A BaseException, so that no
    handler of ordinary errors takes it."""

    def __init__(self, signal_number):
        super().__init__(signal_number)
        self.signal_number = signal_number


# Where signals cannot be blocked (Windows), those that arrive while they are held: None while
# they are not held.
_held_signals = None


def _stop(signal_number, frame):
    if _held_signals is not None:
        _held_signals.append(signal_number)
        return
    raise Stopped(signal_number)


@contextlib.contextmanager
def stopped_by_signals():
    """Each of STOP_SIGNALS raises Stopped, but for one ignored when the builder starts (nohup,
    trap '' in a script): that one stays ignored, as the caller asked."""
    previous = {s: signal.signal(s, _stop) for s in STOP_SIGNALS if signal.getsignal(s) != signal.SIG_IGN}
    try:
        yield
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)


@contextlib.contextmanager
def _signals_held():
    """The clean-up runs to its end: a second signal waits until it is done."""
    global _held_signals
    if not hasattr(signal, "pthread_sigmask"):
        # No signal mask: the handler keeps what arrives, and the first of it stops the builder
        # once the step is done.
        _held_signals = []
        try:
            yield
        finally:
            arrived, _held_signals = _held_signals, None
            if arrived:
                raise Stopped(arrived[0])
        return
    old = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, old)


class Outcome:
    """What a build has put in place: WRITTEN is the output once the final rename is done. A
    builder stopped after it must not say that nothing was written."""

    def __init__(self):
        self.written = None


def raise_fault_signal(faults, key):
    """The signal the test-only fault KEY=NUMBER names, raised here: the tests stop the builder
    on either side of its final rename without racing it."""
    for value in faults.get(key, []):
        signal.raise_signal(int(value))


class PartialFiles:
    """Names beside OUTPUT_NAME in DIRECTORY, removed when the `with` block ends unless one was
    published as the output (then recorded in OUTCOME)."""

    def __init__(self, directory, output_name, outcome):
        self.directory = directory
        self.output_name = output_name
        self.outcome = outcome
        self.paths = []

    def name(self):
        """A fresh name that a tool creates the file under."""
        path = os.path.join(self.directory, f".{self.output_name}.{os.getpid()}-{secrets.token_hex(4)}.partial")
        self.paths.append(path)
        return path

    def create(self):
        """(path, file descriptor) of a new file, executable where the umask allows it, as a
        linker writes a program."""
        path = self.name()
        return path, os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_BINARY", 0), 0o777)

    def remove(self, path):
        with contextlib.suppress(FileNotFoundError):
            os.remove(path)

    def publish(self, path, output):
        # A signal waits until the outcome is recorded: the rename and the record are one step.
        with _signals_held():
            os.replace(path, output)
            self.paths.remove(path)
            self.outcome.written = output

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        with _signals_held():
            for path in self.paths:
                self.remove(path)
            self.paths = []
        return False
