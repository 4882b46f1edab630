"""The acquisition data files from outside: ZarvoFrameworkTest_demo runs datafiles.txt in demo mode (New Data
Set "run1", Adjust Settings, two samples with their FCS 2.0 copies, New Data Set "run2"), and the files it
leaves are read by the suite's own FCS reader and Python's csv module."""

import csv
import io
import os
import subprocess
import tempfile
import unittest

import fcs_reader

DEMO = os.environ.get("ZARVO_FRAMEWORK_DEMO", "")
SCRIPT = os.environ.get("ZARVO_FRAMEWORK_DATAFILES", "")


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_DATAFILES name the runner")
class ModuleDataFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "root")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC")
        env.pop("ZARVO_ROOT", None)
        cls.done = subprocess.run([DEMO, "--prepare", "--root", cls.root, "--time-scale", "100", "--script", SCRIPT],
                                  capture_output=True, text=True, env=env, timeout=300)
        cls.samples = os.path.join(cls.root, "Samples")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.samples, name), "rb") as f:
            return f.read()

    def test_the_script_ran_to_its_end(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        self.assertIn("program ended (0)", self.done.stdout)

    def test_the_fcs_file_holds_both_samples_with_their_ids(self):
        result = fcs_reader.read_fcs(self.read("run1.PRO.FCS"))
        self.assertTrue(result["valid"], result["errors"])
        datasets = result["datasets"]
        self.assertEqual(len(datasets), 2)
        self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in datasets], ["first tube", "second tube"])
        self.assertEqual([d["keywords"].get("$SMNO") for d in datasets], ["1", "2"])
        for d in datasets:
            self.assertTrue(d["data_length_ok"])
            self.assertGreater(d["tot"], 0)

    def test_the_csv_file_has_one_row_a_sample_in_latin1_with_crlf(self):
        raw = self.read("run1.PRO.CSV")
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        rows = list(csv.reader(io.StringIO(raw.decode("latin-1"), newline="")))
        heading = next(i for i, row in enumerate(rows) if row and row[0] == "Sample Number")
        samples = [row for row in rows[heading + 1:] if row and row[0].strip()]
        self.assertEqual([(row[0].strip(), row[1].strip()) for row in samples], [("1", "first tube"), ("2", "second tube")])
        fcs = fcs_reader.read_fcs(self.read("run1.PRO.FCS"))["datasets"]
        self.assertEqual([int(row[2]) for row in samples], [d["tot"] for d in fcs])

    def test_each_sample_has_its_fcs_2_copy(self):
        for number in (1, 2):
            result = fcs_reader.read_fcs(self.read("run1_%04d.FCS" % number))
            self.assertTrue(result["valid"], result["errors"])
            self.assertEqual(len(result["datasets"]), 1)
            self.assertEqual(result["datasets"][0]["header"]["version"], "FCS2.0")

    def test_the_second_data_set_that_got_no_sample_leaves_no_empty_file(self):
        # An empty result file would stand in the way of the next data set of that name.
        self.assertEqual(sorted(n for n in os.listdir(self.samples) if n.startswith("run2")), [])


if __name__ == "__main__":
    unittest.main()
