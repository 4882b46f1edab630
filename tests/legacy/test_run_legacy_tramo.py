#!/usr/bin/env python3
"""The legacy annexin engine through the harness: the adjustment on the control sample (ended by the
operator), then two samples into a session and a result CSV on the playback instrument; legacy_result_check.py
recomputes every cell of every row from the session's events, region and gate keywords.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_RAWGEN the recording generator;
without them the tests are skipped. The checker needs numpy.
"""

import collections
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
WRITER = os.environ.get("ZARVO_WORKLIST_WRITER")
ASSAY = "Tramo"
PLATE_FACTORY = "CreateZarvoTramoAssayEngineTivan96"
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
import legacy_plate_run  # noqa: E402

CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
# The rectangle keeps the cells (log forward scatter above 3.4) and leaves the excess debris out; the cursor
# lines pass between the dim (about 0.8 decades) and the bright stain (about 2.2).
DEBRIS = "Non Excess Debris=3.4,3.0,3.8,0"
AAD = "7 - AAD=1.6@-5"

PLATE_REGIONS = [DEBRIS, "Annexin V - PE=1.3@12.5", AAD]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyTramoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        # The generator's own early recording: its cells come one at a time (an overlap of a 7-AAD and an
        # annexin cell would be one late apoptotic event).
        cls.raw = os.path.join(cls.root.name, "a.raw")
        cls.truth = os.path.join(cls.root.name, "a.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.raw, "--truth",
                        cls.truth], check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_samples(self, angle, *options, events=("--events", "2000")):
        folder = tempfile.mkdtemp(dir=self.root.name)
        self.folder = folder
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacytramo_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        regions = [DEBRIS, "Annexin V - PE=1.3@%s" % angle, AAD]
        run = subprocess.run([RUN, "--lib", LIB, "--sim", "playback", "--recording", self.raw,
                              "--factory", "CreateZarvoTramoAssayEngineTivan", "--adjust", "--samples", "2",
                              "--session", os.path.join(folder, "t.fcs"), "--csv", os.path.join(folder, "t.csv"),
                              "--time-scale", "200", *events,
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

    def test_the_quadrants_count_the_generated_cells_within_three_percent(self):
        # Every sample plays the recording from its start: the cells it saw are the whole loops of the readings
        # processed and the pulses before the remainder.
        with open(self.truth, newline="") as f:
            pulses = [(float(r["centre_frame"]), r["population"]) for r in csv.DictReader(f)]
        frames = os.path.getsize(self.raw) // 8
        quadrant = {"NuclearDebris": 0, "LateApoptotic": 1, "Live": 2, "ExcessDebris": 2, "EarlyApoptotic": 3}
        _out, rows = self.run_samples("12.5", events=())
        with open(os.path.join(self.folder, "t.fcs"), "rb") as f:
            session = fcs_reader.read_fcs(f.read())
        self.assertEqual([ds["keywords"]["$TR"] for ds in session["datasets"]], ["FS,50", "FS,50"])
        for ds, row in zip(session["datasets"], rows):
            readings = int(ds["keywords"]["ZRV$TOTALNUMREADINGS"])
            loops, rest = divmod(readings, frames)
            truth = collections.Counter()
            for centre, population in pulses:
                truth[quadrant[population]] += loops + (1 if centre < rest else 0)
            self.assertGreater(sum(truth.values()), 1000)
            for q in range(4):
                with self.subTest(sample=row[0], quadrant=q):
                    self.assertLessEqual(abs(int(row[4 + q]) - truth[q]), 0.03 * truth[q], (row[4:8], truth))


    @unittest.skipUnless(WRITER, "ZARVO_WORKLIST_WRITER")
    def test_the_plate_sequencer_adjusts_on_the_control_well_first_and_writes_a_row_per_well(self):
        legacy_plate_run.check_plate_run(self, RUN, LIB, WRITER, self.raw, self.root.name, ASSAY, PLATE_FACTORY,
                                         PLATE_REGIONS)


if __name__ == "__main__":
    unittest.main()
