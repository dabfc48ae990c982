"""What the end-to-end tests share: Windows Installer packages built by wixl at test time
(distinct products from samples/e2e-product.wxs, and the reboot and refused samples),
installers built from them by tools/qarn-build, runs with a private temporary directory, and
looks into the Wine prefix afterwards (files, registry, the TrustedPublisher certificate store).
Its own tests check the installers it builds: 32-bit, importing KERNEL32.dll and ntdll.dll only."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path
from typing import Dict, List, Optional, Sequence

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "winebed"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
import pecheck  # noqa: E402
import winebed  # noqa: E402

SOURCE_DIR = Path(__file__).resolve().parents[2]
SAMPLES_DIR = SOURCE_DIR / "samples"
BUILDER = SOURCE_DIR / "tools" / "qarn-build" / "qarn-build.py"
TITLE = "Quarnell Installer"
CERT_STORE_KEY = "HKLM\\Software\\Microsoft\\SystemCertificates\\TrustedPublisher"
CERT_KEY = CERT_STORE_KEY + "\\Certificates"
ERROR_SUCCESS_REBOOT_REQUIRED = 3010
MSIEXEC = {"64": "C:\\windows\\syswow64\\msiexec.exe", "32": "C:\\windows\\system32\\msiexec.exe"}
# The extraction directory's name: 24 random characters.
EXTRACT_NAME = re.compile(r"^[0-9A-Za-z]{24}$")
# The accounts a private directory or file may name (OWNER RIGHTS: a file's), and the one it must not.
SYSTEM, ADMINISTRATORS, OWNER_RIGHTS, EVERYONE = "S-1-5-18", "S-1-5-32-544", "S-1-3-4", "S-1-1-0"


def build_installer(stub: str, out: str, packages: Sequence[str], options: Sequence[str],
                    version: str = "1.2.3.4", faults: Sequence[str] = ()) -> str:
    """An installer at OUT from the finished stub STUB and ARCH:FILE[:NAME] package arguments,
    built by the builder with OPTIONS (the certificate or signing options, say), and checked by
    pefile."""
    args = [sys.executable, str(BUILDER), "--stub", stub, "--output", out, "--version", version] + list(options)
    for package in packages:
        args += ["--package", package]
    for fault in faults:
        args += ["--fault", fault]
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("the builder failed: " + done.stderr)
    pecheck.check_installer(out)
    return out


def build_package(wxs: str, out: str, defines: Dict[str, str] = None, arch: str = "x86") -> str:
    """A Windows Installer package at OUT, built by wixl from samples/WXS with DEFINES."""
    args = ["wixl", "-a", arch, "-o", out]
    for name, value in (defines or {}).items():
        args += ["-D", "%s=%s" % (name, value)]
    done = subprocess.run(args + [wxs], cwd=str(SAMPLES_DIR), capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("wixl failed on %s: %s%s" % (wxs, done.stdout, done.stderr))
    return out


# Installers that several test modules run, with the sample each carries: built once per test
# run by the fixture wine.bed.installers (tests/wine/e2e_shared.py) into the shared directory.
SHARED_INSTALLERS = {"reboot-setup.exe": "sample-reboot.wxs", "refused-setup.exe": "sample-refused.wxs"}


def shared_dir(cfg: winebed.Config) -> str:
    return os.path.join(os.path.dirname(cfg.run_dir), "shared")


def build_shared_installers(cfg: winebed.Config) -> None:
    """Builds every shared installer and its package afresh."""
    directory = shared_dir(cfg)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    stub = os.path.join(cfg.build_dir, "QarnStub.exe")
    cert = os.path.join(cfg.build_dir, "certs", "test-publisher.der")
    for name, wxs in SHARED_INSTALLERS.items():
        msi = build_package(wxs, os.path.join(directory, Path(wxs).stem + ".msi"))
        build_installer(stub, os.path.join(directory, name), ["any:" + msi], ["--cert", cert])


def temp_env(directory: str):
    """The temporary directory the installer finds (the first variable it looks at wins), and
    nothing else that could override it."""
    win = winebed.windows_path(directory)
    return {"TMP": win, "TEMP": win}, ["ZEPL_TMPDIR"]


class Product:
    """One product built from samples/e2e-product.wxs: its package and where it installs."""

    def __init__(self, flavour: str, number: int, arch: str = "x86"):
        self.flavour = flavour
        self.arch = arch
        base = "5a7e0c%02x-e2e0-4%03x-9%03x-00000000%04x" % (number, number, number, number)
        self.product_code = "{%s}" % base.replace("00000000", "00000001", 1).upper()
        self.defines = {
            "ProductCode": self.product_code.strip("{}"),
            "UpgradeCode": base.replace("00000000", "00000002", 1).upper(),
            "FileGuid": base.replace("00000000", "00000003", 1).upper(),
            "RegistryGuid": base.replace("00000000", "00000004", 1).upper(),
            "Flavour": flavour,
        }
        self.registry_key = "HKLM\\Software\\Quarnell\\E2E\\" + flavour
        self.msi: Optional[str] = None

    def installed_file(self, bed: winebed.WineBed, prefix: str) -> str:
        program_files = "Program Files (x86)" if prefix == "64" else "Program Files"
        return os.path.join(bed.drive_c(prefix), program_files, "Quarnell E2E " + self.flavour, "e2e.txt")


class E2EBed:
    """Packages, installers and runs for one test module (everything under one scratch dir)."""

    def __init__(self, tag: str):
        self.bed = winebed.WineBed.from_env()
        self.work = self.bed.scratch_dir("e2e-" + tag)
        self.stub = os.path.join(self.bed.build_dir, "QarnStub.exe")
        self.hook_stub = os.path.join(self.bed.build_dir, "QarnStub-testhooks.exe")
        self.cert = os.path.join(self.bed.build_dir, "certs", "test-publisher.der")

    # --- packages and installers -----------------------------------------------------------
    def wixl(self, wxs: str, out_name: str, defines: Dict[str, str] = None, arch: str = "x86") -> str:
        return build_package(wxs, os.path.join(self.work, out_name), defines, arch)

    def product(self, flavour: str, number: int, arch: str = "x86") -> Product:
        p = Product(flavour, number, arch)
        p.msi = self.wixl("e2e-product.wxs", "e2e-%s.msi" % flavour, p.defines, arch)
        return p

    def shared(self, name: str) -> str:
        """A shared installer (SHARED_INSTALLERS) or the package in it ("sample-reboot.msi"),
        which the fixture has built. Read only: other tests run the same file at the same time."""
        path = os.path.join(shared_dir(self.bed.cfg), name)
        if not os.path.exists(path):
            raise RuntimeError("%s is not built: the fixture wine.bed.installers builds it (by hand: "
                               "python3 tests/wine/e2e_shared.py)" % path)
        return path

    def installer(self, name: str, packages: Sequence[str], faults: Sequence[str] = (),
                  options: Optional[Sequence[str]] = None, stub: Optional[str] = None) -> str:
        """An installer from ARCH:FILE[:NAME] package arguments, built by the builder; OPTIONS
        replace the default certificate option (signing options, say), STUB the finished stub."""
        return build_installer(stub or self.stub, os.path.join(self.work, name), packages,
                               ["--cert", self.cert] if options is None else options, faults=faults)

    # --- runs ------------------------------------------------------------------------------
    def temp_dir(self, tag: str = "tmp") -> str:
        return self.bed.scratch_dir("e2e-" + tag)

    def start(self, exe: str, args: Sequence[str], temp: str, prefix: str = "64", timeout: float = 120,
              **kwargs) -> winebed.Running:
        env, unset = temp_env(temp)
        return self.bed.start(exe, list(args), env=env, unset_env=unset, prefix=prefix, timeout=timeout, **kwargs)

    def run(self, exe: str, args: Sequence[str], temp: str, prefix: str = "64", timeout: float = 120,
            **kwargs) -> winebed.RunResult:
        result = self.start(exe, args, temp, prefix, timeout, **kwargs).wait()
        if result.timed_out:
            raise AssertionError("the installer did not finish: " + result.describe())
        return result

    # --- the prefix afterwards -------------------------------------------------------------
    def uninstall(self, product: Product, prefix: str = "64") -> int:
        """msiexec /x of the product (1605 when it is not installed)."""
        result = self.bed.run(MSIEXEC[prefix], cmdline="msiexec.exe /x %s /qn" % product.product_code,
                              prefix=prefix, timeout=180)
        return result.exit_code

    def uninstall_package(self, msi: str, prefix: str = "64") -> int:
        result = self.bed.run(MSIEXEC[prefix], cmdline='msiexec.exe /x "%s" /qn' % winebed.windows_path(msi),
                              prefix=prefix, timeout=180)
        return result.exit_code

    def reboot_sample_file(self) -> str:
        """The file the reboot sample installs in the 64-bit prefix."""
        return os.path.join(self.bed.drive_c("64"), "Program Files (x86)", "Quarnell Sample Reboot", "sample.txt")

    def uninstall_reboot_sample(self, msi: str) -> int:
        """msiexec /x of the reboot sample when it is installed, else 0. (Its own uninstall of a
        product that is not there reports 3010 under Wine.)"""
        return self.uninstall_package(msi) if os.path.exists(self.reboot_sample_file()) else 0

    def read_dacl(self, path: str):
        """The probe's user, the access entries (SID, type, flags, mask) of PATH as the system
        reads them back, and the probe's run."""
        result = self.bed.run(self.bed.exe("aclprobe.exe"), [winebed.windows_path(path)], timeout=60)
        lines = text(result.stdout).splitlines()
        user = [line.split("=", 1)[1] for line in lines if line.startswith("user=")]
        if result.exit_code != 0 or len(user) != 1:
            raise AssertionError("the access probe failed\n" + result.describe())
        if "dacl=none" in lines:
            raise AssertionError("no DACL grants everybody everything\n" + result.describe())
        aces = [line.split("=", 1)[1].split(",") for line in lines if line.startswith("ace=")]
        return user[0], aces, result

    def reg_value(self, product: Product, name: str = "Value", prefix: str = "64") -> Optional[str]:
        return self.bed.reg_query(product.registry_key, name, prefix=prefix)

    def is_installed(self, product: Product, prefix: str = "64") -> bool:
        return os.path.isfile(product.installed_file(self.bed, prefix)) or \
            self.bed.reg_key_exists(product.registry_key, prefix=prefix)

    def cert_thumbprint(self) -> str:
        with open(self.cert, "rb") as f:
            return hashlib.sha1(f.read()).hexdigest().upper()

    def cert_der(self) -> bytes:
        with open(self.cert, "rb") as f:
            return f.read()

    def stored_certificates(self, prefix: str = "64") -> List[str]:
        """Thumbprints under the local machine's TrustedPublisher store."""
        done = self.bed.wine(["reg", "query", CERT_KEY], prefix=prefix, timeout=60)
        if done.returncode != 0:
            return []
        # reg prints the sub-keys with the root spelled out (HKEY_LOCAL_MACHINE\...).
        return [n.upper() for n in re.findall(r"(?im)^HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\TrustedPublisher"
                          r"\\Certificates\\([0-9A-F]{40})\s*$", done.stdout.decode("utf-8", "replace"))]

    def stored_blob(self, thumbprint: str, prefix: str = "64") -> Optional[bytes]:
        value = self.bed.reg_query(CERT_KEY + "\\" + thumbprint, "Blob", prefix=prefix)
        return bytes.fromhex(value) if value is not None else None

    def remove_trusted_publisher_store(self, prefix: str = "64") -> None:
        self.bed.wine(["reg", "delete", CERT_STORE_KEY, "/f"], prefix=prefix, timeout=60)

    def leftovers(self, temp: str) -> List[str]:
        """Everything below a temporary directory, relative paths, sorted."""
        found = []
        for root, dirs, files in os.walk(temp):
            for name in dirs + files:
                found.append(os.path.relpath(os.path.join(root, name), temp))
        return sorted(found)


def text(data: bytes) -> str:
    return data.decode("utf-8", "replace")


# The timestamp that starts each line of the run log.
RUN_LOG_STAMP = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (.*)$", re.S)


def read_run_log(path: str) -> List[str]:
    """The run log's lines without their timestamps (every line must have one and end in CR LF)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        raise AssertionError("the run log does not end in a line break: %r" % data)
    texts = []
    for line in data.decode("utf-8").split("\r\n")[:-1]:
        match = RUN_LOG_STAMP.match(line)
        if match is None:
            raise AssertionError("a line without a timestamp: %r" % line)
        texts.append(match.group(1))
    return texts


def read_log(path: str) -> str:
    """A Windows Installer log (UTF-16 with a byte-order mark, or the ANSI code page)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\xff\xfe":
        return data[2:].decode("utf-16-le", "replace")
    return data.decode("latin-1")


class E2ESupportTest(unittest.TestCase):
    """The installers the suite builds are the product's kind of executable."""

    @classmethod
    def setUpClass(cls):
        cls.e2e = E2EBed("support")
        cls.main = cls.e2e.product("Support", 1)
        cls.exe = cls.e2e.installer("support-setup.exe", ["any:" + cls.main.msi])

    def test_installer_imports_only_kernel32_and_ntdll(self):
        dump = subprocess.run([self.e2e.bed.cfg.objdump, "-p", self.exe], check=True, capture_output=True,
                              text=True).stdout
        self.assertIn("file format pei-i386", dump)
        imports = sorted({n.lower() for n in re.findall(r"(?m)^\s*DLL Name: (\S+)", dump)})
        self.assertEqual(imports, ["kernel32.dll", "ntdll.dll"],
                         "MSI.DLL, CRYPT32.DLL, SHELL32.DLL, USER32.DLL and COMCTL32.DLL bind lazily")

    def test_packages_are_distinct_products(self):
        other = self.e2e.product("SupportOther", 2)
        self.assertNotEqual(self.main.product_code, other.product_code)
        self.assertRegex(self.main.product_code, r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
        with open(self.main.msi, "rb") as f:
            self.assertEqual(f.read(8), b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", "a Windows Installer package")


if __name__ == "__main__":
    unittest.main(verbosity=2)
