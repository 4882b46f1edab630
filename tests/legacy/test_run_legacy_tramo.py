#!/usr/bin/env python3
"""The legacy annexin engine through the harness: the adjustment on the control sample (ended by the
operator), then two samples into a session and a result CSV on the playback instrument; legacy_result_check.py
recomputes every cell of every row from the session's events, region and gate keywords.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_RAWGEN the recording generator;
without them the tests are skipped. The checker needs numpy.
"""

import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyTramoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "a.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_samples(self, angle, *options):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacytramo_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        regions = ["Non Excess Debris=3.4,0.5,3.6,3.0", "Annexin V - PE=1.6@%s" % angle, "7 - AAD=1.5@-12"]
        run = subprocess.run([RUN, "--lib", LIB, "--sim", "playback", "--recording", self.raw, "--factory",
                              "CreateZarvoTramoAssayEngineTivan", "--adjust", "--samples", "2",
                              "--session", os.path.join(folder, "t.fcs"), "--csv", os.path.join(folder, "t.csv"),
                              "--time-scale", "200", "--events", "2000",
                              *[a for r in regions for a in ("--region", r)], *options],
                             capture_output=True, text=True, timeout=200, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "t.fcs"), os.path.join(folder, "t.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        with open(os.path.join(folder, "t.csv"), "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")[:-1]
        rows = list(csv.reader(io.StringIO("\n".join(lines[7:])), skipinitialspace=True))
        return run.stdout.splitlines(), rows

    def test_rows_agree_with_the_check_and_the_angle_rounds_halves_down(self):
        for angle, written, options in (("12.5", "12", ()), ("12.51", "13", ()),
                                        ("10", "10", ("--gate", "Non Excess Debris=off"))):
            with self.subTest(angle=angle, options=options):
                out, rows = self.run_samples(angle, *options)
                self.assertIn("adjustment ended", out)
                self.assertEqual(len(rows), 2)
                for row in rows:
                    self.assertEqual(len(row), 80, row)  # 79 cells and the empty one after the last comma
                    self.assertEqual(row[64], written)
                    self.assertEqual(row[58:62] == ["-"] * 4, bool(options))


if __name__ == "__main__":
    unittest.main()
