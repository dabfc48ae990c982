#!/usr/bin/env python3
"""make dist: the builder for release engineers, in two forms, into OUT_DIR.
  - quarnell-installer-<version>.tar.gz: the Windows build's install tree (share/quarnell with
    the builder and the finished stub, lib/cmake/Quarnell for find_package(Quarnell)), the
    README's section on building installers and the licence, under one directory. It works
    wherever it is unpacked: python3 quarnell-installer-<version>/share/quarnell/qarn-build.py.
  - qarn_build-<version>-py3-none-any.whl: pip install it for the command qarn-build.
The version is the one the stub carries. Entries are sorted, owned by nobody and dated
SOURCE_DATE_EPOCH when it is set.
Usage: make-dist.py WINDOWS_BUILD_DIR OUT_DIR"""

import gzip
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "qarn-build"))

from qarn_build import stub  # noqa: E402

SECTION = "## Building an installer (release engineers)"


def readme_extract():
    """The README's section on building installers, up to the next section of its level."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.index(SECTION)
    end = text.find("\n## ", start + len(SECTION))
    return ("# Quarnell Installer: the builder\n\n" "From the project's README.\n\n"
            + text[start:end if end >= 0 else len(text)].rstrip() + "\n")


def archive(tree, name, out_dir):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")

    def normalise(info):
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        if epoch:
            info.mtime = int(epoch)
        return info

    path = os.path.join(out_dir, name + ".tar.gz")
    # The gzip header carries a date of its own, the clock's unless it is given.
    with open(path, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=int(epoch) if epoch else None) as gz, \
            tarfile.open(fileobj=gz, mode="w") as tar:
        for root, dirs, files in os.walk(tree):
            dirs.sort()
            for entry in sorted(files):
                full = os.path.join(root, entry)
                tar.add(full, arcname=os.path.join(name, os.path.relpath(full, tree)), filter=normalise)
    return path


def wheel(stub_path, out_dir, work):
    """The wheel built from a staged copy of tools/qarn-build with the stub in its package, so
    that the source tree gets no build files."""
    source = os.path.join(work, "qarn-build")
    shutil.copytree(os.path.join(ROOT, "tools", "qarn-build"), source,
                    ignore=shutil.ignore_patterns("__pycache__", "*.pyc", "build", "*.egg-info"))
    shutil.copyfile(stub_path, os.path.join(source, "qarn_build", stub.FILE_NAME))
    subprocess.run([sys.executable, "-m", "pip", "wheel", "--quiet", "--no-deps", "--no-build-isolation",
                    "--no-index", "--wheel-dir", out_dir, source], check=True)


def main(argv):
    win, out_dir = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    stub_path = os.path.join(win, stub.FILE_NAME)
    version = stub.file_product_version(stub_path)
    name = "quarnell-installer-" + version
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="qarn-dist-") as work:
        tree = os.path.join(work, name)
        subprocess.run(["cmake", "--install", win, "--prefix", tree], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(tree, "README.md"), "w", encoding="utf-8") as f:
            f.write(readme_extract())
        licence = os.path.join(ROOT, "LICENSE")
        if os.path.isfile(licence):
            shutil.copyfile(licence, os.path.join(tree, "LICENSE"))
        else:
            print("make-dist: the repository has no LICENSE file: the archive carries none", file=sys.stderr)
        print("make-dist: wrote " + archive(tree, name, out_dir))
        wheel(stub_path, out_dir, work)
        print("make-dist: wrote " + os.path.join(out_dir, "qarn_build-%s-py3-none-any.whl" % version))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
