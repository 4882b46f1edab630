#!/usr/bin/env python3
"""The reduced chain's script run (run.txt) in demo mode on a fragmentation recording of three channels at
20,000 samples per second, checked from outside: Adjust Settings ran to its end, and the session's two data
sets and both FCS 2.0 copies read with the suite's independent FCS reader.

ZARVO_REDUCED_DEMO names the test program's runner, ZARVO_REDUCED_SCRIPT the script and ZARVO_REDUCED_ROOT
the machine folder; without the first two the tests are skipped.
"""

import csv
import glob
import io
import os
import sys
import tempfile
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


def csv_samples(raw):
    """The sample rows of the reduced result CSV: (number, sample ID)."""
    rows = list(csv.reader(io.StringIO(raw.decode("latin-1"), newline="")))
    heading = next((i for i, row in enumerate(rows) if row and row[0].strip() == "Sample No"), None)
    if heading is None:
        return []
    return [(row[0].strip(), row[1].strip()) for row in rows[heading + 1:] if row and row[0].strip()]


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_REDUCED_DEMO and ZARVO_REDUCED_SCRIPT not set")
class ReducedRunKilled(unittest.TestCase):
    """Killed at each write step of the second sample's data set, which the blue generation writes into the
    data file itself: the next start offers the file back by its samples, and Yes leaves the data file with
    its whole data sets and the CSV with a row for each of them (the kill after the link left that row
    unwritten)."""

    # (step of the second append, whole data sets)
    KILLS = [("dataset-begun", 1), ("dataset-written", 1), ("dataset-linked", 2), ("dataset-complete", 2)]

    def test_the_next_start_finishes_the_data_file_and_its_rows(self):
        samples_ids = ["first tube", "second tube"]
        for step, datasets in self.KILLS:
            with self.subTest(step=step), tempfile.TemporaryDirectory() as tmp:
                root = os.path.join(tmp, "root")
                env = {"ZARVO_IPC_NAMESPACE": "reduced_kill_%d_%s_" % (os.getpid(), step)}
                killed = module_run.run_script(DEMO, SCRIPT, root, env=dict(env, ZARVO_KILL_AT=step + ":2"))
                self.assertNotIn("program ended (0)", killed.stdout)
                again = module_run.run_script(DEMO, os.path.join(os.path.dirname(SCRIPT), "finish-left.txt"), root,
                                              env=env, prepare=False, fresh=False, timeout=120)
                self.assertEqual(again.returncode, 0, again.stdout[-3000:] + again.stderr[-2000:])
                offers = module_run.dialogs_holding(again.stdout, "ended without closing")
                self.assertEqual(len(offers), 1, again.stdout[-3000:])
                # The samples by the IDs the operator typed, as the CSV shows them, not by their numbers.
                self.assertIn("It holds %d sample(s): %s." % (datasets, ", ".join(samples_ids[:datasets])), offers[0])
                samples = os.path.join(root, "Samples")
                self.assertEqual([n for n in os.listdir(samples) if n.startswith("Fennoxar")], [])
                with open(os.path.join(samples, "marlo1.MRL.FCS"), "rb") as f:
                    read = fcs_reader.read_fcs(f.read())
                self.assertTrue(read["valid"], read["errors"])
                self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in read["datasets"]],
                                 samples_ids[:datasets])
                with open(os.path.join(samples, "marlo1.MRL.CSV"), "rb") as f:
                    self.assertEqual(csv_samples(f.read()),
                                     [(str(n + 1), s) for n, s in enumerate(samples_ids[:datasets])])


if __name__ == "__main__":
    unittest.main()
