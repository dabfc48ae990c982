"""The builder as release engineers get it: installed by CMake and used from a separate CMake
project through find_package(Quarnell), packed by make dist into an archive that works after it
is moved, as a wheel, and installed with pip from the source tree. Every form builds an
installer from the stub it ships, which pefile then checks."""

import hashlib
import os
import shutil
import subprocess
import sys
import tarfile
import time
import unittest

import pefile

sys.path.insert(0, os.path.dirname(__file__))
from builder_fixture import PackageDirTest  # noqa: E402
from pecheck import check_installer  # noqa: E402
from peresources import read_resources  # noqa: E402

SOURCE = os.environ["QARN_SOURCE_DIR"]
WIN = os.environ["QARN_WIN_BUILD"]
CERT = os.environ["QARN_TEST_CERT"]
STUB = os.path.join(WIN, "QarnStub.exe")
CONSUMER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cmake-consumer")
RT_RCDATA = 10


def run(cmd, **kwargs):
    done = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (" ".join(cmd), done.stdout, done.stderr))
    return done


def stub_version():
    return "%d.%d.%d.%d" % tuple(pefile_version(STUB))


def pefile_version(path):
    pe = pefile.PE(path)
    fixed = pe.VS_FIXEDFILEINFO[0]
    pe.close()
    return (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF, fixed.ProductVersionLS >> 16,
            fixed.ProductVersionLS & 0xFFFF)


class DistTest(PackageDirTest):
    def check_built(self, exe, version="1.2.3.4"):
        check_installer(exe)
        self.assertEqual(pefile_version(exe), tuple(int(n) for n in version.split(".")))
        self.assertEqual(read_resources(exe)[(RT_RCDATA, "BIN_00", 1033)], self.data)

    def build_with(self, command, name):
        """An installer from COMMAND (the builder in some form) with its own default stub."""
        out = os.path.join(self.dir, name)
        run(command + ["--output", out, "--cert", CERT, "--version", "1.2.3.4", "--package", "any:" + self.pkg])
        self.check_built(out)
        return out

    def test_cmake_package_from_a_separate_project_after_the_prefix_moved(self):
        prefix = os.path.join(self.dir, "prefix")
        run(["cmake", "--install", WIN, "--prefix", prefix])
        moved = os.path.join(self.dir, "elsewhere", "quarnell")
        os.makedirs(os.path.dirname(moved))
        os.rename(prefix, moved)
        build = os.path.join(self.dir, "consumer-build")
        run(["cmake", "-S", CONSUMER, "-B", build, "-DCMAKE_PREFIX_PATH=" + moved, "-DCONSUMER_CERT=" + CERT,
             "-DCONSUMER_PACKAGE=" + self.pkg])
        run(["cmake", "--build", build])
        exe = os.path.join(build, "consumer-setup.exe")
        self.check_built(exe, "3.1.4.1")
        resources = read_resources(exe)
        self.assertEqual(resources[(RT_RCDATA, "HDR_00", 1033)][32:].rstrip(b"\0"), b"Consumer.msi")
        self.assertEqual(resources[(RT_RCDATA, "HDR_01", 1033)][32:].rstrip(b"\0"), b"product.msi")
        # A version the package does not satisfy is refused by find_package.
        refused = subprocess.run(["cmake", "-S", CONSUMER, "-B", os.path.join(self.dir, "refused"),
                                  "-DCMAKE_PREFIX_PATH=" + moved, "-DCONSUMER_CERT=" + CERT,
                                  "-DCONSUMER_PACKAGE=" + self.pkg, "-DCONSUMER_QUARNELL_VERSION=99"],
                                 capture_output=True, text=True)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("compatible with requested version \"99\"", refused.stderr)

    def test_cmake_package_takes_relative_files_from_the_calling_source_directory(self):
        # As in CMake's own commands, a relative input names a file of the source directory,
        # whatever directory the build runs in.
        prefix = os.path.join(self.dir, "prefix")
        run(["cmake", "--install", WIN, "--prefix", prefix])
        source = os.path.join(self.dir, "consumer-source")
        shutil.copytree(CONSUMER, source)
        shutil.copyfile(CERT, os.path.join(source, "publisher.der"))
        os.mkdir(os.path.join(source, "out"))
        shutil.copyfile(self.pkg, os.path.join(source, "out", "product.msi"))
        build = os.path.join(self.dir, "consumer-build")
        run(["cmake", "-S", source, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix, "-DCONSUMER_CERT=publisher.der",
             "-DCONSUMER_PACKAGE=out/product.msi"])
        run(["cmake", "--build", build])
        self.check_built(os.path.join(build, "consumer-setup.exe"), "3.1.4.1")

    def test_archive_and_wheel_of_make_dist(self):
        out = os.path.join(self.dir, "dist")
        run([sys.executable, os.path.join(SOURCE, "tools", "make-dist.py"), WIN, out])
        version = stub_version()
        name = "quarnell-installer-" + version
        self.assertEqual(sorted(os.listdir(out)), sorted([name + ".tar.gz", "qarn_build-%s-py3-none-any.whl" % version]))
        unpacked = os.path.join(self.dir, "moved")
        with tarfile.open(os.path.join(out, name + ".tar.gz")) as tar:
            members = tar.getnames()
            self.assertTrue(all(m.startswith(name + "/") for m in members))
            for needed in ("README.md", "share/quarnell/qarn-build.py", "share/quarnell/qarn_build/QarnStub.exe",
                           "share/quarnell/qarn_build/cli.py", "lib/cmake/Quarnell/QuarnellConfig.cmake"):
                self.assertIn(name + "/" + needed, members)
            tar.extractall(unpacked)
        with open(os.path.join(unpacked, name, "README.md"), encoding="utf-8") as f:
            self.assertIn("## Building an installer (release engineers)", f.read())
        with open(os.path.join(unpacked, name, "share", "quarnell", "qarn_build", "QarnStub.exe"), "rb") as a, \
                open(STUB, "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.build_with([sys.executable, os.path.join(unpacked, name, "share", "quarnell", "qarn-build.py")],
                        "from-archive.exe")

        venv = os.path.join(self.dir, "wheel-venv")
        run([sys.executable, "-m", "venv", venv])
        run([os.path.join(venv, "bin", "pip"), "install", "--quiet", "--no-index",
             os.path.join(out, "qarn_build-%s-py3-none-any.whl" % version)])
        self.build_with([os.path.join(venv, "bin", "qarn-build")], "from-wheel.exe")

    def test_make_dist_with_source_date_epoch_is_reproducible(self):
        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
        digests = []
        for out in ("dist-1", "dist-2"):
            out = os.path.join(self.dir, out)
            run([sys.executable, os.path.join(SOURCE, "tools", "make-dist.py"), WIN, out], env=env)
            digests.append({name: hashlib.sha256(open(os.path.join(out, name), "rb").read()).hexdigest()
                            for name in os.listdir(out)})
            time.sleep(1.1)  # a date taken from the clock would differ
        self.assertEqual(digests[0], digests[1])

    def test_pip_install_of_the_source_tree(self):
        source = os.path.join(self.dir, "qarn-build")
        shutil.copytree(os.path.join(SOURCE, "tools", "qarn-build"), source,
                        ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
        venv = os.path.join(self.dir, "venv")
        # The system's setuptools builds it: no package index is asked.
        run([sys.executable, "-m", "venv", "--system-site-packages", venv])
        run([os.path.join(venv, "bin", "pip"), "install", "--quiet", "--no-index", "--no-build-isolation", source],
            env=dict(os.environ, QARN_STUB=STUB))
        shown = run([os.path.join(venv, "bin", "pip"), "show", "qarn-build"]).stdout
        self.assertIn("Version: " + stub_version(), shown)
        self.build_with([os.path.join(venv, "bin", "qarn-build")], "from-pip.exe")
        help_text = run([os.path.join(venv, "bin", "qarn-build"), "--help"]).stdout
        self.assertIn("--sign-command", help_text)


if __name__ == "__main__":
    unittest.main()
