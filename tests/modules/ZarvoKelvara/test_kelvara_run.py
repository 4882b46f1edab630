#!/usr/bin/env python3
"""Runs the quantitation program's script (run.txt) on the simulated six-channel plate whose GRN channel
follows each well's concentration, and checks what it left from outside: the well details list recomputed
from the session's events (kelvara_check.check_well_list), the nine data sets and their FCS 2.0 copies
(fcs_reader), the result CSV (csv_result_check), the worklist report and the quantitation report
(pdftotext), the standard-curve CSV against a fit of its own standards, and the plate settings file, which a
second start (import.txt) imports into the same 112 positions.

ZARVO_KELVARA_DEMO names the program's runner and ZARVO_KELVARA_SCRIPT the script; without them the tests
are skipped. ZARVO_KELVARA_SCREENS, when set, receives the run's pictures.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, TOOLS)
import csv  # noqa: E402
import re  # noqa: E402

import csv_result_check  # noqa: E402
import fcs_reader  # noqa: E402
from runner_dumps import dumps  # noqa: E402
import kelvara_check  # noqa: E402

DEMO = os.environ.get("ZARVO_KELVARA_DEMO")
SCRIPT = os.environ.get("ZARVO_KELVARA_SCRIPT")
HEADER = ["Sample ID", "Well", "Rep", "Type", "MFI", "Conc.", "Avg Conc.", "Rep CV", "Diln.", "Orig Conc."]
CONCENTRATIONS = "A1=10,A2=10,A3=20,A4=20,A5=40,A6=40,B1=15,B2=15,B3=25"
PLATE = {
    "A01": (0, 10, 1, "A01"), "A02": (0, 10, 1, "A01"),
    "A03": (0, 20, 1, "A03"), "A04": (0, 20, 1, "A03"),
    "A05": (0, 40, 1, "A05"), "A06": (0, 40, 1, "A05"),
    "B01": (1, -1, 1, "B01"), "B02": (1, -1, 1, "B01"),
    "B03": (1, -1, 2, "B03"),
}
TRUTH = {"B01": 15.0, "B02": 15.0, "B03": 25.0}
WELLS = ["A01", "A02", "A03", "A04", "A05", "A06", "B01", "B02", "B03"]


def positions(path):
    """The runner's positions file: {index: (type, quantity, dilution, replicate)} and the list's current well."""
    found, row = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f.read().splitlines():
            cells = line.split("\t")
            if cells[0] == "row":
                row = cells[1] if len(cells) > 1 else ""
            else:
                found[int(cells[0])] = tuple(cells[1:5])
    return found, row


def pdf_text(path):
    """The PDF's text in drawing order, blanks and line ends as single blanks."""
    raw = subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True, text=True, check=True).stdout
    return [" ".join(page.split()) for page in raw.split("\f")]


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_KELVARA_DEMO and ZARVO_KELVARA_SCRIPT not set")
class KelvaraRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        with open(SCRIPT, encoding="utf-8") as f:
            script = f.read().replace("@ROOT@", cls.root)
        cls.script = os.path.join(cls.root, "run.txt")
        with open(cls.script, "w", encoding="utf-8") as f:
            f.write(script)
        # --prepare writes the administrator's rights: the operator may change the instrument's settings.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C", ZARVO_SIM_PLATE="plate",
                   ZARVO_SIM_CHANNELS="6", ZARVO_SIM_DSP_FW="700", ZARVO_SIM_CONCENTRATIONS=CONCENTRATIONS,
                   ZARVO_SIM_CONCENTRATION_CHANNEL="1",
                   ZARVO_IPC_NAMESPACE="klvdemo%d_" % os.getpid())
        cls.result = subprocess.run([DEMO, "--prepare", "--root", cls.root, "--script", cls.script, "--time-scale", "200",
                                     "--timeout", "500"], env=env, capture_output=True, text=True,
                                    encoding="utf-8", errors="replace", timeout=560)
        cls.lines = cls.result.stdout.splitlines()
        screens = os.environ.get("ZARVO_KELVARA_SCREENS")
        if screens and os.path.isdir(os.path.join(cls.root, "screenshots")):
            os.makedirs(screens, exist_ok=True)
            for name in os.listdir(os.path.join(cls.root, "screenshots")):
                shutil.copy(os.path.join(cls.root, "screenshots", name), screens)
        cls.samples = os.path.join(cls.root, "Samples")
        # The second start: the plate settings the first exported, imported.
        with open(os.path.join(HERE, "import.txt"), encoding="utf-8") as f:
            script = f.read().replace("@ROOT@", cls.root)
        second = os.path.join(cls.root, "import.txt")
        with open(second, "w", encoding="utf-8") as f:
            f.write(script)
        cls.second = subprocess.run([DEMO, "--root", cls.root, "--script", second, "--time-scale", "200",
                                     "--timeout", "120"], env=env, capture_output=True, text=True,
                                    encoding="utf-8", errors="replace", timeout=180)
        if screens and os.path.isdir(os.path.join(cls.root, "screenshots")):
            for name in os.listdir(os.path.join(cls.root, "screenshots")):
                shutil.copy(os.path.join(cls.root, "screenshots", name), screens)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_run_ends_well(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr[-2000:])
        self.assertIn("program ended (0)", self.lines)

    def test_the_well_list_is_recomputed_from_the_events(self):
        lists = dumps(self.lines, "listWellDetails")
        self.assertGreaterEqual(len(lists), 2, "the list was dumped after the run and after Recalculate")
        failures, result = kelvara_check.check_well_list(os.path.join(self.samples, "kelvara1.KLV.FCS"),
                                                          lists[-1], PLATE, truth=TRUTH)
        self.assertEqual(failures, [], result)

    def test_the_well_list_fills_during_the_run(self):
        lists = dumps(self.lines, "listWellDetails")
        self.assertGreaterEqual(len(lists), 3, "the list was dumped during the run, after it and after Recalculate")
        during, final = lists[0], {row[1]: row for row in lists[-1]}
        self.assertGreaterEqual(len(during), 3, during)
        for row, well in zip(during, WELLS):
            # The wells in acquisition order, each with the MFI its data set gives in analysis.
            self.assertEqual(row[1], well, during)
            self.assertEqual(row[3], "STD" if well.startswith("A") else "UNK", row)
            self.assertAlmostEqual(float(row[4]), float(final[well][4]), delta=0.01 * float(final[well][4]))

    def test_nine_data_sets_and_their_fcs2_copies(self):
        with open(os.path.join(self.samples, "kelvara1.KLV.FCS"), "rb") as f:
            session = fcs_reader.read_fcs(f.read())
        self.assertTrue(session["valid"], session["errors"])
        self.assertEqual(len(session["datasets"]), 9)
        for ds, well in zip(session["datasets"], WELLS):
            self.assertEqual(ds["keywords"].get("ZRV$ASSAYTYPE"), "KELVARA")
            self.assertEqual(ds["keywords"].get("ZRV$WELL"), well)
        for n in range(1, 10):
            with open(os.path.join(self.samples, "kelvara1_%04d.FCS" % n), "rb") as f:
                copy = fcs_reader.read_fcs(f.read())
            self.assertTrue(copy["valid"], copy["errors"])
            self.assertEqual(copy["datasets"][0]["header"]["version"], "FCS2.0")
            self.assertEqual(int(copy["datasets"][0]["keywords"]["$TOT"]), copy["datasets"][0]["tot"])

    def test_the_result_csv(self):
        self.assertIsNone(csv_result_check.check(os.path.join(self.samples, "kelvara1.KLV.CSV"), 9))

    @unittest.skipUnless(shutil.which("pdftotext"), "pdftotext not installed")
    def test_the_worklist_report(self):
        text = subprocess.run(["pdftotext", "-layout", os.path.join(self.root, "worklist.pdf"), "-"],
                              capture_output=True, text=True, check=True).stdout
        for wanted in ("Worklist File Name: ", "Acquistion Order: By Row", "Quick Clean Frequency: ",
                       "Well(1, 1)", "Well(2, 3)"):
            self.assertIn(wanted, text)
        self.assertNotIn("Well(2, 4)", text)
        screens = os.environ.get("ZARVO_KELVARA_SCREENS")
        if screens and shutil.which("pdftoppm"):
            os.makedirs(screens, exist_ok=True)
            subprocess.run(["pdftoppm", "-png", "-r", "60", os.path.join(self.root, "worklist.pdf"),
                            os.path.join(screens, "worklist-report")], check=True)


    def test_the_run_ends_in_analysis_on_data_set_0(self):
        # No Open Data Set in the script: the end of the run opened the file, loaded data set 0 (A01, the
        # first well of the worklist) and made its row the list's current one.
        _, row = positions(os.path.join(self.root, "positions-after-run.txt"))
        self.assertEqual(row, "A01")
        self.assertIn("> dump SampleListBox", self.lines)

    def test_the_std_curve_csv(self):
        with open(os.path.join(self.samples, "stdcurve.KLV.CSV"), "rb") as f:
            raw = f.read()
        self.assertTrue(raw.endswith(b", \r\n"), raw[-20:])
        lines = raw[:-2].split(b"\r\n")
        self.assertRegex(lines[0], rb"^Current Date - \d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4}$")
        self.assertTrue(lines[1].startswith(b"Instrument Serial Number - ") and len(lines[1]) <= 37, lines[1])
        self.assertEqual(lines[2], b"Software Name - Zarvo Kelvara\x99")
        # The program's own version as its text names it (release 4 "fc"), never "-???-".
        self.assertEqual(lines[3].rstrip(b"\r"), b"Version Number - 5.2fc2")
        self.assertEqual(lines[4:6], [b"", b""])
        m = re.match(rb"^Linear Regression Equation :  y = (-?\d+\.\d{3})x ([+-]) (\d+\.\d{3})$", lines[6])
        self.assertIsNotNone(m, lines[6])
        slope, intercept = float(m.group(1)), float(m.group(3)) * (-1 if m.group(2) == b"-" else 1)
        m = re.match(rb"^Goodness of Fit :  R\xb2 = (\d+\.\d{3})$", lines[7])
        self.assertIsNotNone(m, lines[7])
        r2 = float(m.group(1))
        self.assertEqual(lines[8:10], [b"", b""])
        rows = []
        for line in lines[10:]:
            text = line.decode("latin-1")
            self.assertTrue(text.startswith('="'), text)
            label, rest = text[2:].split('", ', 1)
            cells = next(csv.reader([rest], skipinitialspace=True))
            self.assertEqual(cells[-1], "", text)
            rows.append([label.replace('""', '"')] + cells[:-1])
        self.assertEqual(rows[0], HEADER)
        self.assertEqual(rows[1:], dumps(self.lines, "listWellDetails")[-1])
        standards = [(float(r[5]), float(r[4])) for r in rows[1:] if r[3] == "STD"]
        self.assertEqual(len(standards), 6)
        import numpy
        quantities = numpy.array([q for q, _ in standards])
        fitted = numpy.polyfit(quantities, [m for _, m in standards], 1)
        # The fit here is over the MFIs as the list prints them, the program's over its own values: each
        # coefficient may differ by what the printed MFIs' rounding moves it (a least-squares coefficient is a
        # weighted sum of the MFIs), plus half the unit of the equation's own three decimals.
        decimals = max(len(r[4].partition(".")[2]) for r in rows[1:] if r[3] == "STD")
        half = 0.5 * 10.0 ** -decimals
        centred = quantities - quantities.mean()
        slope_weights = centred / (centred ** 2).sum()
        intercept_weights = 1.0 / len(quantities) - quantities.mean() * slope_weights
        self.assertAlmostEqual(slope, fitted[0], delta=half * abs(slope_weights).sum() + 0.0005 + 1e-9)
        self.assertAlmostEqual(intercept, fitted[1], delta=half * abs(intercept_weights).sum() + 0.0005 + 1e-9)
        # R² as the engine defines it: over the standard groups' mean MFIs.
        means = {}
        for q, mfi in standards:
            means.setdefault(q, []).append(mfi)
        _, _, _, recomputed = kelvara_check.fit([(q, sum(v) / len(v)) for q, v in sorted(means.items())])
        self.assertAlmostEqual(r2, recomputed, delta=1e-3)

    def test_the_plate_settings_file_is_imported_by_a_second_start(self):
        with open(os.path.join(self.root, "plate.ZKV"), "rb") as f:
            failures, payload = kelvara_check.check_zkv(f.read())
        self.assertEqual(failures, [])
        self.assertTrue(payload)
        self.assertEqual(self.second.returncode, 0, self.second.stdout[-3000:] + self.second.stderr[-2000:])
        exported, _ = positions(os.path.join(self.root, "positions-exported.txt"))
        imported, _ = positions(os.path.join(self.root, "positions-imported.txt"))
        self.assertEqual(len(exported), 112)
        self.assertEqual(sum(1 for p in exported.values() if p[0] in ("0", "1")), 9, exported)
        self.assertEqual(imported, exported)

    @unittest.skipUnless(shutil.which("pdftotext"), "pdftotext not installed")
    def test_the_quantitation_report(self):
        path = os.path.join(self.root, "report.pdf")
        pages = pdf_text(path)
        for wanted in ("Sample: #0001", "Instrument Serial Number: ", "STD01", "STD03", "UNK01", "UNK02",
                       "Orig Conc.", " A01 ", " B03 "):
            self.assertIn(wanted, pages[0])
        # The reviewer line only for users with that right; the bench user of the run has it not.
        self.assertNotIn("Reviewed by:", " ".join(pages))
        # The standard curve's x-axis title stands whole above the well list (the list was laid over it).
        words = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", path, "-"], capture_output=True,
                               text=True, check=True).stdout
        boxes = {}
        for match in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                                 words):
            boxes.setdefault(match.group(5), []).append(tuple(float(v) for v in match.group(1, 2, 3, 4)))
        title = boxes["ng/mL"][0]
        header = min(box[1] for box in boxes["Rep"])
        self.assertLess(title[3], header, (title, header))
        screens = os.environ.get("ZARVO_KELVARA_SCREENS")
        if screens and shutil.which("pdftoppm"):
            os.makedirs(screens, exist_ok=True)
            subprocess.run(["pdftoppm", "-png", "-r", "100", path, os.path.join(screens, "report")], check=True)


if __name__ == "__main__":
    unittest.main()
