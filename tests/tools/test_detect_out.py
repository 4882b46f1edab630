"""zarvo_detect -o: the events table is written beside its name and takes it only when whole, so a write that
fails (a full disk) keeps the table an earlier run left there byte for byte, leaves nothing beside it, and names
its cause."""
import os
import subprocess
import tempfile
import unittest

RAWGEN = os.environ.get("ZARVO_RAWGEN")
DETECT = os.environ.get("ZARVO_DETECT")


@unittest.skipUnless(RAWGEN and DETECT, "ZARVO_RAWGEN and ZARVO_DETECT name the programs")
class DetectTableOut(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.recording = os.path.join(cls.tmp.name, "rec.RAW")
        subprocess.run([RAWGEN, "--out", cls.recording, "--channels", "4", "--pulses", "2000", "--seed", "5"],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def detect(self, table, *options):
        # Instance names of its own: a detection another test runs meanwhile holds the usual ones.
        env = dict(os.environ, ZARVO_IPC_NAMESPACE="detect_out_%d_" % os.getpid())
        return subprocess.run([DETECT, self.recording, "-o", table] + list(options), capture_output=True,
                              text=True, env=env, timeout=120)

    def test_a_full_disk_keeps_the_earlier_table_and_says_why(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "ev.csv")
            earlier = b"event,kept\r\n1,the user's own row\r\n"
            with open(table, "wb") as f:
                f.write(earlier)
            # Room for the header and a few rows, not for the table.
            done = self.detect(table, "--disk-bytes", "4000")
            self.assertNotEqual(done.returncode, 0, done.stdout)
            self.assertIn("cannot write %s: No space left on device" % table, done.stderr)
            with open(table, "rb") as f:
                self.assertEqual(f.read(), earlier)
            self.assertEqual(os.listdir(folder), ["ev.csv"])

    def test_a_whole_table_replaces_the_earlier_one(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "ev.csv")
            with open(table, "wb") as f:
                f.write(b"old\n")
            os.chmod(table, 0o640)
            done = self.detect(table)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            events = int(next(line for line in done.stdout.splitlines() if line.startswith("Events: ")).split()[1])
            with open(table, encoding="ascii") as f:
                lines = f.read().splitlines()
            self.assertTrue(lines[0].startswith("event,"))
            self.assertEqual(len(lines), events + 1)
            self.assertEqual([int(line.split(",")[0]) for line in lines[1:]], list(range(events)))
            # The earlier file's permissions stay with its name; nothing is left beside it.
            self.assertEqual(os.stat(table).st_mode & 0o777, 0o640)
            self.assertEqual(os.listdir(folder), ["ev.csv"])

    def test_a_missing_folder_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "none", "ev.csv")
            done = self.detect(table)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("the folder %s does not exist" % os.path.dirname(table), done.stderr)


if __name__ == "__main__":
    unittest.main()
