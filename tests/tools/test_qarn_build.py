"""The installer builder: payload layout in the resources, and its refusals."""

import http.server
import importlib.util
import json
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import unittest.mock
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(__file__))
from peresources import read_resources  # noqa: E402

BUILDER = os.environ["QARN_BUILDER"]
KIT = os.environ["QARN_KIT"]
CERT = os.environ["QARN_TEST_CERT"]
CERT_PEM = os.environ["QARN_TEST_CERT_PEM"]
KEY = os.environ["QARN_TEST_KEY"]
OBJDUMP = os.environ["QARN_OBJDUMP"]
STUB = os.path.join(os.path.dirname(KIT), "QarnStub.exe")
with open(KIT) as _kit:
    MANIFEST_SOURCE = json.load(_kit)["manifest"]
RT_RCDATA = 10
RT_VERSION = 16
# The largest payload the builder accepts (its figure, measured under Wine; see the README).
MAX_PAYLOAD = 1792 * 1024 * 1024


RT_MANIFEST = 24


def read_sections(path):
    """[(name, RVA, size in memory, file offset, size in file)], and the file alignment."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, = struct.unpack_from("<H", data, pe + 6)
    optsize, = struct.unpack_from("<H", data, pe + 20)
    file_alignment, = struct.unpack_from("<I", data, pe + 24 + 36)
    sections = []
    for i in range(count):
        name, vsize, va, rawsize, raw = struct.unpack_from("<8sIIII", data, pe + 24 + optsize + 40 * i)
        sections.append((name.rstrip(b"\0").decode(), va, vsize, raw, rawsize))
    return sections, file_alignment


def build(*args, env=None):
    return subprocess.run([sys.executable, BUILDER, "--kit", KIT, *args], capture_output=True, text=True, env=env)


def verify(path):
    """osslsigncode's verdict on the file's Authenticode signature, against the test certificate."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", CERT_PEM, "-in", path], capture_output=True, text=True)


class BuilderTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.pkg = os.path.join(self.dir, "product.msi")
        with open(self.pkg, "wb") as f:
            f.write(os.urandom(70000))
        self.out = os.path.join(self.dir, "setup.exe")

    def tearDown(self):
        self.tmp.cleanup()

    def common(self):
        return ["--output", self.out, "--cert", CERT, "--version", "2.3.4.5"]

    def test_layout_of_manifest_headers_and_data(self):
        cab = os.path.join(self.dir, "data.cab")
        with open(cab, "wb"):
            pass  # a package of size 0 is carried as it is
        r = build(*self.common(), "--skip-package-checks", "--package", f"x64:{self.pkg}",
                  "--package", f"any:{cab}:Data1.cab", "--package", f"x86:{self.pkg}:legacy.msi")
        self.assertEqual(r.returncode, 0, r.stderr)
        res = read_resources(self.out)
        rc = {k[1]: v for k, v in res.items() if k[0] == RT_RCDATA}
        self.assertTrue(all(k[2] == 1033 for k in res if k[0] == RT_RCDATA))
        self.assertEqual(rc["MANIFEST"], b"QarnInstV1".ljust(15, b"\0") + b"\x03")
        for i, (arch, name) in enumerate([(3, b"product.msi"), (1, b"Data1.cab"), (2, b"legacy.msi")]):
            hdr = rc[f"HDR_{i:02d}"]
            self.assertEqual(len(hdr), 256)
            self.assertEqual(struct.unpack_from("<I", hdr)[0], arch)
            self.assertEqual(hdr[4:32], f"BIN_{i:02d}".encode().ljust(28, b"\0"))
            self.assertEqual(hdr[32:], name.ljust(224, b"\0"))
        with open(self.pkg, "rb") as f:
            self.assertEqual(rc["BIN_00"], f.read())
        self.assertEqual(rc["BIN_01"], b"")
        version = next(v for k, v in res.items() if k[0] == RT_VERSION)
        self.assertIn("2.3.4.5".encode("utf-16-le"), version)
        self.assertIn("ProductName".encode("utf-16-le"), version)

    def file(self, name, data=b"package bytes"):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def sparse(self, name, size):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.truncate(size)
        return path

    def assert_refused(self, args, *messages):
        r = build(*args)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        for message in messages:
            self.assertIn(message, r.stderr)
        self.assertFalse(os.path.exists(self.out), "a refused build leaves no installer")
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [],
                         "a refused build leaves nothing half-written")

    def test_refusals(self):
        long_name = "n" * 220 + ".msi"  # 224 bytes: no room for the terminator
        pkg = self.pkg
        backslash = self.file("a\\b.msi")
        empty = self.file("empty.msi", b"")
        big = self.sparse("big.msi", MAX_PAYLOAD + 1)
        half = self.sparse("half.cab", MAX_PAYLOAD // 2 + 1)
        # (arguments, what the message must say): every row names the package and says why.
        cases = [
            (["--package", f"x64:{self.dir}/missing.msi"], "package file not found"),
            (["--package", f"arm:{pkg}"], "unknown architecture 'arm'"),
            (["--package", f"any:{pkg}:{long_name}"], "is 224 bytes, at most 223 fit in the header"),
            (["--package", f"any:{pkg}"] * 256, "256 packages given, at most 255"),
            ([], "at least one --package"),
            (["--package", f"any:{pkg}", "--output", os.path.join(self.dir, "no-such-dir", "setup.exe")],
             "the output directory does not exist"),
            # Equal ignoring case: the second file could not be written beside the first.
            (["--package", f"any:{pkg}:a1.msi", "--package", f"any:{pkg}:A1.MSI"],
             f"package 'any:{pkg}': the file name 'A1.MSI' equals that of 'any:{pkg}' ignoring case"),
            (["--package", f"x64:{pkg}:Setup.msi", "--package", f"x86:{pkg}:setup.msi"], "'setup.msi' equals"),
            # A cabinet extracted under a random name is lost to its database.
            (["--package", f"x86:{pkg}:data.cab"], "the cabinet 'data.cab' is for one architecture only", "use 'any'"),
            (["--package", f"x64:{pkg}:DATA.CAB"], "the cabinet 'DATA.CAB' is for one architecture only"),
            # Names Windows cannot hold, or that would leave the extraction directory.
            (["--package", f"any:{pkg}:"], "the file name '' names no file"),
            (["--package", f"any:{pkg}:."], "the file name '.' names no file"),
            (["--package", f"any:{pkg}:.."], "the file name '..' names no file"),
            (["--package", f"any:{backslash}"], "holds a directory separator"),
        ] + [
            (["--package", f"any:{pkg}:a{c}b.msi"], f"holds '{c}', which Windows does not allow")
            for c in '<>"|?*'
        ] + [
            (["--package", f"any:{pkg}:a\x01b.msi"], "control character U+0001"),
            (["--package", f"any:{pkg}:a\tb.msi"], "control character U+0009"),
            (["--package", f"any:{pkg}:setup.msi."], "ends in a dot"),
            (["--package", f"any:{pkg}:setup.msi "], "ends in a blank"),
        ] + [
            (["--package", f"any:{pkg}:{name}"], "is the device")
            for name in ("CON.msi", "nul.msi", "Com1.cab", "LPT1.msi", "aux.tar.msi", "PRN .msi", "COM\u00b9.msi",
                         "lpt0.msi")
        ] + [
            # Only databases and their cabinets: the installer would stop at anything else.
            (["--package", f"any:{pkg}:{name}"], f"the file name '{name}' ends neither in .msi nor in .cab")
            for name in ("readme.txt", "setup", "setup.msix", ".msi", "setup.msi.bak")
        ] + [
            (["--package", f"any:{empty}"], f"package 'any:{empty}': the file is empty"),
            (["--package", f"any:{big}"], f"package 'any:{big}': the payload is {MAX_PAYLOAD + 1} bytes together",
             f"more than the {MAX_PAYLOAD} bytes"),
            (["--package", f"any:{half}", "--package", f"any:{half}:other.cab"], "the payload is"),
        ]
        for extra, *messages in cases:
            with self.subTest(args=extra[:4]):
                self.assert_refused(self.common() + extra, *messages)

    def test_names_windows_holds_are_accepted(self):
        for name in ("CONSOLE.msi", "COM10.msi", "nul-file.msi", "a b.msi", "Ünïcode ☃.msi", "Setup.MSI",
                     "data.CAB", "x.y.msi", "lpt.cab"):
            with self.subTest(name=name):
                r = build(*self.common(), "--package", f"any:{self.pkg}:{name}")
                self.assertEqual(r.returncode, 0, r.stderr)
                hdr = read_resources(self.out)[(RT_RCDATA, "HDR_00", 1033)]
                self.assertEqual(hdr[32:].rstrip(b"\0"), name.encode("utf-8"))
                os.remove(self.out)

    def test_names_that_differ_for_windows_are_not_duplicates(self):
        # Windows folds each character on its own: "ß" has no single upper-case letter.
        r = build(*self.common(), "--package", f"any:{self.pkg}:Straße.msi", "--package", f"any:{self.pkg}:STRASSE.msi",
                  "--package", f"x64:{self.pkg}:setup-x64.msi", "--package", f"x86:{self.pkg}:setup-x86.msi")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_packages_under_paths_the_resource_script_cannot_spell(self):
        # Read through a link or a copy, never a symbolic link: the bytes arrive unchanged.
        odd = self.file('odd "quoted" ünï', os.urandom(5000))
        r = build(*self.common(), "--package", f"any:{odd}:odd.msi")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(odd, "rb") as f:
            self.assertEqual(read_resources(self.out)[(RT_RCDATA, "BIN_00", 1033)], f.read())

    def test_a_package_is_copied_where_no_link_can_be_made(self):
        sys.path.insert(0, os.path.dirname(BUILDER))
        spec = importlib.util.spec_from_file_location("qarn_build", BUILDER)
        builder = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(builder)
        odd = self.file("odd ünï.msi", b"bytes of the package")
        work = tempfile.mkdtemp(dir=self.dir)
        with unittest.mock.patch.object(os, "link", side_effect=OSError("another volume")), \
                unittest.mock.patch.object(os, "symlink", side_effect=AssertionError("no symbolic links")):
            alias = builder.package_reference(work, 0, odd)
        self.assertEqual(os.path.dirname(alias), work)
        self.assertFalse(os.path.islink(alias))
        with open(alias, "rb") as f:
            self.assertEqual(f.read(), b"bytes of the package")
        self.assertEqual(builder.package_reference(work, 1, self.pkg), self.pkg, "a plain path is read in place")

    def test_a_failed_build_keeps_the_older_installer(self):
        with open(self.out, "wb") as f:
            f.write(b"older installer")
        r = build(*self.common(), "--package", f"any:{self.pkg}:CON.msi")
        self.assertEqual(r.returncode, 1)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), b"older installer")

    def test_only_the_resources_start_on_a_page_of_the_file(self):
        """The payload is mapped, not read in, only when the resource section starts on a page
        of the file and of memory. The sections before it follow at the file alignment, and
        their sizes change with the certificate (a generated unit), so several sizes show
        that the padding before the resources is computed, not lucky. Each of the kit's two
        layouts gives such a file, and the builder keeps the smaller one."""
        with open(KIT) as f:
            kit = json.load(f)
        self.assertEqual(len(kit["layouts"]), 2)
        single_layout_kits = []
        for i, layout in enumerate(kit["layouts"]):
            path = os.path.join(self.dir, "kit%d.json" % i)
            with open(path, "w") as f:
                json.dump(dict(kit, layouts=[layout]), f)
            single_layout_kits.append(path)
        for cert_size in (4, 1500, 3000, 6000):
            with self.subTest(cert_size=cert_size):
                cert = os.path.join(self.dir, "cert.der")
                with open(cert, "wb") as f:
                    f.write(b"\x30" + os.urandom(cert_size - 1))  # the builder checks the DER tag only
                sizes = []
                for kit_path in single_layout_kits + [KIT]:
                    r = subprocess.run([sys.executable, BUILDER, "--kit", kit_path, "--output", self.out, "--cert",
                                        cert, "--version", "1.0.0.1", "--package", f"any:{self.pkg}"],
                                       capture_output=True, text=True)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    sections, file_alignment = read_sections(self.out)
                    names = [s[0] for s in sections]
                    self.assertEqual(names[-1], ".reloc")
                    self.assertIn(names.index(".rdata"), (1, len(names) - 2), "read-only data right after the code or the resources")
                    self.assertNotIn(".eh_frame", names)
                    for name, va, vsize, raw, rawsize in sections:
                        if name == ".rsrc":
                            self.assertEqual(raw % 0x1000, 0, "file offset %#x" % raw)
                            self.assertEqual(va % 0x1000, 0, "RVA %#x" % va)
                        else:
                            self.assertEqual(raw % file_alignment, 0)
                    self.assertEqual(file_alignment, 0x200)
                    res = read_resources(self.out)
                    with open(self.pkg, "rb") as f:
                        self.assertEqual(res[(RT_RCDATA, "BIN_00", 1033)], f.read())
                    sizes.append(os.path.getsize(self.out))
                self.assertEqual(sizes[-1], min(sizes[:-1]), "layout sizes %s" % sizes)

    def test_name_of_exactly_223_bytes_fits(self):
        name = "n" * 219 + ".msi"
        r = build(*self.common(), "--package", f"any:{self.pkg}:{name}")
        self.assertEqual(r.returncode, 0, r.stderr)
        hdr = read_resources(self.out)[(RT_RCDATA, "HDR_00", 1033)]
        self.assertEqual(hdr[32:32 + 224], name.encode().ljust(224, b"\0"))

    def test_bad_version_and_certificate(self):
        r = build("--output", self.out, "--cert", CERT, "--version", "1.2.3", "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 1)
        self.assertIn("four numbers", r.stderr)
        r = build("--output", self.out, "--cert", self.pkg, "--version", "1.2.3.4", "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 1)
        self.assertIn("DER-encoded", r.stderr)


class ManifestTest(unittest.TestCase):
    """The application manifest and header flags, in the plain stub and in a built installer."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        package = os.path.join(cls.tmp.name, "product.msi")
        with open(package, "wb") as f:
            f.write(b"package")
        cls.installer = os.path.join(cls.tmp.name, "setup.exe")
        r = build("--output", cls.installer, "--cert", CERT, "--version", "1.0.0.0", "--package", f"any:{package}")
        assert r.returncode == 0, r.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_manifest_runs_as_invoker_on_every_supported_system(self):
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "c": "urn:schemas-microsoft-com:compatibility.v1",
              "ws05": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
              "ws16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
        for exe in (STUB, self.installer):
            with self.subTest(exe=os.path.basename(exe)):
                manifests = {k: v for k, v in read_resources(exe).items() if k[0] == RT_MANIFEST}
                self.assertEqual(list(manifests), [(RT_MANIFEST, 1, 1033)], "one manifest, id 1")
                root = ElementTree.fromstring(manifests[(RT_MANIFEST, 1, 1033)])
                level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
                self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))
                systems = [e.get("Id") for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)]
                self.assertEqual(sorted(systems), sorted([
                    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
                    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
                    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
                    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
                ]))
                settings = root.find("v3:application/v3:windowsSettings", ns)
                self.assertEqual(settings.find("ws05:dpiAware", ns).text, "true/pm")
                self.assertEqual(settings.find("ws16:dpiAwareness", ns).text.split(",")[0], "PerMonitorV2")
                controls = root.find("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
                self.assertEqual((controls.get("name"), controls.get("version")),
                                 ("Microsoft.Windows.Common-Controls", "6.0.0.0"))

    def test_installer_carries_the_manifest_without_layout_whitespace(self):
        manifests = read_resources(self.installer)
        carried = manifests[(RT_MANIFEST, 1, 1033)].decode("utf-8")
        with open(MANIFEST_SOURCE, encoding="utf-8") as f:
            source = f.read()
        self.assertEqual(ElementTree.canonicalize(carried, strip_text=True),
                         ElementTree.canonicalize(source, strip_text=True))
        self.assertNotRegex(carried, r">\s+<|\s\s|\n")
        self.assertLess(len(carried), len(source))

    def test_header_flags_of_a_current_program(self):
        for exe in (STUB, self.installer):
            with self.subTest(exe=os.path.basename(exe)):
                dump = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
                flags = dump[dump.index("DllCharacteristics"):dump.index("SizeOfStackReserve")]
                for flag in ("DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVICE_AWARE"):
                    self.assertIn(flag, flags)
                characteristics = dump[dump.index("Characteristics"):dump.index("Time/Date")]
                self.assertNotIn("large address aware", characteristics)

    def test_installers_import_only_kernel32_and_ntdll(self):
        """What the builder links (also signed, through CMake) binds every other system DLL lazily."""
        for exe in (STUB, self.installer, os.environ["QARN_SAMPLE_INSTALLER"]):
            with self.subTest(exe=os.path.basename(exe)):
                dump = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
                imports = re.findall(r"(?m)^\s*DLL Name: (\S+)", dump)
                self.assertEqual(sorted(name.lower() for name in imports), ["kernel32.dll", "ntdll.dll"])


class SigningTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.data = os.urandom(70000)
        self.pkg = os.path.join(self.dir, "product.msi")
        with open(self.pkg, "wb") as f:
            f.write(self.data)
        self.out = os.path.join(self.dir, "setup.exe")

    def tearDown(self):
        self.tmp.cleanup()

    def build(self, *signing, env=None):
        return build("--output", self.out, "--version", "1.0.0.0", "--package", f"any:{self.pkg}", *signing, env=env)

    def pkcs12(self, password):
        """The test certificate and key as a PKCS#12 file protected by PASSWORD."""
        path = os.path.join(self.dir, "publisher.p12")
        password_file = os.path.join(self.dir, "p12.pass")
        with open(password_file, "w") as f:
            f.write(password)
        subprocess.run(["openssl", "pkcs12", "-export", "-in", CERT_PEM, "-inkey", KEY, "-out", path,
                        "-passout", f"file:{password_file}"], check=True, capture_output=True)
        os.remove(password_file)
        return path

    def recording_osslsigncode(self):
        """osslsigncode on PATH behind a wrapper that records its arguments and the permissions
        and contents of the password file it is given."""
        bindir = tempfile.mkdtemp(dir=self.dir)
        log = os.path.join(bindir, "osslsigncode.log")
        wrapper = os.path.join(bindir, "osslsigncode")
        with open(wrapper, "w") as f:
            f.write(f"""#!{sys.executable}
import json, os, stat, subprocess, sys
args = sys.argv[1:]
record = {{"args": args}}
if "-readpass" in args:
    path = args[args.index("-readpass") + 1]
    record["pass_mode"] = stat.S_IMODE(os.stat(path).st_mode)
    record["pass_file"] = path
    record["password"] = open(path).read()
with open({log!r}, "a") as log:
    log.write(json.dumps(record) + "\\n")
sys.exit(subprocess.run([{shutil.which("osslsigncode")!r}] + args).returncode)
""")
        os.chmod(wrapper, 0o755)
        env = dict(os.environ, PATH=bindir + os.pathsep + os.environ["PATH"])
        env.pop("QARN_SIGN_PASSWORD", None)
        return env, log

    def read_log(self, log):
        with open(log) as f:
            return [json.loads(line) for line in f]

    def test_signed_installer_verifies_and_embeds_the_signing_certificate(self):
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY)
        self.assertEqual(r.returncode, 0, r.stderr)
        verdict = verify(self.out)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        with open(self.out, "rb") as f:
            signed = f.read()
        with open(CERT, "rb") as f:
            self.assertIn(f.read(), signed, "without --cert the signing certificate goes to TrustedPublisher")
        self.assertEqual(read_resources(self.out)[(RT_RCDATA, "BIN_00", 1033)], self.data)

        # One changed byte of the payload: the signature no longer matches the file.
        at = signed.index(self.data) + 1000
        tampered = os.path.join(self.dir, "tampered.exe")
        with open(tampered, "wb") as f:
            f.write(signed[:at] + bytes([signed[at] ^ 1]) + signed[at + 1:])
        verdict = verify(tampered)
        self.assertNotEqual(verdict.returncode, 0, verdict.stdout)
        self.assertIn("MISMATCH", verdict.stdout)

    def test_sample_installer_is_signed_through_cmake(self):
        # qarn_add_installer() with SIGN_CERT and SIGN_KEY and no CERT.
        sample = os.environ["QARN_SAMPLE_INSTALLER"]
        verdict = verify(sample)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        with open(sample, "rb") as f, open(CERT, "rb") as c:
            self.assertIn(c.read(), f.read())

    def test_password_reaches_osslsigncode_only_through_a_private_file(self):
        password = "s3cret pass"
        p12 = self.pkcs12(password)
        password_file = os.path.join(self.dir, "password.txt")
        with open(password_file, "w") as f:
            f.write(password + "\n")
        encrypted_key = os.path.join(self.dir, "encrypted.key")
        subprocess.run(["openssl", "pkey", "-in", KEY, "-aes256", "-passout", f"file:{password_file}",
                        "-out", encrypted_key], check=True, capture_output=True)
        for how, options, extra_env in (
                ("PKCS#12, password file", ["--sign-pkcs12", p12, "--sign-password-file", password_file], {}),
                ("PKCS#12, environment", ["--sign-pkcs12", p12], {"QARN_SIGN_PASSWORD": password}),
                ("encrypted PEM key", ["--sign-cert", CERT_PEM, "--sign-key", encrypted_key,
                                       "--sign-password-file", password_file], {})):
            with self.subTest(how=how):
                env, log = self.recording_osslsigncode()
                env.update(extra_env)
                r = self.build(*options, env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(verify(self.out).returncode, 0)
                calls = [c for c in self.read_log(log) if c["args"][:1] == ["sign"]]
                self.assertEqual(len(calls), 1)
                call = calls[0]
                self.assertNotIn(password, " ".join(call["args"]), "never on a command line")
                self.assertEqual(call["password"], password)
                self.assertEqual(call["pass_mode"] & 0o077, 0, "readable by this user only")
                self.assertFalse(os.path.exists(call["pass_file"]), "removed after signing")
                os.remove(self.out)

    def time_stamp_service(self, answer):
        """A time-stamping service on a local port: ANSWER(query bytes) gives (HTTP status, reply
        bytes). Returns the URL and the list of requests (path, content type) it receives."""
        requests = []

        class Service(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                requests.append((self.path, self.headers["Content-Type"]))
                status, reply = answer(query)
                self.send_response(status)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        server = http.server.HTTPServer(("127.0.0.1", 0), Service)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return f"http://127.0.0.1:{server.server_port}/tsa", requests

    def openssl_tsa(self):
        """A throw-away RFC 3161 authority answered by openssl ts; returns (answer, its certificate)."""
        tsa = tempfile.mkdtemp(dir=self.dir)
        cert, key = os.path.join(tsa, "tsa.pem"), os.path.join(tsa, "tsa.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                        "-subj", "/CN=Quarnell Test Time Stamps", "-addext", "keyUsage=critical,digitalSignature",
                        "-addext", "extendedKeyUsage=critical,timeStamping", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        config = os.path.join(tsa, "tsa.cnf")
        with open(config, "w") as f:
            f.write(f"[tsa]\ndefault_tsa = test\n[test]\nserial = {tsa}/serial\nsigner_cert = {cert}\n"
                    f"signer_key = {key}\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
                    "digests = sha256, sha384, sha512\naccuracy = secs:1\ness_cert_id_alg = sha256\n")
        with open(os.path.join(tsa, "serial"), "w") as f:
            f.write("01\n")

        def answer(query):
            done = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", "/dev/stdin",
                                   "-out", "/dev/stdout"], input=query, capture_output=True)
            return (200, done.stdout) if done.returncode == 0 else (500, b"")
        return answer, cert

    def test_time_stamp_from_the_service_at_the_url(self):
        answer, tsa_cert = self.openssl_tsa()
        url, requests = self.time_stamp_service(answer)
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY, "--timestamp-url", url)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(requests, [("/tsa", "application/timestamp-query")])
        verdict = subprocess.run(["osslsigncode", "verify", "-CAfile", CERT_PEM, "-TSA-CAfile", tsa_cert,
                                  "-in", self.out], capture_output=True, text=True)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        self.assertIn("Timestamp Server Signature verification: ok", verdict.stdout)

    def test_a_failed_time_stamp_leaves_nothing(self):
        url, requests = self.time_stamp_service(lambda query: (500, b""))
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY, "--timestamp-url", url)
        self.assertEqual(requests, [("/tsa", "application/timestamp-query")])
        self.assertEqual(r.returncode, 1)
        self.assertIn("signing with osslsigncode failed", r.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi"])

    def test_test_certificate_is_for_code_signing(self):
        shown = subprocess.run(["openssl", "x509", "-in", CERT_PEM, "-noout", "-ext", "keyUsage,extendedKeyUsage"],
                               check=True, capture_output=True, text=True).stdout
        self.assertRegex(shown, r"Key Usage: critical\s+Digital Signature\s")
        self.assertRegex(shown, r"Extended Key Usage:\s+Code Signing\s")

    def test_signing_refusals(self):
        p12 = self.pkcs12("right")
        wrong = os.path.join(self.dir, "wrong.pass")
        with open(wrong, "w") as f:
            f.write("wrong")
        cases = [
            (["--sign-cert", CERT_PEM], "--sign-cert and --sign-key go together"),
            (["--sign-key", KEY], "--sign-cert and --sign-key go together"),
            (["--sign-pkcs12", p12, "--sign-cert", CERT_PEM, "--sign-key", KEY], "either --sign-pkcs12 or"),
            (["--sign-pkcs12", os.path.join(self.dir, "missing.p12")], "signing file not found"),
            (["--timestamp-url", "http://127.0.0.1:9/"], "need --sign-cert"),
            ([], "--cert is needed unless the installer is signed"),
            (["--sign-pkcs12", p12, "--sign-password-file", wrong], "reading the certificate of"),
            (["--cert", CERT, "--sign-pkcs12", p12, "--sign-password-file", wrong], "signing with osslsigncode failed"),
        ]
        env = dict(os.environ)
        env.pop("QARN_SIGN_PASSWORD", None)
        for options, message in cases:
            with self.subTest(options=options):
                r = self.build(*options, env=env)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(message, r.stderr)
                self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi", "publisher.p12", "wrong.pass"])


if __name__ == "__main__":
    unittest.main()
