"""The builder as a Python distribution: the package qarn_build with the finished stub
QarnStub.exe as package data, and the command qarn-build.

The stub is the one already in qarn_build/ (an unpacked archive, a staged copy), else the one
QARN_STUB names, else this source tree's build (build/win/QarnStub.exe). The distribution's
version is the product version the stub carries in its VERSIONINFO."""

import os
import shutil
import sys

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from qarn_build import stub  # noqa: E402


def find_stub():
    candidates = [stub.PACKAGED_STUB, os.environ.get("QARN_STUB"),
                  os.path.join(HERE, "..", "..", "build", "win", stub.FILE_NAME)]
    for candidate in candidates:
        if candidate and os.path.isfile(candidate):
            return os.path.abspath(candidate)
    sys.exit("qarn-build: no finished stub to package: build it first (make build), or name it in QARN_STUB")


STUB = find_stub()
VERSION = stub.file_product_version(STUB)
if not VERSION:
    sys.exit(f"qarn-build: the stub {STUB} carries no version")


class BuildWithStub(build_py):
    """The package as it is, with the stub copied in."""

    def run(self):
        super().run()
        target = os.path.join(self.build_lib, "qarn_build", stub.FILE_NAME)
        if STUB != os.path.abspath(target):
            shutil.copyfile(STUB, target)


setup(
    name="qarn-build",
    version=VERSION,
    description="Builds Quarnell installers from the finished stub, packages, a certificate and a version",
    python_requires=">=3.8",
    packages=["qarn_build"],
    package_data={"qarn_build": [stub.FILE_NAME]},
    entry_points={"console_scripts": ["qarn-build = qarn_build.cli:main"]},
    cmdclass={"build_py": BuildWithStub},
)
