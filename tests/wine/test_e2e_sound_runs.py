"""Runs that must neither lose a user's files nor fail for nothing, end to end in the 64-bit
prefix, each with the disk before and after: a relative, empty or missing temporary directory,
an existing --path that already holds a package's name or a ".custom" directory, --msi-prop
values with double quotes or nothing in them, and a --path that ends in a dot or a blank."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

winebed = e2e.winebed
CAB_BYTES = os.urandom(50000)
USER_BYTES = b"the user's own file, not a package\r\n"
ALL_TEMP_VARS = ["ZEPL_TMPDIR", "TMP", "TEMP", "USERPROFILE"]


class SoundRunsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("sound")
        cls.bed = cls.e2e.bed
        cls.main = cls.e2e.product("Sound", 21)
        cab = os.path.join(cls.e2e.work, "data-src.cab")
        with open(cab, "wb") as f:
            f.write(CAB_BYTES)
        cls.exe = cls.e2e.installer("setup.exe", ["any:%s:a1.msi" % cls.main.msi])
        # The cabinet comes first, so a refusal at the package meets one file the run already made.
        cls.cab_then_msi = cls.e2e.installer("cab-setup.exe", ["any:%s:data.cab" % cab, "any:%s:a1.msi" % cls.main.msi])
        cls.cab_exe = cls.e2e.installer("cab-only-setup.exe", ["any:%s:data.cab" % cab])

    def tearDown(self):
        if self.e2e.is_installed(self.main):
            self.assertEqual(self.e2e.uninstall(self.main), 0)

    def run_with(self, exe, args, env=None, unset=(), cwd=None):
        result = self.bed.run(exe, args, env=env or {}, unset_env=list(unset), cwd=cwd, timeout=120)
        if result.timed_out:
            raise AssertionError("the installer did not finish: " + result.describe())
        return result

    def assert_installed_with(self, result, value="default"):
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(self.e2e.reg_value(self.main, "Value"), value)

    # --- the temporary directory ----------------------------------------------------------------

    def test_relative_temporary_directory_is_taken_from_the_start_directory(self):
        start = self.bed.scratch_dir("rel-start")
        os.makedirs(os.path.join(start, "reltmp"))
        result = self.run_with(self.exe, ["--silent", "--no-silent-cert"], env={"ZEPL_TMPDIR": "reltmp"}, cwd=start)
        self.assert_installed_with(result)
        self.assertEqual(self.e2e.leftovers(start), ["reltmp"], "nothing is left in reltmp\n" + result.describe())

    def test_relative_temporary_directory_for_extract_only(self):
        start = self.bed.scratch_dir("rel-extract")
        os.makedirs(os.path.join(start, "reltmp"))
        result = self.run_with(self.cab_exe, ["--silent", "--extract"], env={"ZEPL_TMPDIR": "reltmp"}, cwd=start)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stdout, ("Files were extracted to: %s\\reltmp\r\n"
                                         % winebed.windows_path(start)).encode())
        self.assertEqual(self.e2e.leftovers(start), ["reltmp", os.path.join("reltmp", "data.cab")])
        with open(os.path.join(start, "reltmp", "data.cab"), "rb") as f:
            self.assertEqual(f.read(), CAB_BYTES)

    def test_empty_temporary_directory_is_refused_before_anything_is_made(self):
        start = self.bed.scratch_dir("empty-tmp")
        for args in (["--silent"], ["--silent", "--extract"]):
            with self.subTest(args=args):
                result = self.run_with(self.cab_exe, args, env={"ZEPL_TMPDIR": ""}, cwd=start)
                self.assertEqual(result.exit_code, 1, result.describe())
                self.assertEqual(result.stderr, b"cab-only-setup.exe: error: Failed to find temporary directory: "
                                 b"the variable that names it (ZEPL_TMPDIR, TMP, TEMP or USERPROFILE) is empty\r\n")
                self.assertEqual(os.listdir(start), [])

    def test_no_temporary_directory_variable_uses_the_root_tmp_and_removes_what_it_made(self):
        # "/tmp" is made absolute against the start directory: on drive Z: that is Linux's /tmp.
        start = self.bed.scratch_dir("no-tmp-vars")
        before = set(os.listdir("/tmp"))
        result = self.run_with(self.cab_exe, ["--silent", "--verbose"], unset=ALL_TEMP_VARS, cwd=start)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertRegex(result.stdout.decode(), r"^Extraction path          : Z:\\tmp\\[0-9A-Za-z]{24}\r\n")
        made = [n for n in set(os.listdir("/tmp")) - before if e2e.EXTRACT_NAME.match(n)]
        self.assertEqual(made, [], "the extraction directory under /tmp is gone again")

    # --- an existing --path that holds the user's files -------------------------------------------

    def test_existing_path_with_a_file_named_like_the_package_keeps_it(self):
        target = self.bed.scratch_dir("user-files")
        with open(os.path.join(target, "a1.msi"), "wb") as f:
            f.write(USER_BYTES)
        win_target = winebed.windows_path(target)
        result = self.run_with(self.cab_then_msi, ["--silent", "--no-silent-cert", "--path", win_target])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(result.stderr.decode(), "cab-setup.exe: error: The extraction directory already holds "
                         "'%s\\a1.msi'. The installer does not replace a file it did not create; nothing was "
                         "written to it.\r\n" % win_target)
        # The user's file is as it was; the cabinet the run made is gone; nothing was installed.
        self.assertEqual(os.listdir(target), ["a1.msi"])
        with open(os.path.join(target, "a1.msi"), "rb") as f:
            self.assertEqual(f.read(), USER_BYTES)
        self.assertFalse(self.e2e.is_installed(self.main))

    def test_extract_only_still_replaces_files_of_the_same_name(self):
        target = self.bed.scratch_dir("extract-replaces")
        with open(os.path.join(target, "data.cab"), "wb") as f:
            f.write(USER_BYTES)
        result = self.run_with(self.cab_exe, ["--silent", "--extract", "--path", winebed.windows_path(target)])
        self.assertEqual(result.exit_code, 0, result.describe())
        with open(os.path.join(target, "data.cab"), "rb") as f:
            self.assertEqual(f.read(), CAB_BYTES)

    def test_existing_custom_directory_in_the_extraction_directory_is_not_merged_into(self):
        beside = self.bed.scratch_dir("custom-src")
        exe = os.path.join(beside, "setup.exe")
        shutil.copy(self.cab_exe, exe)
        os.makedirs(os.path.join(beside, ".custom"))
        with open(os.path.join(beside, ".custom", "notes.txt"), "wb") as f:
            f.write(b"from the installer's side")
        target = self.bed.scratch_dir("custom-target")
        os.makedirs(os.path.join(target, ".custom"))
        with open(os.path.join(target, ".custom", "notes.txt"), "wb") as f:
            f.write(USER_BYTES)
        win_target = winebed.windows_path(target)
        result = self.run_with(exe, ["--silent", "--no-silent-cert", "--path", win_target])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(result.stderr.decode(), "setup.exe: error: The extraction directory already holds "
                         "'%s\\.custom'. The installer does not copy the '.custom' dir over it.\r\n" % win_target)
        self.assertEqual(self.e2e.leftovers(target), [".custom", os.path.join(".custom", "notes.txt")])
        with open(os.path.join(target, ".custom", "notes.txt"), "rb") as f:
            self.assertEqual(f.read(), USER_BYTES)

    # --- --msi-prop values ---------------------------------------------------------------------

    def test_msi_prop_values_with_quotes_reach_the_package_exactly(self):
        for value, other in (('a"b', 'a "b" c'), ('x" E2EOTHER="pwned', 'C:\\My Apps\\')):
            with self.subTest(value=value):
                temp = self.e2e.temp_dir()
                result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert", "--msi-prop", "E2EVALUE", value,
                                                 "--msi-prop", "E2EOTHER", other], temp)
                self.assert_installed_with(result, value)
                self.assertEqual(self.e2e.reg_value(self.main, "Other"), other)
                self.assertEqual(self.e2e.leftovers(temp), [])
                self.assertEqual(self.e2e.uninstall(self.main), 0)

    def test_msi_prop_empty_value_keeps_the_next_property(self):
        temp = self.e2e.temp_dir()
        result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert", "--msi-prop", "E2EVALUE", "",
                                         "--msi-prop", "E2EOTHER", "X"], temp)
        self.assert_installed_with(result, "")
        self.assertEqual(self.e2e.reg_value(self.main, "Other"), "X")

    # --- a --path that ends in a dot or a blank --------------------------------------------------

    def test_path_ending_in_dot_or_blank_is_refused_before_anything_is_made(self):
        parent = self.bed.scratch_dir("dot-blank")
        for suffix in (".", " ", ". "):
            for extract in (True, False):
                with self.subTest(suffix=suffix, extract=extract):
                    win_path = winebed.windows_path(os.path.join(parent, "dir")) + suffix
                    args = ["--silent", "--no-silent-cert", "--path", win_path] + (["--extract"] if extract else [])
                    result = self.run_with(self.cab_exe, args)
                    self.assertEqual(result.exit_code, 1, result.describe())
                    self.assertEqual(result.stderr.decode(), "cab-only-setup.exe: error: The extraction path must "
                                     "not end in a dot or a blank: '%s'\r\n" % win_path)
                    self.assertEqual(os.listdir(parent), [])


if __name__ == "__main__":
    unittest.main()
