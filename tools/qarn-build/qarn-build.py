#!/usr/bin/env python3
"""The builder run from its source tree (or an unpacked archive): the package qarn_build beside
this file. Installed with pip, the same builder is the command qarn-build."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qarn_build.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
