#!/usr/bin/env python3
"""The DNA-fragmentation program's script run (run.txt) in demo mode on the prepared fragmentation
recording, and run-blue.txt on the simulated blue-laser instrument of three channels, checked from outside:
the adjust histogram held to the last 1,000 events, the session's data sets, their FCS 2.0 copies and RAW
recordings, the marker counts against the recording's cells (demo), the window's results against a
recomputation from data set 1's events and the report.

ZARVO_MARLO_DEMO names the program's runner, ZARVO_MARLO_SCRIPT and ZARVO_MARLO_BLUE_SCRIPT the scripts and
ZARVO_MARLO_ROOT the machine folder; without the runner and a script that script's tests are skipped.
"""

import collections
import csv
import glob
import os
import re
import shutil
import subprocess
import sys
import unicodedata
import unittest

TOOLS = os.environ.get("ZARVO_TOOLS_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
sys.path.insert(0, TOOLS)
import acquired_truth  # noqa: E402
import fcs_reader  # noqa: E402
import module_run  # noqa: E402

DEMO = os.environ.get("ZARVO_MARLO_DEMO")
SCRIPT = os.environ.get("ZARVO_MARLO_SCRIPT")
BLUE_SCRIPT = os.environ.get("ZARVO_MARLO_BLUE_SCRIPT")
ROOT = os.environ.get("ZARVO_MARLO_ROOT", "/tmp/zarvo_marlo_run")
EVENTS = 2000
# M1, M2, M3 as typed, and the gating cursors typed in analysis mode (y as the rectangle's decades).
MARKERS = "100,300,380,1100,1700,3800"
RECT = "500,1.698970,3500,3.602060"


class MarloChecks:
    """What both runs leave: the script's end, the adjust histogram, the data sets with their copies and
    recordings, the window's results and the report; SAMPLES data sets."""

    SAMPLES = 2

    @classmethod
    def run_program(cls, script, root, **environment):
        cls.root = root
        cls.result = module_run.run_script(DEMO, script, root, env=environment)
        cls.samples = os.path.join(root, "Samples")

    def test_the_script_ran_to_its_end(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr[-2000:])
        self.assertIn("program ended (0)", self.result.stdout)

    def test_the_adjust_histogram_holds_the_last_thousand_events(self):
        totals = [int(t) for t in re.findall(r"> dump HistoPM\n  total (\d+)", self.result.stdout)]
        self.assertTrue(totals, self.result.stdout[-3000:])
        self.assertTrue(all(0 < t <= 1000 for t in totals), totals)

    def session(self):
        files = glob.glob(os.path.join(self.samples, "marlo1.*.FCS"))
        self.assertEqual(len(files), 1, os.listdir(self.samples) if os.path.isdir(self.samples) else self.root)
        return files[0]

    def test_the_marlo_data_sets_their_copies_and_recordings(self):
        with open(self.session(), "rb") as f:
            read = fcs_reader.read_fcs(f.read())
        self.assertTrue(read["valid"], read["errors"])
        self.assertEqual(len(read["datasets"]), self.SAMPLES)
        for n, dataset in enumerate(read["datasets"], 1):
            kw = dataset["keywords"]
            self.assertEqual(kw.get("ZRV$ASSAYTYPE"), "MARLO")
            self.assertGreaterEqual(int(kw["$TOT"]), EVENTS)
            with open(os.path.join(self.samples, "marlo1_%04d.FCS" % n), "rb") as f:
                raw = f.read()
            self.assertTrue(raw.startswith(b"FCS2.0"))
            copy = fcs_reader.read_fcs(raw)
            self.assertTrue(copy["valid"], copy["errors"])
            self.assertEqual(copy["datasets"][0]["keywords"]["$TOT"], kw["$TOT"])
            self.assertTrue(os.path.isfile(os.path.join(self.samples, "marlo1_%04d.MRL.RAW" % n)),
                            os.listdir(self.samples))

    def test_the_declined_analysis_changes_leave_the_data_sets_as_acquired(self):
        # The rectangle typed in analysis was not saved (the close answered No): each data set keeps the
        # regions and gates it was acquired with, those of its FCS 2.0 copy.
        regions = re.compile(r"^(ZRV\$[RG]\d+[A-Z]*|\$R\d+I)$")
        with open(self.session(), "rb") as f:
            datasets = fcs_reader.read_fcs(f.read())["datasets"]
        for n, dataset in enumerate(datasets, 1):
            with open(os.path.join(self.samples, "marlo1_%04d.FCS" % n), "rb") as f:
                copy = fcs_reader.read_fcs(f.read())["datasets"][0]["keywords"]
            kept = {k: v for k, v in dataset["keywords"].items() if regions.match(k)}
            self.assertEqual(kept["ZRV$R5DEF"], copy["ZRV$R5DEF"], n)
            self.assertEqual(kept, {k: v for k, v in copy.items() if regions.match(k)}, n)

    def test_the_window_results_equal_a_recomputation(self):
        output = os.path.join(self.root, "run-output.txt")
        with open(output, "w", encoding="latin-1", errors="replace") as f:
            f.write(self.result.stdout)
        csv = glob.glob(os.path.join(self.samples, "marlo1.*.CSV"))
        self.assertEqual(len(csv), 1, os.listdir(self.samples))
        check = subprocess.run([sys.executable, os.path.join(TOOLS, "blue_marlo_check.py"), self.session(), csv[0],
                                "--markers", MARKERS, "--on", "1,1,1", "--gated", "1", "--rect", RECT,
                                "--window", output], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn("window: 17 cells passed", check.stdout)

    def test_the_report_page(self):
        pdf = os.path.join(self.root, "marlo-report.pdf")
        self.assertEqual(module_run.pdf_pages(pdf), 1)
        images = module_run.pdf_images(pdf)
        self.assertEqual(len(images), 2, images)
        text = module_run.pdf_text(pdf)
        with open(self.session(), "rb") as f:
            serial = fcs_reader.read_fcs(f.read())["datasets"][0]["keywords"]["$CYTSN"]
        # The micro sign as the PDF's text gives it back (pdftotext may write it as the Greek mu).
        text = unicodedata.normalize("NFKC", text)
        micro = unicodedata.normalize("NFKC", "\u00b5")
        for wanted in ("Marlo Results:", "Dot Plot Gated", "Sample: #0001", "User Login Name: ", "Version ",
                       "Instrument Serial Number: " + serial, "Cell Count : ", "Cells per %sL : " % micro,
                       "Flowrate : ", "Volume : ", "Duration: "):
            self.assertIn(wanted, text)
        self.assertRegex(text, r"Flowrate : \d+\.\d+ %sL/s" % micro)
        self.assertRegex(text, r"Volume : \d+\.\d+ %sL" % micro)
        self.assertRegex(text, r"Duration: \d\d:\d\d m:s")
        # The program's own version, as its text names it: never "-???-".
        self.assertIn("Version 1.0fc1", text)
        self.assertNotIn("???", text)
        # The page as the screens show it.
        shots = os.environ.get("ZARVO_MARLO_SCREENS")
        if shots and self.SAMPLES == 2:
            module_run.pdf_page_picture(pdf, shots, "report-page")
        # Each row as the window showed it last.
        rows = re.search(r"> dump GbResPM2\n((?:  .*\n){3})(?![\s\S]*> dump GbResPM2)", self.result.stdout)
        self.assertTrue(rows, self.result.stdout[-2000:])
        for row in rows.group(1).splitlines():
            cells = [c.strip() for c in row.strip().split("\t")]
            self.assertRegex(text, r"\s+".join(re.escape(c) for c in cells))
        # The cancelled print wrote nothing.
        self.assertEqual(sorted(glob.glob(os.path.join(self.root, "*.pdf"))), [pdf])


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_MARLO_DEMO and ZARVO_MARLO_SCRIPT not set")
class MarloRun(MarloChecks, unittest.TestCase):
    """Demo mode on the prepared recording, two samples."""

    @classmethod
    def setUpClass(cls):
        cls.run_program(SCRIPT, ROOT)

    def test_the_counts_are_the_cells_each_sample_acquired(self):
        # Each sample goes on in the recording where the one before stopped, and the recording is long enough
        # for the run: no cell comes twice. A sample's cells are those of the frames it read, found by its
        # events' times (20,000 frames a second, four channels). M1, M2 and M3 take the non-apoptotic,
        # apoptotic 1 and apoptotic 2 cells. The acquisition time is the readings at the data set's own time step.
        with open(self.session(), "rb") as f:
            datasets = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"]
        readings = [int(d["keywords"]["ZRV$TOTALNUMREADINGS"]) for d in datasets]
        acquired = acquired_truth.sessions_cells(os.path.join(self.samples, "Demo-truth.csv"),
                                                 os.path.join(self.samples, "Demo.RAW"), 4, datasets, 20000)
        # Cells that arrive together make one event, read as the brighter on FL1: the truth of what the
        # instrument can tell apart, the merge window within 400 microseconds (eight frames).
        order = ("Debris", "NonApoptotic", "Apoptotic1", "Apoptotic2")
        acquired = [acquired_truth.seen(cells, d["tot"], order, widest=8) for cells, d in zip(acquired, datasets)]
        names = {"Non Apoptotic (M1)": "NonApoptotic", "Apoptotic 1 (M2)": "Apoptotic1", "Apoptotic 2 (M3)": "Apoptotic2"}
        # The window names each row after the generator's population it counts: its share of sample 1's events
        # within 3 % of that population's share of the events sample 1 acquired.
        rows = re.search(r"> dump GbResPM2\n((?:  .*\n){3})", self.result.stdout)
        self.assertTrue(rows, self.result.stdout[-2000:])
        total = sum(acquired[0].values())
        for row in rows.group(1).splitlines():
            shown = [c.strip() for c in row.strip().split("\t")]
            with self.subTest(row=shown[0]):
                share = 100.0 * acquired[0][names[shown[0]]] / total
                self.assertLessEqual(abs(float(shown[1]) - share), 0.03 * share, (shown, share))
        seconds = [r * float(d["keywords"]["$TIMESTEP"]) for r, d in zip(readings, datasets)]
        # A sample of 2,000 cells at 50 a second lasts some 40 s.
        self.assertTrue(all(30 < s < 50 for s in seconds), seconds)
        truth = ";".join(",".join(str(a[p]) for p in names.values()) for a in acquired)
        csv_files = glob.glob(os.path.join(self.samples, "marlo1.*.CSV"))
        check = subprocess.run([sys.executable, os.path.join(TOOLS, "blue_marlo_check.py"), self.session(),
                                csv_files[0], "--markers", MARKERS, "--on", "1,1,1", "--gated", "0", "--rect", RECT,
                                "--seconds", ",".join("%.4f" % s for s in seconds), "--truth", truth],
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn("2 passed, 0 failed", check.stdout)


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_MARLO_DEMO and ZARVO_MARLO_SCRIPT not set")
class MarloSavedRun(unittest.TestCase):
    """The demo run whose close saves the analysis changes ("Yes") under a new name."""

    @classmethod
    def setUpClass(cls):
        root = ROOT + "-saved"
        with open(SCRIPT, encoding="utf-8") as f:
            script = f.read()
        declined = "answer Do you want to save the changes -> No\n"
        cls.declined_in_script = declined in script
        script = script.replace(declined, "answer Do you want to save the changes -> Yes\n"
                                "answer Save Analysis Changes Dialog -> @ROOT@/Samples/saved.MRL.FCS\n")
        path = root + ".txt"
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        cls.result = module_run.run_script(DEMO, path, root)
        cls.samples = os.path.join(root, "Samples")

    def test_the_saved_file_holds_the_analysed_data_set_and_the_opened_one_stays(self):
        self.assertTrue(self.declined_in_script)
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr[-2000:])
        self.assertIn("program ended (0)", self.result.stdout)
        self.assertNotIn("Error occurred", self.result.stdout)
        read = {}
        for name in ("marlo1.MRL.FCS", "saved.MRL.FCS", "marlo1_0001.FCS"):
            with open(os.path.join(self.samples, name), "rb") as f:
                read[name] = fcs_reader.read_fcs(f.read())
            self.assertTrue(read[name]["valid"], read[name]["errors"])
        # The typed rectangle (500 .. 3500, 50 .. 4000 as decades) reached data set 1 of the saved file only.
        saved = [d["keywords"]["ZRV$R5DEF"] for d in read["saved.MRL.FCS"]["datasets"]]
        self.assertEqual(saved[0], "500.00000,1.69897,3500.00000,3.60206")
        acquired = read["marlo1_0001.FCS"]["datasets"][0]["keywords"]["ZRV$R5DEF"]
        self.assertEqual(read["marlo1.MRL.FCS"]["datasets"][0]["keywords"]["ZRV$R5DEF"], acquired)
        self.assertEqual(len(saved), 2)
        self.assertTrue(os.path.isfile(os.path.join(self.samples, "saved.MRL.CSV")), os.listdir(self.samples))


@unittest.skipUnless(DEMO and BLUE_SCRIPT, "ZARVO_MARLO_DEMO and ZARVO_MARLO_BLUE_SCRIPT not set")
class MarloBlueRun(MarloChecks, unittest.TestCase):
    """The simulated blue-laser instrument of three channels, one sample."""

    SAMPLES = 1

    @classmethod
    def setUpClass(cls):
        cls.run_program(BLUE_SCRIPT, ROOT + "-blue", ZARVO_SIM_PLATE="blue", ZARVO_SIM_CHANNELS="3")

    def test_the_instrument_connects_without_a_message(self):
        start = self.result.stdout.split("> start", 1)[-1].split("\n> ", 1)[0]
        self.assertNotIn("dialog ", start)
        self.assertIn("window Zarvo Marlo", start)

    def test_adjust_settings_waits_for_the_loader(self):
        self.assertIn("dialog Message | The Sample Loader is not pushed up... -> OK", self.result.stdout)
        shot = os.path.join(self.root, "screenshots", "loader-not-pushed-up.png")
        self.assertTrue(os.path.isfile(shot), self.result.stdout[-2000:])
        shots = os.environ.get("ZARVO_MARLO_SCREENS")
        if shots:
            os.makedirs(shots, exist_ok=True)
            shutil.copy(shot, shots)


if __name__ == "__main__":
    unittest.main()
