#!/usr/bin/env python3
"""zarvo_legacy_fcs on a three-data-set file written by the independent fcs_float_writer: the index, the
keyword queries, the data-set size and the FCS 2.0 export, checked with the independent fcs_reader and a
conversion computed here (the early rule: short names ending "L" x 255.75, ending "P" x 0.25, others kept;
truncated to unsigned 16 bits).

ZARVO_LEGACY_FCS names the tool; without it the tests are skipped. Uses numpy.
"""

import json
import math
import os
import stat
import subprocess
import sys
import tempfile
import unittest

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_float_writer  # noqa: E402
import fcs_reader  # noqa: E402

TOOL = os.environ.get("ZARVO_LEGACY_FCS")
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fcs_reader.py")
NAMES = ["FS-P", "SS-P", "FL1-L", "FL2-L", "FS-A", "TIME"]


def events(count, seed):
    rng = numpy.random.default_rng(seed)
    rows = numpy.empty((count, len(NAMES)), dtype=numpy.float32)
    rows[:, 0] = rng.uniform(0, 4095, count)
    rows[:, 1] = rng.uniform(0, 4095, count)
    rows[:, 2] = rng.uniform(0, 16, count)
    rows[:, 3] = rng.uniform(0, 16, count)
    rows[:, 4] = rng.uniform(0, 4095, count)
    rows[:, 5] = numpy.linspace(0, 1000, count)
    rows[0, 2] = 300.0  # beyond 16 bits once scaled
    return rows


def converted(name, value):
    if name.endswith("L"):
        scaled = float(value) * 255.75
    elif name.endswith("P"):
        scaled = float(value) * 0.25
    else:
        scaled = float(value)
    return int(min(65535, max(0, math.trunc(scaled))))


@unittest.skipUnless(TOOL, "ZARVO_LEGACY_FCS")
class LegacyFcsToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.dir.name, "three.fcs")
        cls.runs = [events(40, 1), events(25, 2), events(10, 3)]
        fcs_float_writer.write_fcs(
            cls.path, NAMES, cls.runs,
            per_run=[[("ZRV$ASSAYTYPE", "SOLVANE"), ("$SMNO", "3")],
                     [("ZRV$ASSAYTYPE", "SOLVANEAFP"), ("$SMNO", "7"), ("$CYT", "Zarvo Tivan")],
                     [("$SMNO", "9")]],
            next_width=10, par_range="4096")
        with open(cls.path, "rb") as handle:
            cls.raw = handle.read()
        cls.read = fcs_reader.read_fcs(cls.raw)
        assert cls.read["valid"], cls.read["errors"]

    @classmethod
    def tearDownClass(cls):
        for root, _, files in os.walk(cls.dir.name):
            for name in files:
                os.chmod(os.path.join(root, name), 0o644)
        cls.dir.cleanup()

    def run_tool(self, *arguments):
        done = subprocess.run([TOOL, self.path] + list(arguments), capture_output=True, text=True, timeout=60)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[-1], "result %d" % done.returncode, done.stdout + done.stderr)
        return done.returncode, lines[:-1]

    def test_the_list_follows_each_data_sets_next_data(self):
        code, lines = self.run_tool("--list")
        self.assertEqual(code, 0)
        offsets = [int(line.split()[2]) for line in lines]
        self.assertEqual([line.split()[1] for line in lines], ["0", "1", "2"])
        self.assertEqual(offsets[0], 0)
        datasets = self.read["datasets"]
        self.assertEqual(len(datasets), 3)
        for i in range(1, 3):
            nextdata = datasets[i - 1]["keywords"]["$NEXTDATA"]
            self.assertEqual(len(nextdata), 10)
            self.assertEqual(offsets[i], offsets[i - 1] + int(nextdata))
        self.assertEqual(int(datasets[2]["keywords"]["$NEXTDATA"]), 0)

    def test_keywords_of_our_data_sets_only(self):
        self.assertEqual(self.run_tool("--keyword", "1", "ZRV$ASSAYTYPE"), (0, ["value SOLVANEAFP"]))
        self.assertEqual(self.run_tool("--keyword", "0", "ZRV$ASSAYTYPE"), (0, ["value SOLVANE"]))
        # The third data set has no "ZRV$": its table is empty, whatever it holds.
        self.assertEqual(self.run_tool("--keyword", "2", "ZRV$ASSAYTYPE"), (1, ["value "]))
        self.assertEqual(self.run_tool("--keyword", "2", "$SMNO"), (1, ["value "]))
        self.assertEqual(self.run_tool("--keyword", "1", "ZRV$ABSENT"), (3, ["value "]))
        self.assertEqual(self.run_tool("--keyword", "1", "zrv$assaytype"), (3, ["value "]))

    def test_the_size_is_end_data_plus_one(self):
        end = int(self.read["datasets"][1]["keywords"]["$ENDDATA"])
        self.assertEqual(self.run_tool("--size", "1"), (0, ["size %d" % (end + 1)]))
        self.assertEqual(self.run_tool("--size", "3")[0], 6)

    def test_the_export_is_a_read_only_integer_fcs20_file_once(self):
        target = os.path.join(self.dir.name, "out", "run.fcs")
        written = os.path.join(self.dir.name, "out", "run_0007.FCS")
        self.assertEqual(self.run_tool("--export", "1", target), (0, []))
        self.assertFalse(os.stat(written).st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
        with open(written, "rb") as handle:
            first = handle.read()
        done = subprocess.run([sys.executable, READER, written, "--json", "--values"], capture_output=True,
                              text=True, timeout=60)
        result = json.loads(done.stdout)
        self.assertEqual(result["errors"], [])
        self.assertEqual(len(result["datasets"]), 1)
        ds = result["datasets"][0]
        kw = ds["keywords"]
        self.assertEqual(ds["header"]["version"], "FCS2.0")
        self.assertEqual(kw["$NEXTDATA"], "         0")
        self.assertEqual(kw["$DATATYPE"], "I")
        self.assertEqual(kw["$BYTEORD"], "4,3,2,1")
        for n in range(1, len(NAMES) + 1):
            self.assertEqual(kw["$P%dB" % n], "16")
            self.assertEqual(kw["$P%dR" % n], "1024")
        source = self.read["datasets"][1]["keywords"]
        self.assertEqual(kw["$TOT"], source["$TOT"])
        expected = [[converted(name, value) for name, value in zip(NAMES, row)] for row in self.runs[1]]
        self.assertEqual(ds["values"], expected)
        # Once only: the second export answers 1 and leaves the file alone.
        self.assertEqual(self.run_tool("--export", "1", target), (1, []))
        with open(written, "rb") as handle:
            self.assertEqual(handle.read(), first)


if __name__ == "__main__":
    unittest.main()
