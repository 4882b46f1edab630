"""Runs the plate C host: the library's plate driver on the simulated plate instrument acquires a worklist
of three wells into a session with raw recording on. The session is read back by the independent FCS
reader; the recordings are checked from their own header.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import fcs_reader  # noqa: E402

GUID = re.compile(r"^\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}$")
WELLS = ["Well A01", "Well A02", "Well A03"]
BLOCK = 32768


class PlateHostWorklistTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = os.environ.get("ZARVO_PLATE_HOST")
        if not cls.host:
            raise unittest.SkipTest("ZARVO_PLATE_HOST names the program under test")
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        cls.session = os.path.join(root, "plate.fcs")
        env = dict(os.environ, ZARVO_ROOT=root, ZARVO_IPC_NAMESPACE="plate_host_%d_" % os.getpid())
        cls.proc = subprocess.run([cls.host, cls.session, "--record"], env=env, capture_output=True, text=True,
                                  timeout=200)
        cls.lines = cls.proc.stdout.splitlines()
        with open(cls.session, "rb") as f:
            cls.fcs = fcs_reader.read_fcs(f.read())

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def value(self, key):
        for line in self.lines:
            if line.startswith(key + " "):
                return line[len(key) + 1:]
        return None

    def test_host_connects_and_completes_the_worklist(self):
        self.assertEqual(self.proc.returncode, 0, self.proc.stdout + self.proc.stderr)
        self.assertEqual(self.value("failures"), "0")
        self.assertEqual(self.value("instrument"), "Zarvo Tivan-96")
        self.assertTrue(self.value("serial"), "the serial number comes from the instrument's settings image")
        self.assertNotEqual(self.value("tray").split()[0], "-1", "the plate driver has its load driver")
        samples = [re.fullmatch(r"sample (\d+) events (\d+) append (-?\d+)", line)
                   for line in self.lines if line.startswith("sample ")]
        self.assertEqual([(m.group(1), m.group(3)) for m in samples], [("1", "0"), ("2", "0"), ("3", "0")])
        self.assertIn("status Worklist Complete", self.lines)

    def test_each_well_is_a_data_set_with_its_own_run_guid(self):
        self.assertTrue(self.fcs["valid"], self.fcs["errors"])
        datasets = self.fcs["datasets"]
        self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in datasets], WELLS)
        runs = [d["keywords"].get("ZRV$RUNGUID", "") for d in datasets]
        for run in runs:
            self.assertRegex(run, GUID)
        self.assertEqual(len(set(runs)), len(WELLS), runs)
        self.assertEqual([d["keywords"].get("ZRV$ORIGINALRUNGUID") for d in datasets], runs)
        plates = {d["keywords"].get("$PLATEID", "") for d in datasets}
        self.assertEqual(len(plates), 1, plates)
        plate = plates.pop()
        self.assertRegex(plate, GUID)
        self.assertNotIn(plate, runs)
        for dataset in datasets:
            self.assertGreater(dataset["tot"], 100)

    def test_every_sample_is_recorded_the_first_included(self):
        # Sample n (its $SMNO) is recorded as plate_000n.RAW; counter 0 is the adjust-settings look.
        numbers = [int(d["keywords"].get("$SMNO", "0")) for d in self.fcs["datasets"]]
        self.assertEqual(numbers, [1, 2, 3])
        folder = os.path.dirname(self.session)
        for n in numbers:
            path = os.path.join(folder, "plate_%04d.RAW" % n)
            self.assertTrue(os.path.exists(path), sorted(os.listdir(folder)))
            with open(path, "rb") as f:
                header = f.read(12)
            self.assertEqual(header[:8], b"RawD1001")
            # A sample acquires for 0.8 s of 14 channels at 40 kHz: some 27 blocks; the adjust-settings look
            # before the first sample (plate_0000) a quarter of that.
            self.assertGreater(os.path.getsize(path), 18 * BLOCK, path)


if __name__ == "__main__":
    unittest.main()
