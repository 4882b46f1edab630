#!/usr/bin/env python3
"""A legacy engine recording samples through the harness: --samples N --session F.fcs --csv F.csv --raw-files
give N FCS 3.0 data sets along "$NEXTDATA" with the session's log block, one result row each and one raw part
file per sample; a process killed at any step of writing a data set leaves a file whose chain holds every
data set written before.

ZARVO_RUN, ZARVO_TEST_LEGACY_LIB and ZARVO_RAWGEN as for test_run_legacy_engine.py; the file reader is
tests/tools/fcs_reader.py. Standard library only.
"""

import csv
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_TEST_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
STEPS = ["legacy-dataset-begun", "legacy-dataset-events", "legacy-dataset-complete", "legacy-dataset-linked",
         "legacy-close-dataset", "legacy-close-written", "legacy-close-renamed"]


def read(path):
    with open(path, "rb") as handle:
        return fcs_reader.read_fcs(handle.read(), with_values=True)


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_TEST_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacySessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "r.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_samples(self, folder, samples, *options, kill=None):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacysession_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        if kill:
            env["ZARVO_KILL_AT"] = kill
        return subprocess.run([RUN, "--lib", LIB, "--sim", "playback", "--recording", self.raw, "--factory",
                               "CreateZarvoTestLegacyAssayEngine", "--time-scale", "200", "--events", "2000",
                               "--samples", str(samples), "--session", os.path.join(folder, "s.fcs"), *options],
                              capture_output=True, text=True, timeout=200, env=env)

    def test_three_samples_give_three_data_sets_rows_and_raw_parts(self):
        folder = tempfile.mkdtemp(dir=self.root.name)
        events = os.path.join(folder, "e.csv")
        run = self.run_samples(folder, 3, "--csv", os.path.join(folder, "s.csv"), "--raw-files",
                               "--events-csv", events)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        result = read(os.path.join(folder, "s.fcs"))
        self.assertTrue(result["valid"], result["errors"])
        datasets = result["datasets"]
        self.assertEqual(len(datasets), 3)
        for n, ds in enumerate(datasets, 1):
            self.assertEqual(ds["header"]["version"].strip(), "FCS3.0")
            self.assertEqual((ds["par"], ds["tot"]), (10, 2000))
            self.assertEqual(ds["data_length"], 2000 * 10 * 4)
            self.assertEqual(ds["keywords"]["ZRV$SAMPLEID"], "Sample %d" % n)
            self.assertEqual(ds["keywords"]["$SMNO"], str(n))
            self.assertEqual(ds["keywords"]["$DATATYPE"], "F")
        # The log block: its offsets in the first 104 bytes, the log behind the last data set.
        with open(os.path.join(folder, "s.fcs"), "rb") as handle:
            raw = handle.read()
        begin, end = int(raw[72:82]), int(raw[94:104])
        self.assertEqual(end, len(raw))
        self.assertIn(b"STATUS : Session Closed", raw[begin:end])
        # The last sample's events are the data set's values.
        with open(events, newline="") as handle:
            rows = list(csv.DictReader(handle))
        self.assertEqual(len(rows), 2000)
        values = datasets[2]["values"]
        for i in (0, 999, 1999):
            self.assertAlmostEqual(values[i][0], float(rows[i]["FSCMax"]), places=3)
            self.assertAlmostEqual(values[i][9], float(rows[i]["PM2LogMax"]), places=5)
        # One part per sample, none empty, no empty fourth.
        for n in (1, 2, 3):
            self.assertGreater(os.path.getsize(os.path.join(folder, "s_%d.RAW" % n)), 0)
        self.assertFalse(os.path.exists(os.path.join(folder, "s_4.RAW")))
        with open(os.path.join(folder, "s.csv"), "rb") as handle:
            lines = handle.read().split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual([line.split(b",")[1] for line in lines[1:-1]], [b"Sample 1", b"Sample 2", b"Sample 3"])

    def test_a_kill_at_any_write_step_keeps_every_data_set_written_before(self):
        for step in STEPS:
            for kill in (step + ":2",) if not step.startswith("legacy-close") else (step,):
                with self.subTest(kill=kill):
                    folder = tempfile.mkdtemp(dir=self.root.name)
                    run = self.run_samples(folder, 3, kill=kill)
                    self.assertEqual(run.returncode, -9, run.stdout + run.stderr)
                    path = os.path.join(folder, "s.fcs")
                    result = read(path)
                    self.assertTrue(result["valid"], result["errors"])
                    expected = 3 if step.startswith("legacy-close") else (2 if step == "legacy-dataset-linked" else 1)
                    self.assertEqual(len(result["datasets"]), expected)
                    for ds in result["datasets"]:
                        self.assertTrue(ds["data_length_ok"])


if __name__ == "__main__":
    unittest.main()
