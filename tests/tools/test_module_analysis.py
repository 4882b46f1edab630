"""The analysis exports from outside: ZarvoFrameworkTest_demo runs analysis.txt in demo mode (a session of two
samples acquired on the simulated instrument, the file opened for analysis, both data sets exported to FCS 2.0
and the file to a spreadsheet), and the files it leaves are read by the suite's own FCS reader and Python's
csv module against the acquisition's own FCS and CSV files."""

import csv
import io
import os
import subprocess
import tempfile
import unittest

import numpy

import fcs_reader

DEMO = os.environ.get("ZARVO_FRAMEWORK_DEMO", "")
SCRIPT = os.environ.get("ZARVO_FRAMEWORK_ANALYSIS", "")

# The columns the row takes from the instrument's gains.
GAIN_COLUMNS = ("FSC Gain", "SSC", "GRN", "YEL", "RED", "NIR", "RED2", "NIR2")
# The eight-channel instrument's detector channels 0 to 7 by those columns.
CHANNEL_COLUMNS = ("NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC Gain")


def sample_rows(raw):
    """The heading and the sample rows of a result CSV (Latin-1, CRLF)."""
    rows = list(csv.reader(io.StringIO(raw.decode("latin-1"), newline="")))
    heading = next(i for i, row in enumerate(rows) if row and row[0] == "Sample Number")
    return rows[heading], [row for row in rows[heading + 1:] if row and row[0].strip()]


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_ANALYSIS name the runner")
class ModuleAnalysisExportsTest(unittest.TestCase):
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

    def session(self, with_values=False):
        result = fcs_reader.read_fcs(self.read("run1.PRO.FCS"), with_values=with_values)
        self.assertTrue(result["valid"], result["errors"])
        self.assertEqual(len(result["datasets"]), 2)
        return result["datasets"]

    def test_the_script_ran_to_its_end(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        self.assertIn("program ended (0)", self.done.stdout)
        self.assertIn("  0001:first tube\n  0002:second tube\n", self.done.stdout)

    def test_each_selected_data_set_is_an_fcs_2_file_of_its_events(self):
        for number, source in enumerate(self.session(with_values=True), 1):
            result = fcs_reader.read_fcs(self.read("exp_%04d.FCS" % number), with_values=True)
            self.assertTrue(result["valid"], result["errors"])
            self.assertEqual(len(result["datasets"]), 1)
            exported = result["datasets"][0]
            self.assertEqual(exported["header"]["version"], "FCS2.0")
            self.assertEqual(exported["datatype"], "I")
            self.assertEqual(exported["tot"], source["tot"])
            self.assertEqual(exported["keywords"].get("ZRV$SAMPLEID"), source["keywords"].get("ZRV$SAMPLEID"))
            # Every parameter but the time, in its order, each event converted in place: sorted by the
            # session's values the exported ones never fall.
            names = [source["keywords"]["$P%dN" % p] for p in range(1, source["par"] + 1) if
                     source["keywords"]["$P%dN" % p] != "TIME"]
            self.assertEqual([exported["keywords"]["$P%dN" % p] for p in range(1, exported["par"] + 1)], names)
            before = numpy.asarray(source["values"], dtype=float)[:, :len(names)]
            after = numpy.asarray(exported["values"], dtype=float)
            self.assertEqual(after.shape, before.shape)
            self.assertGreaterEqual(after.min(), 0)
            self.assertLess(after.max(), 1024)
            for p in range(len(names)):
                order = numpy.argsort(before[:, p], kind="stable")
                self.assertFalse((numpy.diff(after[order, p]) < 0).any(), names[p])
                self.assertGreater(numpy.ptp(after[:, p]), 0, names[p])

    def assert_same_cell(self, title, exported, acquired):
        """Text alike; a number alike up to one unit of its last printed place (the acquisition computes the
        concentration from the live volume, the export from the data set's stored one)."""
        try:
            a, b = float(exported), float(acquired)
        except ValueError:
            self.assertEqual(exported, acquired, title)
            return
        decimals = len(acquired.strip().partition(".")[2])
        self.assertLessEqual(abs(a - b), 1.0001 * 10 ** -decimals, "%s: %s, %s" % (title, exported, acquired))

    def test_the_spreadsheet_has_the_acquisitions_rows(self):
        raw = self.read("sheet.PRO.CSV")
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        heading, rows = sample_rows(raw)
        acquired_heading, acquired = sample_rows(self.read("run1.PRO.CSV"))
        self.assertEqual(heading, acquired_heading)
        self.assertEqual(len(rows), 2)
        kept = [i for i, title in enumerate(heading) if title not in GAIN_COLUMNS]
        for row, acquired_row in zip(rows, acquired):
            for i in kept:
                self.assert_same_cell(heading[i], row[i], acquired_row[i])
        self.assertEqual([int(row[2]) for row in rows], [d["tot"] for d in self.session()])

    def test_each_data_set_records_the_gains_and_voltages_of_its_acquisition(self):
        # $PnG holds the gain index (factor 2^(index/16)) of the detector feeding parameter n, both its linear
        # and its logarithmic parameter alike, which the acquisition's own row printed as a factor.
        heading, acquired = sample_rows(self.read("run1.PRO.CSV"))
        for number, (dataset, row) in enumerate(zip(self.session(), acquired), 1):
            keywords = dataset["keywords"]
            self.assertEqual(keywords["ZRV$INSTRUMENTTYPE"], "7")
            for channel, column in enumerate(CHANNEL_COLUMNS):
                where = "data set %d channel %d" % (number, channel)
                parameters = [int(p) + 1 for p in keywords["ZRV$CHAN%dTOPARAM" % channel].split(",") if int(p) < 13]
                self.assertTrue(parameters, where)
                gains = {keywords["$P%dG" % p] for p in parameters}
                voltages = {keywords["$P%dV" % p] for p in parameters}
                self.assertEqual(len(gains), 1, where)
                self.assertEqual(len(voltages), 1, where)
                gain = gains.pop()
                self.assertRegex(gain, r"^\d+$", where)
                self.assertEqual("%.1f" % 2 ** (int(gain) / 16), row[heading.index(column)].strip(), where)
                if column != "FSC Gain":
                    self.assertTrue(250 <= int(voltages.pop()) <= 999, where)

    def test_the_spreadsheet_has_the_acquisitions_gains(self):
        # The spreadsheet's gains come from the driver as each data set read back set it.
        heading, rows = sample_rows(self.read("sheet.PRO.CSV"))
        _, acquired = sample_rows(self.read("run1.PRO.CSV"))
        gains = [i for i, title in enumerate(heading) if title in GAIN_COLUMNS]
        self.assertEqual([[row[i] for i in gains] for row in rows], [[row[i] for i in gains] for row in acquired])


if __name__ == "__main__":
    unittest.main()
