#!/usr/bin/env python3
"""The ctest fixture wine.bed.installers: builds the installers that several end-to-end tests
run (test_e2e_support.SHARED_INSTALLERS), once per test run, into the test bed's shared
directory. Needs no prefix, so it runs while the prefixes boot."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

if __name__ == "__main__":
    cfg = e2e.winebed.Config()
    e2e.build_shared_installers(cfg)
    print("built %s in %s" % (", ".join(sorted(e2e.SHARED_INSTALLERS)), e2e.shared_dir(cfg)))
