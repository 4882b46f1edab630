"""Runs the C host through one sample and checks what it wrote with the independent FCS reader.

The host prints its acquisition and marker statistics; the statistics are computed again here from the
events of the written data set, with the region test and formulas written from their definitions.
"""

import csv
import os
import statistics
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import fcs_reader  # noqa: E402

SAMPLE_ID = "Sample 7/A"


def parse_output(text):
    lines = {}
    for line in text.splitlines():
        key, _, rest = line.partition(" ")
        lines[key] = rest
    return lines


class CHostSampleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = os.environ.get("ZARVO_C_HOST")
        cls.rawgen = os.environ.get("ZARVO_RAWGEN")
        if not cls.host or not cls.rawgen:
            raise unittest.SkipTest("ZARVO_C_HOST and ZARVO_RAWGEN name the programs under test")
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        os.makedirs(os.path.join(root, "Samples"))
        cls.recording = os.path.join(root, "cells.RAW")
        subprocess.run([cls.rawgen, "--out", cls.recording, "--channels", "14", "--pulses", "1500",
                        "--event-rate", "3000", "--seed", "11"], check=True, capture_output=True, timeout=60)
        cls.session = os.path.join(root, "session.fcs")
        cls.result = os.path.join(root, "result.csv")
        # A namespace of its own, so that other test programs holding the library's instance marker at the
        # same time do not make the host's start-up fail.
        env = dict(os.environ, ZARVO_ROOT=root, ZARVO_IPC_NAMESPACE="c_host_%d_" % os.getpid())
        cls.proc = subprocess.run([cls.host, cls.recording, cls.session, cls.result, SAMPLE_ID], env=env,
                                 capture_output=True, text=True, timeout=90)
        cls.out = parse_output(cls.proc.stdout)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_host_runs_the_whole_sequence(self):
        self.assertEqual(self.proc.returncode, 0, self.proc.stdout + self.proc.stderr)
        self.assertEqual(self.out.get("failures"), "0")
        self.assertEqual(self.out.get("version"), "3.1.1.3")
        self.assertEqual(self.out.get("gate"), "Both = R1 AND R2")
        self.assertIn("gatecount", self.out)

    def test_session_holds_the_sample_with_its_id(self):
        with open(self.session, "rb") as f:
            raw = f.read()
        result = fcs_reader.read_fcs(raw, with_values=True)
        self.assertTrue(result["valid"], result["errors"])
        self.assertEqual(len(result["datasets"]), 1)
        dataset = result["datasets"][0]
        self.assertEqual(dataset["tot"], int(self.out["events"]))
        self.assertGreater(dataset["tot"], 100)
        self.assertEqual(dataset["keywords"].get("ZRV$SAMPLEID"), SAMPLE_ID)

    def test_marker_statistics_match_an_independent_computation(self):
        with open(self.session, "rb") as f:
            raw = f.read()
        dataset = fcs_reader.read_fcs(raw, with_values=True)["datasets"][0]
        if "values" not in dataset:
            # A data set without $PAR still names each of its parameters with $PnN.
            dataset["par"] = sum(1 for k in dataset["keywords"] if k.startswith("$P") and k.endswith("N"))
            dataset["values"] = fcs_reader.decode_values(raw, dataset)
        x, y = (int(v) for v in self.out["parameters"].split())
        x1, y1, x2, y2 = (float(v) for v in self.out["rect"].split())
        inside = [row for row in dataset["values"]
                  if min(x1, x2) <= row[x] <= max(x1, x2) and min(y1, y2) <= row[y] <= max(y1, y2)]
        printed = self.out["stats"].split()
        count = int(printed[0])
        self.assertEqual(count, len(inside))
        self.assertGreater(count, 10)
        xs = [row[x] for row in inside]
        ys = [row[y] for row in inside]
        expected = [statistics.fmean(xs), statistics.fmean(ys), statistics.median(xs), statistics.median(ys),
                    statistics.stdev(xs) / statistics.fmean(xs) * 100.0,
                    statistics.stdev(ys) / statistics.fmean(ys) * 100.0]
        for got, want in zip((float(v) for v in printed[1:]), expected):
            self.assertAlmostEqual(got, want, delta=abs(want) * 1e-4 + 1e-4)

    def test_result_csv_has_the_sample_row(self):
        self.assertTrue(os.path.exists(self.result))
        with open(self.result, newline="", encoding="latin-1") as f:
            rows = [r for r in csv.reader(f) if any(cell.strip() for cell in r)]
        self.assertGreaterEqual(len(rows), 2)


if __name__ == "__main__":
    unittest.main()
