#!/usr/bin/env python3
"""Runs the quantitation program's script (run.txt) on the simulated six-channel plate whose GRN channel
follows each well's concentration, and checks what it left from outside: the well details list recomputed
from the session's events (kelvara_check.check_well_list), the nine data sets and their FCS 2.0 copies
(fcs_reader), the result CSV (csv_result_check) and the worklist report (pdftotext).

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
import csv_result_check  # noqa: E402
import fcs_reader  # noqa: E402
from runner_dumps import dumps  # noqa: E402
import kelvara_check  # noqa: E402

DEMO = os.environ.get("ZARVO_KELVARA_DEMO")
SCRIPT = os.environ.get("ZARVO_KELVARA_SCRIPT")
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
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C", ZARVO_SIM_PLATE="plate",
                   ZARVO_SIM_CHANNELS="6", ZARVO_SIM_DSP_FW="700", ZARVO_SIM_CONCENTRATIONS=CONCENTRATIONS,
                   ZARVO_SIM_CONCENTRATION_CHANNEL="1",
                   ZARVO_IPC_NAMESPACE="klvdemo%d_" % os.getpid())
        cls.result = subprocess.run([DEMO, "--root", cls.root, "--script", cls.script, "--time-scale", "200",
                                     "--timeout", "500"], env=env, capture_output=True, text=True,
                                    encoding="utf-8", errors="replace", timeout=560)
        cls.lines = cls.result.stdout.splitlines()
        screens = os.environ.get("ZARVO_KELVARA_SCREENS")
        if screens and os.path.isdir(os.path.join(cls.root, "screenshots")):
            os.makedirs(screens, exist_ok=True)
            for name in os.listdir(os.path.join(cls.root, "screenshots")):
                shutil.copy(os.path.join(cls.root, "screenshots", name), screens)
        cls.samples = os.path.join(cls.root, "Samples")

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


if __name__ == "__main__":
    unittest.main()
