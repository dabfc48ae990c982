#!/usr/bin/env python3
"""Payload benchmark (bench/run.sh): a 118 MiB package extracted and verified by the installer
under Wine (`--silent --extract --path D`), measured in one run side by side with
  - an empty Wine process (the stub without payload, `--silent --version`): the baseline,
  - an uncompressed NSIS installer (`SetCompress off`, written here) extracting the same package,
  - a native copy and compare of the same bytes (cp + cmp).
The cases alternate, several runs each; medians are printed. All files are in the page cache.
Then the overhead of the installer (its size minus the package bytes) beside NSIS's, by
section, and the size of the stub without payload by section, by object and by function (from
the map of a second link of the stub that keeps every function in a section of its own).
Standard library only."""
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import time

MIB = 1024 * 1024
PACKAGE_SIZE = 118 * MIB
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
# The installer's overhead (its size minus the package bytes) at most (builder_bench.py too).
OVERHEAD_LIMIT = 68 * 1024

# An uncompressed NSIS installer of one file (builder_bench.py writes the same one).
NSIS_SCRIPT = """Name "Quarnell benchmark"
OutFile "{output}"
SetCompress off
SilentInstall silent
RequestExecutionLevel user
InstallDir "$TEMP\\qarn-nsis-bench"
Section
  SetOutPath "$INSTDIR"
  File "{package}"
SectionEnd
"""


def generate(path, size):
    """A package of SIZE random bytes (builder_bench.py writes its packages with it too)."""
    with open(path, "wb") as f:
        for _ in range(size // MIB):
            f.write(os.urandom(MIB))
        f.write(os.urandom(size % MIB))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def find_windows_build(build):
    for candidate in (os.path.join(build, "win"), build):
        if os.path.isfile(os.path.join(candidate, "QarnStub.exe")):
            return os.path.abspath(candidate)
    sys.exit("bench: no Windows build with QarnStub.exe in %s or %s/win; build first" % (build, build))


def check_run(cmd, **kwargs):
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if done.returncode != 0:
        sys.exit("bench: %s failed:\n%s" % (" ".join(cmd), done.stdout))
    return done.stdout


class Bench:
    def __init__(self, build):
        self.root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.win = find_windows_build(build)
        self.work = os.path.join(os.path.abspath(build), "bench-payload")
        self.package = os.path.join(self.work, "bench.cab")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.work, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                        HOME=os.path.join(self.work, "home"))
        self.env.pop("DISPLAY", None)

    # --- inputs ---------------------------------------------------------------------------------
    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(os.path.join(self.work, "home"))
        generate(self.package, PACKAGE_SIZE)
        self.installer = self.build_installer("setup.exe")
        self.nsis_installer = None
        if shutil.which("makensis"):
            with open(os.path.join(self.work, "bench.nsi"), "w") as f:
                f.write(NSIS_SCRIPT.format(output="nsis-bench.exe", package="bench.cab"))
            check_run(["makensis", "-V1", "bench.nsi"], cwd=self.work)
            self.nsis_installer = os.path.join(self.work, "nsis-bench.exe")
        else:
            print("bench: makensis not found (package nsis): the NSIS case is skipped")
        print("bench: booting the Wine prefix %s" % self.env["WINEPREFIX"], flush=True)
        os.makedirs(self.env["WINEPREFIX"])
        # The persistent server forks away and keeps its output handles: give it none to hold.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wine", "wineboot.exe", "--init"], check=True, **quiet)
        # Right after the first boot Wine's RPC service does not start, and programs that need it
        # wait ten seconds for it; a fresh server on the finished prefix has none of that.
        subprocess.run(["wineserver", "-k"], **quiet)
        subprocess.run(["wineserver", "-w"], **quiet)
        subprocess.run(["wineserver", "-p"], check=True, **quiet)

    def build_installer(self, name):
        output = os.path.join(self.work, name)
        check_run([sys.executable, os.path.join(self.root, "tools", "qarn-build", "qarn-build.py"),
                   "--stub", os.path.join(self.win, "QarnStub.exe"),
                   "--output", output, "--cert", os.path.join(self.win, "certs", "test-publisher.der"),
                   "--version", "1.0.0.1", "--package", "any:%s" % self.package])
        return output

    def finish(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, ignore_errors=True)

    # --- cases ----------------------------------------------------------------------------------
    def out_dir(self, tag):
        path = os.path.join(self.work, "out-" + tag)
        shutil.rmtree(path, ignore_errors=True)
        return path

    def wine_case(self, exe, args):
        log = os.path.join(self.work, "wine-stderr.txt")

        def case():
            # Output into a file: a pipe would be held open by any process Wine starts on the side.
            with open(log, "wb") as err:
                status = subprocess.run(["wine", exe] + args, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=err).returncode
            if status != 0:
                with open(log, errors="replace") as err:
                    sys.exit("bench: wine %s %s: status %d\n%s" % (exe, " ".join(args), status, err.read()))
        return case

    def cases(self):
        """(label, prepare, measured action, extracted file or None)"""
        stub = os.path.join(self.win, "QarnStub.exe")
        found = []
        found.append(("empty Wine process (stub --silent --version)", lambda: None,
                      self.wine_case(stub, ["--silent", "--version"]), None))
        # Loading alone: the installer, asked for its version only.
        found.append(("installer --version (only .rsrc page-aligned)", lambda: None,
                      self.wine_case(self.installer, ["--silent", "--version"]), None))
        out = os.path.join(self.work, "out-qarn")
        found.append(("installer --extract (only .rsrc page-aligned)", lambda: self.out_dir("qarn"),
                      self.wine_case(self.installer, ["--silent", "--extract", "--path", windows_path(out)]),
                      os.path.join(out, "bench.cab")))
        if self.nsis_installer:
            out = os.path.join(self.work, "out-nsis")
            found.append(("NSIS installer /S (SetCompress off)", lambda: self.out_dir("nsis"),
                          self.wine_case(self.nsis_installer, ["/S", "/D=" + windows_path(out)]),
                          os.path.join(out, "bench.cab")))
        out = os.path.join(self.work, "out-native")

        def native():
            subprocess.run(["cp", self.package, os.path.join(out, "bench.cab")], check=True)
            subprocess.run(["cmp", self.package, os.path.join(out, "bench.cab")], check=True)
        found.append(("native cp + cmp", lambda: os.makedirs(self.out_dir("native")), native,
                      os.path.join(out, "bench.cab")))
        return found

    def measure(self):
        cases = self.cases()
        times = {label: [] for label, _, _, _ in cases}
        # One unmeasured round first: the page cache then holds every input, and each result is checked.
        for label, prepare, action, result in cases:
            prepare()
            action()
            if result and not same_file(result, self.package):
                sys.exit("bench: %s did not produce the package unchanged" % label)
        for _ in range(RUNS):
            for label, prepare, action, _ in cases:
                prepare()
                subprocess.run(["sync"])
                start = time.perf_counter()
                action()
                times[label].append(time.perf_counter() - start)
        return times


def same_file(a, b):
    return os.path.getsize(a) == os.path.getsize(b) and subprocess.run(["cmp", "-s", a, b]).returncode == 0


def report_times(times):
    print("\n== extraction of a %d MiB package: %d runs per case, alternating; seconds ==" % (PACKAGE_SIZE // MIB, RUNS))
    print("%-48s %8s %8s %8s" % ("case", "median", "min", "max"))
    medians = {}
    for label, values in times.items():
        medians[label] = statistics.median(values)
        print("%-48s %8.3f %8.3f %8.3f" % (label, medians[label], min(values), max(values)))
    labels = list(times)
    base = medians[labels[0]]
    native = medians["native cp + cmp"]
    print("\nbaseline subtracted (median - empty Wine process), and against the native copy and compare:")
    for label in labels[1:]:
        if label.startswith("native") or "--version" in label:
            continue
        net = medians[label] - base
        print("  %-46s %7.3f s   %5.2f x native" % (label, net, net / native if native else float("nan")))
    nsis = [label for label in labels if label.startswith("NSIS")]
    extract = [label for label in labels if "--extract" in label]
    if nsis:
        nsis_net = medians[nsis[0]] - base
        for label in extract:
            print("  %-46s %5.2f x NSIS" % (label, (medians[label] - base) / nsis_net if nsis_net > 0 else float("nan")))
    print("  targets: no slower than NSIS; within 1.50 x native once the baseline is subtracted")
    loads = [label for label in labels if "--version" in label and label != labels[0]]
    if loads:
        print("\nloading the %d MiB image alone (median - empty Wine process):" % (PACKAGE_SIZE // MIB))
        for label in loads:
            print("  %-46s %7.3f s" % (label, medians[label] - base))


# --- the stub without payload -------------------------------------------------------------------

def pe_sections(path):
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    file_alignment = struct.unpack_from("<I", data, pe + 24 + 36)[0]
    table = pe + 24 + optional
    sections = []
    headers = len(data)
    for i in range(count):
        name, vsize, _, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        raw = data[raw_ptr:raw_ptr + raw_size]
        sections.append((name.rstrip(b"\0").decode(), vsize, raw_size, raw[:vsize].count(0) if vsize else 0))
        if raw_size:
            headers = min(headers, raw_ptr)
    return len(data), file_alignment, headers, sections


def map_pieces(path):
    """[(output section, input section, bytes, object)] from a GNU ld map file."""
    pieces = []
    output = None
    pending = None
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^(\.[\w$.]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
            if m:
                output = m.group(1)
                pending = None
                continue
            m = re.match(r"^ (\.[^\s]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if m:
                name, size, obj = m.group(1), int(m.group(3), 16), m.group(4)
            else:
                m = re.match(r"^ (\.[^\s]+)$", line)
                if m:
                    pending = m.group(1)
                    continue
                m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
                if not (m and pending):
                    continue
                name, size, obj = pending, int(m.group(2), 16), m.group(3)
                pending = None
            if output is None or size == 0 or output.startswith((".debug", ".zdebug", ".stab")):
                continue
            pieces.append((output, name, size, re.sub(r"^.*/", "", obj)))
    return pieces


def defining_objects(win):
    """{symbol: "archive(object)"} for the functions of the stub's archives, from nm."""
    nm = shutil.which("i686-w64-mingw32-nm") or shutil.which("nm")
    owners = {}
    for archive in ("libqarnstub.a", "libqarnnocrt.a", "libqarnrt.a"):
        listing = subprocess.run([nm, "-A", "--defined-only", os.path.join(win, archive)],
                                 capture_output=True, text=True).stdout
        for line in listing.splitlines():
            m = re.match(r"^[^:]*:([^:]+):[0-9a-f]+ [tT] (\S+)$", line)
            if m:
                owners.setdefault(m.group(2), "%s(%s)" % (archive, m.group(1)))
    return owners


def source_definitions(root):
    """{identifier: "file.cpp.obj"} for the functions defined at the start of a line in the
    product's sources: the owner of a function local to its unit, which has no symbol in the
    objects when their own code inlined it."""
    found = {}
    for top in ("Installer", "Runtime"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if name.endswith(".cpp"):
                    with open(os.path.join(folder, name), errors="replace") as f:
                        for line in f:
                            if line[:1].isalpha() and not line.rstrip().endswith(";"):
                                for identifier in re.findall(r"(\w+)\s*\(", line)[:2]:
                                    found.setdefault(identifier, name + ".obj")
    return found


def function_of(section):
    """The function a ".text$NAME" section holds, without the compiler's clone suffixes."""
    return re.sub(r"\.(constprop|isra|part|cold|lto_priv)(\.\d+)?", "", section.split("$", 1)[1])


def attribute_pieces(pieces, owners, definitions, demangled):
    """The pieces of the link-time code given to the objects that define their functions (a
    function's section is named after it; what was inlined counts in its caller)."""
    qualified = {re.sub(r"^.*\((.*)\)$", r"\1", o): o for o in owners.values()}
    result = []
    for output, name, size, obj in pieces:
        if "ltrans" in obj:
            obj = "(link-time code: %s)" % output
            if "$" in name:
                function = function_of(name)
                for symbol in ("_" + function, function):
                    if symbol in owners:
                        obj = owners[symbol]
                        break
                else:
                    readable = demangled.get(function, function).replace("(anonymous namespace)::", "")
                    base = re.sub(r"\(.*$", "", readable).split("::")[-1].split("@")[0].lstrip("_")
                    if base in definitions:
                        obj = qualified.get(definitions[base], definitions[base])
        result.append((output, name, size, obj))
    return result


def demangle(names):
    done = subprocess.run(["c++filt", "-_"], input="\n".join(names), capture_output=True, text=True)
    return done.stdout.split("\n") if done.returncode == 0 else names


def report_stub(win):
    exe = os.path.join(win, "QarnStub.exe")
    size, alignment, headers, sections = pe_sections(exe)
    print("\n== the stub without payload: %s ==" % exe)
    print("file size %d bytes (%.1f KiB)" % (size, size / 1024))
    print("headers %d bytes; file alignment 0x%x" % (headers, alignment))
    print("%-10s %10s %10s %12s" % ("section", "in memory", "in file", "zero bytes"))
    for name, vsize, raw, zeros in sections:
        print("%-10s %10d %10d %12d" % (name, vsize, raw, zeros))
    # The product is optimised as one unit, so its own map shows one object; the stub's second
    # link keeps every function in a section of its own for this breakdown.
    subprocess.run(["cmake", "--build", win, "--target", "QarnStub-sizes"], stdout=subprocess.DEVNULL)
    map_path = os.path.join(win, "QarnStub-sizes.map")
    if not os.path.exists(map_path):
        print("(no %s: no breakdown by object)" % map_path)
        return
    pieces = map_pieces(map_path)
    functions = sorted({function_of(name) for _, name, _, _ in pieces if "$" in name})
    demangled = dict(zip(functions, demangle(["_" + f for f in functions])))
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    pieces = attribute_pieces(pieces, defining_objects(win), source_definitions(root), demangled)
    columns = [s for s in (".text", ".data", ".rdata", ".idata", ".reloc") if any(p[0] == s for p in pieces)]
    totals = {}
    for output, _, n, obj in pieces:
        if output in columns:
            totals.setdefault(obj, {}).setdefault(output, 0)
            totals[obj][output] += n
    print("\nby object (bytes from the map of the second link, largest first; a function counts in the")
    print("object that defines it, inlined code in its caller's; objects under 1 KiB summed):")
    print("%-44s %8s " % ("object", "total") + " ".join("%8s" % c for c in columns))
    rows = sorted(totals.items(), key=lambda kv: -sum(kv[1].values()))
    small = {c: 0 for c in columns}
    small_count = 0
    for obj, per in rows:
        total = sum(per.values())
        if total < 1024:
            small_count += 1
            for c in columns:
                small[c] += per.get(c, 0)
            continue
        print("%-44s %8d " % (obj[:44], total) + " ".join("%8d" % per.get(c, 0) for c in columns))
    print("%-44s %8d " % ("(%d smaller objects)" % small_count, sum(small.values()))
          + " ".join("%8d" % small[c] for c in columns))
    by_archive = {}
    for obj, per in totals.items():
        archive = obj.split("(")[0] if "(" in obj and not obj.startswith("(") else obj
        by_archive[archive] = by_archive.get(archive, 0) + sum(per.values())
    print("\nby archive: " + ", ".join("%s %d" % kv for kv in sorted(by_archive.items(), key=lambda kv: -kv[1])))
    functions = sorted(((n, name.split("$", 1)[1]) for output, name, n, _ in pieces
                        if output == ".text" and "$" in name), reverse=True)[:25]
    print("\nlargest functions as linked:")
    for (n, _), readable in zip(functions, demangle(["_" + f for _, f in functions])):
        print("  %6d  %s" % (n, readable[:100]))


def print_overhead(package_bytes, ours, nsis):
    """The overhead of our installer OURS and of the NSIS installer NSIS (None: not built), each
    of one package of PACKAGE_BYTES bytes, and ours against OVERHEAD_LIMIT."""
    print("\n== overhead: installer size minus the %d package bytes ==" % package_bytes)
    rows = [("ours (only .rsrc page-aligned)", ours)] + ([("NSIS (SetCompress off)", nsis)] if nsis else [])
    for label, exe in rows:
        overhead = os.path.getsize(exe) - package_bytes
        print("  %-44s %8d bytes (%5.1f KiB)" % (label, overhead, overhead / 1024))
    overhead = os.path.getsize(ours) - package_bytes
    print("  target: at most %d bytes: %s" % (OVERHEAD_LIMIT, "met (%d to spare)" % (OVERHEAD_LIMIT - overhead)
                                              if overhead <= OVERHEAD_LIMIT else "NOT met (%+d)" % (overhead - OVERHEAD_LIMIT)))


def report_overhead(bench):
    """Installer size minus the package bytes, ours beside NSIS's, and where ours lies."""
    print_overhead(PACKAGE_SIZE, bench.installer, bench.nsis_installer)
    size, alignment, headers, sections = pe_sections(bench.installer)
    print("\nours by section (file alignment 0x%x): headers %d" % (alignment, headers))
    print("  %-10s %10s %10s" % ("section", "in memory", "in file"))
    for name, vsize, raw, _ in sections:
        if name == ".rsrc":
            print("  %-10s %10d %10d   (%d of them package bytes, %d resource tree, headers, version, manifest)" % (
                name, vsize, raw, PACKAGE_SIZE, vsize - PACKAGE_SIZE))
        else:
            print("  %-10s %10d %10d" % (name, vsize, raw))


def report_image_layout(bench):
    print("\n== how the installer image lies in the file (Wine maps a section only when its file offset is page-aligned) ==")
    exe = bench.installer
    size, alignment, _, _ = pe_sections(exe)
    with open(exe, "rb") as f:
        data = f.read(4096)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(count):
        name, vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            print("  %-18s file alignment 0x%-5x .rsrc at file offset 0x%08x (%s), RVA 0x%08x, %d bytes" % (
                os.path.basename(exe), alignment, raw_ptr, "page-aligned" if raw_ptr % 4096 == 0 else "not page-aligned",
                vaddr, raw_size))


def main(argv):
    build = argv[1] if len(argv) > 1 else "build"
    bench = Bench(build)
    try:
        bench.prepare()
        times = bench.measure()
        report_times(times)
        report_overhead(bench)
        report_image_layout(bench)
    finally:
        bench.finish()
    report_stub(bench.win)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
