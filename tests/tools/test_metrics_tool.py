"""quorla_metrics against an independent computation from the same FCS file.

The file is read with tests/tools/fcs_reader.py; where the run's names are current ones (the demo session's too)
its linear values are clamped at 0 and their logarithmic partners are base-10 logarithms (0 at or below 1);
legacy names have no partners and are taken as stored. The tool names, per run, the file columns of its parameter and of the parameter's
logarithmic partner and the run's acquired volume; every metric is recomputed from the values.
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
from fcs_float_writer import write_fcs  # noqa: E402

TOOL = os.environ.get("QUORLA_METRICS")
DEMO = os.environ.get("ZARVO_DEMO")
FIXTURES = os.path.join(HERE, "..", "..", "..", "shared", "fixtures", "fcs")


def run_tool(path, *arguments):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([TOOL, path] + list(arguments), capture_output=True, text=True, env=env, timeout=120)
    if out.returncode != 0:
        raise AssertionError(out.stderr)
    rows = []
    for line in out.stdout.splitlines():
        words = line.split()
        values = dict(word.split("=", 1) for word in words[2:])
        rows.append((words[0], {k: float(v) for k, v in values.items()}))
    return rows


def expected(raw, rows, rect, spill, legacy):
    """The metrics of each row's run from the file's values, then of all runs pooled."""
    datasets = fcs_reader.read_fcs(raw, True)["datasets"]
    per_run = []
    for dataset, (_, tool) in zip(datasets, rows):
        values = np.asarray(dataset["values"], dtype=np.float32).astype(np.float64)
        if not legacy:
            if spill is not None:
                values = values.copy()
                columns, matrix = spill
                values[:, columns] = values[:, columns] @ np.linalg.inv(matrix)
            values = np.maximum(values, 0.0).astype(np.float32).astype(np.float64)
        x = values[:, int(tool["source"])]
        logs = x if legacy else np.where(x <= 1.0, 0.0, np.log10(np.maximum(x, 1.0)))
        logs = logs.astype(np.float32).astype(np.float64)
        taken = np.ones(len(x), dtype=bool)
        if rect:
            xs, ys, x0, x1, y0, y1 = rect
            a, b = values[:, xs].astype(np.float32), values[:, ys].astype(np.float32)
            taken = (a >= x0) & (a < x1) & (b >= y0) & (b < y1)
        per_run.append((x[taken], logs[taken], len(x), tool["volume"]))

    def metrics(parts):
        x = np.concatenate([p[0] for p in parts])
        logs = np.concatenate([p[1] for p in parts])
        total = sum(p[2] for p in parts)
        volume = sum(p[3] for p in parts)
        count = float(len(x))
        mean = x.mean() if len(x) else 0.0
        geo = logs.mean() if len(x) else 0.0
        if not legacy and geo != 0.0:
            geo = 10 ** geo
        return {
            "count": count,
            "percent": count * 100.0 / total if total else 0.0,
            "concentration": count * 1000.0 / volume if volume > 0 else 0.0,
            "mean": mean,
            "geomean": geo,
            "median": float(np.sort(x.astype(np.float32))[len(x) // 2]) if len(x) else 0.0,
            "cv": x.std(ddof=1) / mean * 100.0 if len(x) > 1 and mean > 0 else 0.0,
        }

    return [metrics([p]) for p in per_run] + [metrics(per_run)]


@unittest.skipUnless(TOOL and DEMO, "QUORLA_METRICS and ZARVO_DEMO name the programs")
class MetricsToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.demo = os.path.join(cls.folder.name, "demo.fcs")
        env = dict(os.environ, ZARVO_ROOT=cls.folder.name, ZARVO_IPC_NAMESPACE="metrics_tool_%d_" % os.getpid())
        subprocess.run([DEMO, "--session", cls.demo, "--manual-clock", "--acquire-ms", "1000"], check=True,
                       env=env, capture_output=True, timeout=120)

    def check(self, path, arguments, rect, spill, legacy, pooled_volume_first=True):
        rows = run_tool(path, *arguments)
        with open(path, "rb") as handle:
            raw = handle.read()
        runs = [row for row in rows if row[0] == "run"]
        want = expected(raw, runs, rect, spill, legacy)
        got = [tool for _, tool in runs] + [tool for kind, tool in rows if kind == "pool"]
        self.assertEqual(len(got), len(want))
        for index, (tool, mine) in enumerate(zip(got, want)):
            for key, value in mine.items():
                self.assertAlmostEqual(tool[key], value, delta=1e-9 * max(1.0, abs(value)),
                                       msg="entry %d %s" % (index, key))
        return got

    def test_demo_session(self):
        got = self.check(self.demo, ["--param", "GRN-HLin", "--pool"], None, None, False)
        self.assertTrue(all(row["percent"] == 100.0 for row in got))
        self.assertEqual(got[-1]["count"], sum(row["count"] for row in got[:-1]))

    def test_demo_session_in_a_rectangle(self):
        rows = run_tool(self.demo, "--param", "GRN-HLin")
        with open(self.demo, "rb") as handle:
            names = fcs_reader.read_fcs(handle.read())["datasets"][0]["keywords"]
        column = {names["$P%dN" % (i + 1)]: i for i in range(int(names["$PAR"]))}
        rect = (column["FSC-HLin"], column["SSC-HLin"], 100.0, 2000.0, 50.0, 3000.0)
        got = self.check(self.demo, ["--param", "GRN-HLin", "--rect", "FSC-HLin,SSC-HLin,100,2000,50,3000", "--pool"],
                         rect, None, False)
        self.assertTrue(any(0 < row["percent"] < 100 for row in got))
        self.assertEqual(len(rows) + 1, len(got))

    def test_runs_with_logarithmic_partners(self):
        path = os.path.join(self.folder.name, "current.fcs")
        names = ["FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin"]
        rng = np.random.default_rng(5)
        runs = []
        for n in (400, 650, 300):
            events = np.column_stack([rng.uniform(0, 4000, n), rng.uniform(0, 4000, n),
                                      rng.lognormal(6, 1, n), rng.lognormal(5, 1, n)])
            runs.append(events)
        write_fcs(path, names, runs)
        spill = None
        for rect, arguments in ((None, []), ((0, 1, 500.0, 3000.0, 1000.0, 3500.0),
                                             ["--rect", "FSC-HLin,SSC-HLin,500,3000,1000,3500"])):
            got = self.check(path, ["--param", "GRN-B-HLin", "--pool"] + arguments, rect, spill, False)
            self.assertNotEqual(got[0]["geomean"], got[0]["mean"])


@unittest.skipUnless(TOOL, "QUORLA_METRICS names the program")
class OtherCytometersTest(unittest.TestCase):
    """Another cytometer's FCS 3.1 file: its names as the file gives them, its log variants reached."""

    def setUp(self):
        self.path = os.path.join(FIXTURES, "G11.fcs")
        if not os.path.exists(self.path):
            self.skipTest("no fixture " + self.path)
        with open(self.path, "rb") as handle:
            self.raw = handle.read()

    def metrics(self, name):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        out = subprocess.run([TOOL, self.path, "--param", name], capture_output=True, text=True, env=env,
                             timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        rows = run_tool(self.path, "--param", name)
        # Its $SPILLOVER is the identity: the values are the file's.
        want = expected(self.raw, rows, None, None, False)
        for key, value in want[0].items():
            self.assertAlmostEqual(rows[0][1][key], value, delta=1e-9 * max(1.0, abs(value)), msg=key)
        return rows[0][1], out.stderr

    def test_the_geometric_mean_of_a_height_parameter_is_its_own(self):
        got, _ = self.metrics("FSC-H")
        self.assertNotEqual(got["geomean"], got["mean"])
        x = np.asarray(fcs_reader.read_fcs(self.raw, True)["datasets"][0]["values"], dtype=np.float64)[:, 6]
        # Every FSC-H value lies above 1, so the stored logarithms' mean is the textbook geometric mean.
        self.assertTrue(np.all(x > 1.0))
        textbook = np.exp(np.mean(np.log(x[x > 0])))
        self.assertAlmostEqual(got["geomean"], textbook, delta=1e-6 * textbook)
        self.assertNotEqual(got["logsource"], -1)

    def test_a_rectangle_on_log_variants_tests_their_logarithms(self):
        rows = run_tool(self.path, "--param", "FSC-H", "--rect", "FSC-HLog,SSC-HLog,5,5.3,5.2,5.6")
        values = np.asarray(fcs_reader.read_fcs(self.raw, True)["datasets"][0]["values"], dtype=np.float32)

        def logs(column):
            x = values[:, column].astype(np.float64)
            return np.where(x <= 1.0, 0.0, np.log10(np.maximum(x, 1.0))).astype(np.float32)

        fsc, ssc = logs(6), logs(7)
        inside = (fsc >= 5) & (fsc < 5.3) & (ssc >= 5.2) & (ssc < 5.6)
        self.assertTrue(0 < inside.sum() < len(inside))
        self.assertEqual(rows[0][1]["count"], float(inside.sum()))
        linear = values[:, 6].astype(np.float64)[inside]
        self.assertAlmostEqual(rows[0][1]["mean"], linear.mean(), delta=1e-9 * linear.mean())

    def test_an_area_parameter_is_found_by_its_name_in_the_file(self):
        got, note = self.metrics("FSC-A")
        self.assertEqual(got["source"], 1)
        self.assertIn("FSC-A is shown as FSC-ALin", note)


if __name__ == "__main__":
    unittest.main()
