"""An installing run never writes, verifies, installs or deletes through a junction or symbolic
link that another user could plant or retarget. Under Wine a Linux symbolic link stands in for a
junction: one planted at a package's name in an existing --path, a --path that is itself a link,
and a link on the way to --path retargeted after extraction (the test build pauses the run after
the first re-opening of the package, so the retargeting happens at one exact moment). The held
extraction directory renamed and replaced from the Linux side, where sharing holds nobody back, is
found before anything is installed."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402
from test_payload_support import touch, wait_for_file  # noqa: E402

winebed = e2e.winebed
VICTIM_BYTES = b"another user's file, which the installer must not touch\r\n"


class NoLinksTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("nolinks")
        cls.bed = cls.e2e.bed
        cls.main = cls.e2e.product("NoLinks", 31)
        cls.attacker = cls.e2e.product("NoLinksAttacker", 32)
        cls.exe = cls.e2e.installer("setup.exe", ["any:%s:a1.msi" % cls.main.msi])
        # The test build of the stub pauses after each first re-opening of a package.
        cls.paused_exe = cls.e2e.installer("paused-setup.exe", ["any:%s:a1.msi" % cls.main.msi],
                                           stub=cls.e2e.hook_stub)
        cls.peer = os.path.join(cls.bed.build_dir, "payload-test", "payload-peer.exe")

    def tearDown(self):
        for product in (self.main, self.attacker):
            if self.e2e.is_installed(product):
                self.assertEqual(self.e2e.uninstall(product), 0)

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_link_planted_at_a_package_name_is_not_followed(self):
        work = self.bed.scratch_dir("planted")
        target = os.path.join(work, "existing")
        os.makedirs(target)
        victim = os.path.join(work, "victim.txt")
        self.write(victim, VICTIM_BYTES)
        os.symlink(victim, os.path.join(target, "a1.msi"))
        win_target = winebed.windows_path(target)
        result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert", "--path", win_target], self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(result.stderr.decode(), "setup.exe: error: The extraction directory already holds "
                         "'%s\\a1.msi'. The installer does not replace a file it did not create; nothing was "
                         "written to it.\r\n" % win_target)
        # The link's target is byte for byte as it was and still there; so is the link.
        self.assertEqual(self.read(victim), VICTIM_BYTES)
        self.assertEqual(os.readlink(os.path.join(target, "a1.msi")), victim)
        self.assertEqual(os.listdir(target), ["a1.msi"])
        self.assertFalse(self.e2e.is_installed(self.main))

    def test_extraction_directory_that_is_a_link_is_refused(self):
        work = self.bed.scratch_dir("dirlink")
        real = os.path.join(work, "real")
        os.makedirs(real)
        self.write(os.path.join(real, "keep.txt"), VICTIM_BYTES)
        link = os.path.join(work, "link")
        os.symlink(real, link)
        win_link = winebed.windows_path(link)
        for extract in (False, True):
            with self.subTest(extract=extract):
                args = ["--silent", "--no-silent-cert", "--path", win_link] + (["--extract"] if extract else [])
                result = self.e2e.run(self.exe, args, self.e2e.temp_dir())
                self.assertEqual(result.exit_code, 1, result.describe())
                self.assertEqual(result.stderr.decode(), "setup.exe: error: The extraction path '%s' is a junction "
                                 "or symbolic link. The installer does not extract through links.\r\n" % win_link)
                self.assertEqual(os.listdir(real), ["keep.txt"])
                self.assertEqual(self.read(os.path.join(real, "keep.txt")), VICTIM_BYTES)
                self.assertEqual(os.readlink(link), real)
        self.assertFalse(self.e2e.is_installed(self.main))

    def test_retargeted_link_on_the_way_does_not_change_what_is_installed_or_deleted(self):
        work = self.bed.scratch_dir("retarget")
        ours = os.path.join(work, "ours")
        theirs = os.path.join(work, "theirs")
        os.makedirs(ours)
        os.makedirs(os.path.join(theirs, "sub"))
        # The attacker's package waits under the same name where the link will point.
        attacker_msi = os.path.join(theirs, "sub", "a1.msi")
        attacker_bytes = self.read(self.attacker.msi)
        self.write(attacker_msi, attacker_bytes)
        via = os.path.join(work, "via")
        os.symlink(ours, via)
        markers = self.bed.scratch_dir("retarget-markers")
        peer = self.bed.start(self.peer, ["bridge", winebed.windows_path(markers), "1"], timeout=180)
        running = self.e2e.start(self.paused_exe, ["--silent", "--no-silent-cert", "--path",
                                                   winebed.windows_path(os.path.join(via, "sub"))], self.e2e.temp_dir())
        wait_for_file(os.path.join(markers, "paused-1"))
        self.assertEqual(os.listdir(os.path.join(ours, "sub")), ["a1.msi"], "extracted through the link as it was")
        os.remove(via)
        os.symlink(theirs, via)
        touch(os.path.join(markers, "resume-1"))
        result = running.wait()
        self.assertEqual(peer.wait().exit_code, 0)
        self.assertEqual(result.exit_code, 0, result.describe())
        # Our package was installed, from the directory the run held; the attacker's was not.
        self.assertEqual(self.e2e.reg_value(self.main, "Value"), "default")
        self.assertFalse(self.e2e.is_installed(self.attacker))
        # The clean-up removed what the run made (the directory it made, too), and nothing of theirs.
        self.assertEqual(os.listdir(ours), [])
        self.assertEqual(self.read(attacker_msi), attacker_bytes)
        self.assertEqual(os.listdir(os.path.join(theirs, "sub")), ["a1.msi"])

    def start_paused(self, args, temp):
        """The test build's run, paused after the first re-opening; the markers of its pause."""
        markers = self.bed.scratch_dir("paused-markers")
        peer = self.bed.start(self.peer, ["bridge", winebed.windows_path(markers), "1"], timeout=180)
        running = self.e2e.start(self.paused_exe, ["--silent", "--no-silent-cert"] + args, temp)
        wait_for_file(os.path.join(markers, "paused-1"))
        return running, peer, markers

    def extraction_dirs(self):
        """(the args, the temporary directory, the extraction directory) of a run in a private
        directory under the temporary directory and of one in a --path that it creates."""
        temp = self.e2e.temp_dir("held")
        yield [], temp, None
        temp = self.e2e.temp_dir("held-path")
        made = os.path.join(temp, "made")
        yield ["--path", winebed.windows_path(made)], temp, made

    def test_extraction_directory_renamed_and_replaced_is_not_installed_from(self):
        attacker_bytes = self.read(self.attacker.msi)
        for args, temp, made in self.extraction_dirs():
            with self.subTest(path=made):
                running, peer, markers = self.start_paused(args, temp)
                directory = made or os.path.join(temp, os.listdir(temp)[0])
                self.assertEqual(os.listdir(directory), ["a1.msi"])
                # Moved away from Linux, which Wine's sharing cannot stop, and another package put
                # under the old name.
                os.rename(directory, directory + ".moved")
                os.makedirs(directory)
                self.write(os.path.join(directory, "a1.msi"), attacker_bytes)
                touch(os.path.join(markers, "resume-1"))
                result = running.wait()
                self.assertEqual(peer.wait().exit_code, 0)
                self.assertEqual(result.exit_code, 1, result.describe())
                self.assertEqual(result.stderr.decode(), "paused-setup.exe: error: The path '%s\\a1.msi' no longer leads to "
                                 "the package the installer extracted and verified (RTERR_MISMATCH). The installer "
                                 "does not install it.\r\n" % winebed.windows_path(directory))
                self.assertFalse(self.e2e.is_installed(self.attacker))
                self.assertFalse(self.e2e.is_installed(self.main))
                # Theirs stays as it was. (Ours may stay in the moved directory: Wine finds a name
                # relative to a held directory by the path the directory was opened with, and the
                # clean-up deletes no file it did not make.)
                self.assertEqual(os.listdir(directory), ["a1.msi"])
                self.assertEqual(self.read(os.path.join(directory, "a1.msi")), attacker_bytes)


if __name__ == "__main__":
    unittest.main()
