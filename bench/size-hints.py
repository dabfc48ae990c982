#!/usr/bin/env python3
"""What each size hint buys (bench/run.sh): every RT_SIZE_HINT_NOINLINE(Name) in the runtime and
the installer is deleted in turn from a copy of the sources. The units that name the function
are compiled again from that copy with the product's own command, put into copies of the product's
archives, the stub is linked from them with the product's own link command, and an installer is
built from that stub with the builder (a 64 KiB package). The stub's image (its sections without
the resources and the zero-filled data, measured before the builder pads the last of them up to
the page where the resources start, which would hide every change within that page) and the
installer's overhead are set beside those built from the unchanged archives. A hint whose "buys" column is not positive
no longer pays and should go. Prints figures, judges nothing.

Usage: bench/size-hints.py BUILD_DIR   (the native build with its Windows sub-build in
BUILD_DIR/win, or a Windows build itself). Standard library only."""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from payload_bench import find_windows_build, pe_sections

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HINT = re.compile(r"\bRT_SIZE_HINT_NOINLINE\((\w+)\)")
PACKAGE_SIZE = 64 * 1024
SOURCE_TOPS = ("Runtime", "Installer")
# The archives of the product and the object folders their members come from.
ARCHIVES = {"qarnrt.dir": "libqarnrt.a", "qarnnocrt.dir": "libqarnnocrt.a", "qarnstub.dir": "libqarnstub.a"}


def sources():
    for top in SOURCE_TOPS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def image_size(exe):
    """Bytes of the image's sections other than the resources and the zero-filled data."""
    return sum(vsize for name, vsize, _, _ in pe_sections(exe)[3] if name not in (".rsrc", ".bss"))


class Bench:
    def __init__(self, build):
        self.win = find_windows_build(build)
        self.work = tempfile.mkdtemp(prefix="qarn-size-hints-")
        self.link = self.link_command()
        with open(os.path.join(self.win, "compile_commands.json")) as f:
            self.commands = {}
            for entry in json.load(f):
                output = re.search(r"-o (\S+)", entry["command"]).group(1)
                folder = output.split("/")[1]
                if folder in ARCHIVES:
                    self.commands[os.path.realpath(entry["file"])] = (folder, entry)
        if not any(unit.startswith(os.path.join(ROOT, "")) for unit in self.commands):
            sys.exit("size-hints: %s was built from other sources than %s; run the benchmark of that tree"
                     % (self.win, ROOT))
        self.package = os.path.join(self.work, "package.cab")
        with open(self.package, "wb") as f:
            f.write(os.urandom(PACKAGE_SIZE))
        self.ar = self.link[0].replace("g++-posix", "ar").replace("g++", "ar")
        if not shutil.which(self.ar):
            self.ar = "i686-w64-mingw32-ar"

    def link_command(self):
        """The words of the build's own link of QarnStub.exe (run in the Windows build directory)."""
        done = subprocess.run(["ninja", "-C", self.win, "-t", "commands", "QarnStub.exe"], check=True,
                              stdout=subprocess.PIPE, text=True)
        line = [line for line in done.stdout.splitlines() if " -o QarnStub.exe " in line][-1]
        return shlex.split(line.removeprefix(": && ").removesuffix(" && :"))

    def units(self, names, texts):
        """The units to compile again: each that defines or, for a hint in a header, calls one."""
        words = [re.compile(r"\b%s\b" % re.escape(n)) for n in names]
        return sorted(u for u in self.commands if any(w.search(texts.get(u, "")) for w in words))

    def installer(self, tag, archives):
        """Builds an installer from a stub linked with the given archive paths; returns (the
        stub's image bytes, the installer's overhead)."""
        stub = os.path.join(self.work, "stub-%s.exe" % tag)
        words = [archives.get(w, w) for w in self.link]
        words[words.index("-o") + 1] = stub
        words = [w for w in words if not w.startswith(("-Wl,-Map,", "-Wl,--out-implib,"))]
        subprocess.run(words, cwd=self.win, check=True)
        exe = os.path.join(self.work, "setup-%s.exe" % tag)
        done = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "qarn-build", "qarn-build.py"),
                               "--stub", stub, "--output", exe, "--cert",
                               os.path.join(self.win, "certs", "test-publisher.der"), "--version", "1.0.0.1",
                               "--package", "any:%s" % self.package],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.exit("size-hints: building the installer (%s) failed:\n%s" % (tag, done.stdout))
        return image_size(stub), os.path.getsize(exe) - PACKAGE_SIZE

    def source_copy(self, name, hints):
        """A copy of the source folders with the named hints deleted; returns a function that
        moves a compile argument from the tree into the copy."""
        copy = os.path.join(self.work, name, "src")
        for top in SOURCE_TOPS:
            shutil.copytree(os.path.join(ROOT, top), os.path.join(copy, top))
        for hint, path in hints.items():
            edited = os.path.join(copy, os.path.relpath(path, ROOT))
            with open(edited, encoding="utf-8") as f:
                text = f.read()
            text, count = re.subn(r"\bRT_SIZE_HINT_NOINLINE\(%s\)\s*" % re.escape(hint), "", text)
            assert count == 1, (hint, path)
            with open(edited, "w", encoding="utf-8") as f:
                f.write(text)
        tops = tuple(os.path.join(ROOT, top) for top in SOURCE_TOPS)
        return lambda word: re.sub("(^|-I)(%s)" % "|".join(map(re.escape, tops)),
                                   lambda m: m.group(1) + copy + m.group(2)[len(ROOT):], word)

    def without(self, hints, units):
        """Archives with the units compiled from a copy of the sources without the named hints."""
        name = next(iter(hints)) if len(hints) == 1 else "several"
        into_copy = self.source_copy(name, hints)
        objects = {}
        for unit in units:
            folder, entry = self.commands[unit]
            args = [into_copy(word) for word in shlex.split(entry["command"])]
            out = args.index("-o")
            obj = os.path.join(self.work, name, os.path.basename(args[out + 1]))
            os.makedirs(os.path.dirname(obj), exist_ok=True)
            args[out + 1] = obj
            subprocess.run(args, cwd=entry["directory"], check=True)
            objects.setdefault(ARCHIVES[folder], []).append(obj)
        archives = {}
        for archive, objs in objects.items():
            copy = os.path.join(self.work, name, archive)
            shutil.copyfile(os.path.join(self.win, archive), copy)
            subprocess.run([self.ar, "r", copy] + objs, check=True)
            archives[archive] = copy
        return archives


def main(argv):
    bench = Bench(argv[1] if len(argv) > 1 else "build")
    try:
        hints = {}
        texts = {}
        for path in sources():
            with open(path, encoding="utf-8") as f:
                texts[os.path.realpath(path)] = f.read()
        for path, text in texts.items():
            if path.endswith("cdefs.h"):
                continue
            for m in HINT.finditer(text):
                hints[m.group(1)] = path
        base_image, base_overhead = bench.installer("all", {})
        print("== size hints: what each RT_SIZE_HINT_NOINLINE buys (installer with a %d-byte package) ==" % PACKAGE_SIZE)
        print("  with every hint: image %d bytes, overhead %d bytes" % (base_image, base_overhead))
        print("  %-30s %-44s %8s %8s %9s" % ("hint", "where", "image", "buys", "overhead"))
        for name, path in sorted(hints.items(), key=lambda kv: (kv[1], kv[0])):
            image, overhead = bench.installer(name, bench.without({name: path}, bench.units([name], texts)))
            print("  %-30s %-44s %8d %8d %9d" % (name, os.path.relpath(path, ROOT)[:44], image, image - base_image,
                                                 overhead))
        # Inlining decisions interact: the hints together may buy more or less than their sum.
        image, overhead = bench.installer("none", bench.without(hints, bench.units(hints, texts)))
        print("  %-30s %-44s %8d %8d %9d" % ("(every hint off)", "", image, image - base_image, overhead))
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
