#!/usr/bin/env python3
"""The DNA-fragmentation program's script run (run.txt) in demo mode on the prepared fragmentation
recording, checked from outside: the adjust histogram held to the last 1,000 events, the session's two data
sets, their FCS 2.0 copies and RAW recordings, and the window's results against a recomputation from data
set 1's events.

ZARVO_MARLO_DEMO names the program's runner, ZARVO_MARLO_SCRIPT the script and ZARVO_MARLO_ROOT the machine
folder; without the first two the tests are skipped.
"""

import glob
import os
import re
import subprocess
import sys
import unittest

TOOLS = os.environ.get("ZARVO_TOOLS_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
sys.path.insert(0, TOOLS)
import fcs_reader  # noqa: E402
import module_run  # noqa: E402

DEMO = os.environ.get("ZARVO_MARLO_DEMO")
SCRIPT = os.environ.get("ZARVO_MARLO_SCRIPT")
ROOT = os.environ.get("ZARVO_MARLO_ROOT", "/tmp/zarvo_marlo_run")
EVENTS = 2000
# M1, M2, M3 as typed, and the gating cursors typed in analysis mode (y as the rectangle's decades).
MARKERS = "100,300,380,1100,1700,3800"
RECT = "500,1.698970,3500,3.602060"


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_MARLO_DEMO and ZARVO_MARLO_SCRIPT not set")
class MarloRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result = module_run.run_script(DEMO, SCRIPT, ROOT)
        cls.samples = os.path.join(ROOT, "Samples")

    def test_the_script_ran_to_its_end(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr[-2000:])
        self.assertIn("program ended (0)", self.result.stdout)

    def test_the_adjust_histogram_holds_the_last_thousand_events(self):
        totals = [int(t) for t in re.findall(r"> dump HistoPM\n  total (\d+)", self.result.stdout)]
        self.assertTrue(totals, self.result.stdout[-3000:])
        self.assertTrue(all(0 < t <= 1000 for t in totals), totals)

    def session(self):
        files = glob.glob(os.path.join(self.samples, "marlo1.*.FCS"))
        self.assertEqual(len(files), 1, os.listdir(self.samples) if os.path.isdir(self.samples) else ROOT)
        return files[0]

    def test_two_marlo_data_sets_their_copies_and_recordings(self):
        with open(self.session(), "rb") as f:
            read = fcs_reader.read_fcs(f.read())
        self.assertTrue(read["valid"], read["errors"])
        self.assertEqual(len(read["datasets"]), 2)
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

    def test_the_window_results_equal_a_recomputation(self):
        output = os.path.join(ROOT, "run-output.txt")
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
        pdf = os.path.join(ROOT, "marlo-report.pdf")
        self.assertEqual(module_run.pdf_pages(pdf), 1)
        images = module_run.pdf_images(pdf)
        self.assertEqual(len(images), 2, images)
        text = module_run.pdf_text(pdf)
        with open(self.session(), "rb") as f:
            serial = fcs_reader.read_fcs(f.read())["datasets"][0]["keywords"]["$CYTSN"]
        for wanted in ("Marlo Results:", "Dot Plot Gated", "Sample: #0001", "User Login Name: ", "Version ",
                       "Instrument Serial Number: " + serial):
            self.assertIn(wanted, text)
        # The page as the screens show it.
        shots = os.environ.get("ZARVO_MARLO_SCREENS")
        if shots:
            module_run.pdf_page_picture(pdf, shots, "report-page")
        # Each row as the window showed it last.
        rows = re.search(r"> dump GbResPM2\n((?:  .*\n){3})(?![\s\S]*> dump GbResPM2)", self.result.stdout)
        self.assertTrue(rows, self.result.stdout[-2000:])
        for row in rows.group(1).splitlines():
            cells = [c.strip() for c in row.strip().split("\t")]
            self.assertRegex(text, r"\s+".join(re.escape(c) for c in cells))
        # The cancelled print wrote nothing.
        self.assertEqual(sorted(glob.glob(os.path.join(ROOT, "*.pdf"))), [pdf])


if __name__ == "__main__":
    unittest.main()
