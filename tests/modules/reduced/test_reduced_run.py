#!/usr/bin/env python3
"""The reduced chain's script run (run.txt) in demo mode on a fragmentation recording of three channels at
20,000 samples per second, checked from outside: Adjust Settings ran to its end, and the session's two data
sets and both FCS 2.0 copies read with the suite's independent FCS reader.

ZARVO_REDUCED_DEMO names the test program's runner, ZARVO_REDUCED_SCRIPT the script and ZARVO_REDUCED_ROOT
the machine folder; without the first two the tests are skipped.
"""

import glob
import os
import sys
import unittest

sys.path.insert(0, os.environ.get("ZARVO_TOOLS_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "tools")))
import fcs_reader  # noqa: E402
import module_run  # noqa: E402

DEMO = os.environ.get("ZARVO_REDUCED_DEMO")
SCRIPT = os.environ.get("ZARVO_REDUCED_SCRIPT")
ROOT = os.environ.get("ZARVO_REDUCED_ROOT", "/tmp/zarvo_reduced_run")
EVENTS = 500


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_REDUCED_DEMO and ZARVO_REDUCED_SCRIPT not set")
class ReducedRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result = module_run.run_script(DEMO, SCRIPT, ROOT)
        cls.samples = os.path.join(ROOT, "Samples")

    def test_the_script_ran_to_its_end(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr[-2000:])
        out = self.result.stdout
        self.assertIn('> wait LAutoTitle text "Ready for next sample"', out)
        self.assertIn("program ended (0)", out)
        # Not ready, the sample button saves and closes the current sample.
        # Its caption's carriage return reads as a line break.
        self.assertIn("> dump BtViability\n  Save and Close\nCurrent Sample\n", out)

    def session(self):
        files = glob.glob(os.path.join(self.samples, "marlo1.*.FCS"))
        self.assertEqual(len(files), 1, os.listdir(self.samples) if os.path.isdir(self.samples) else ROOT)
        with open(files[0], "rb") as f:
            return fcs_reader.read_fcs(f.read())

    def test_two_marlo_data_sets_of_at_least_the_events_to_acquire(self):
        read = self.session()
        self.assertTrue(read["valid"], read["errors"])
        self.assertEqual(len(read["datasets"]), 2)
        for dataset, sample in zip(read["datasets"], ("first tube", "second tube")):
            kw = dataset["keywords"]
            self.assertEqual(kw.get("ZRV$ASSAYTYPE"), "MARLO")
            self.assertGreaterEqual(int(kw["$TOT"]), EVENTS)
            self.assertIn(sample, kw.values())

    def test_both_fcs20_copies(self):
        copies = sorted(glob.glob(os.path.join(self.samples, "marlo1_*.FCS")))
        self.assertEqual([os.path.basename(c) for c in copies], ["marlo1_0001.FCS", "marlo1_0002.FCS"])
        for copy in copies:
            with open(copy, "rb") as f:
                raw = f.read()
            self.assertTrue(raw.startswith(b"FCS2.0"))
            read = fcs_reader.read_fcs(raw)
            self.assertTrue(read["valid"], read["errors"])
            self.assertGreaterEqual(int(read["datasets"][0]["keywords"]["$TOT"]), EVENTS)


if __name__ == "__main__":
    unittest.main()
