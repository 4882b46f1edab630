#!/usr/bin/env python3
"""The legacy DNA-content engine through the harness: the adjustment on the control sample, then samples into a
session and a result CSV on the playback instrument; legacy_result_check.py recomputes every cell of every row
from the session's events, region and gate keywords.

On the early plate the worklist sequencer runs the plate engine: the adjustment on the control well first, then
a row per well.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_RAWGEN the recording generator;
without them the tests are skipped (the plate run also needs ZARVO_WORKLIST_WRITER, the core's worklist
writer). The checker needs numpy.
"""

import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
WRITER = os.environ.get("ZARVO_WORKLIST_WRITER")
CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
# The rectangle on the cells (log forward scatter 3 to 4) and the markers on the PM2 peaks of the G1, G2, S and
# beyond.
REGIONS = ["Events of Interest=3.0,4095,4.0,0", "PM2 R2=250,350", "PM2 R3=550,650", "PM2 R4=350,550",
           "PM2 R5=650,1200"]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyOrbanelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "d.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "dna", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, *options):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacyorbanel_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        regions = [arg for setting in REGIONS for arg in ("--region", setting)]
        run = subprocess.run([RUN, "--lib", LIB, "--recording", self.raw, "--session", os.path.join(folder, "o.fcs"),
                              "--csv", os.path.join(folder, "o.csv"), *regions, *options],
                             capture_output=True, text=True, timeout=200, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return folder, run.stdout.splitlines()

    def run_samples(self, samples, *options):
        return self.run_harness("--sim", "playback", "--factory", "CreateZarvoOrbanelAssayEngineTivan", "--adjust",
                                "--samples", str(samples), "--time-scale", "200", "--events", "2000", *options)

    def read_rows(self, folder):
        with open(os.path.join(folder, "o.csv"), "rb") as handle:
            raw = handle.read()
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        text = raw.decode("latin-1").split("\r\n")
        return raw, text, list(csv.reader(io.StringIO("\n".join(text[4:-1])), skipinitialspace=True))

    def check_result(self, folder):
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "o.fcs"), os.path.join(folder, "o.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_two_samples_after_the_adjustment_give_two_rows_the_checker_agrees_with(self):
        folder, lines = self.run_samples(2)
        self.assertIn("protocol Adjust Settings Protocol ended, status 0", lines)
        self.assertLess(lines.index("protocol Adjust Settings Protocol ended, status 0"),
                        lines.index("sample 1 events 2000 dataset 0 row 0"))
        self.assertIn("sample 2 events 2000 dataset 0 row 0", lines)
        for step in ("step 4 Fast Prime", "step 9 Adjust Settings...", "step 5 Acquiring..."):
            self.assertIn(step, lines)
        raw, text, rows = self.read_rows(folder)
        self.assertEqual(text[0], "Instrument Serial Number - N/A")
        self.assertEqual(text[1], "Software Name - Orbanel")
        self.assertTrue(text[2].startswith("Version Number - "))
        self.assertEqual(text[3], "")
        self.assertIn(b"Total Volume (\xb5l)", raw)
        # 70 columns, each line ending in a comma.
        self.assertEqual([len(r) for r in rows], [71, 71, 71])
        self.assertEqual([r[-1] for r in rows], ["", "", ""])
        self.assertEqual([r[1] for r in rows[1:]], ["Sample 1", "Sample 2"])
        with open(os.path.join(folder, "o.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertEqual([ds["keywords"]["ZRV$ASSAYTYPE"] for ds in session["datasets"]], ["ORBANEL", "ORBANEL"])
        # The markers split the cells: every gated column has a count of its own.
        self.assertTrue(all(float(rows[1][7 + 5 * m]) > 0 for m in range(4)), rows[1])
        self.check_result(folder)

    def test_gates_switched_off_change_the_columns_as_the_checker_expects(self):
        for gates in (["Marker 1=off"], ["Events of Interest=off"], ["Marker 2=off", "Ungated Marker 2=off"]):
            with self.subTest(gates=gates):
                folder, lines = self.run_samples(1, *[a for g in gates for a in ("--gate", g)])
                for gate in gates:
                    name, state = gate.split("=")
                    self.assertIn('gate "%s" %s: 0' % (name, state), lines)
                self.check_result(folder)

    @unittest.skipUnless(WRITER, "ZARVO_WORKLIST_WRITER")
    def test_the_plate_sequencer_adjusts_on_the_control_well_first_and_writes_a_row_per_well(self):
        worklist = os.path.join(self.root.name, "w.zwl")
        subprocess.run([WRITER, worklist, "5", "0", "Orbanel", "run", "2"], check=True, timeout=60)
        # The control sample stands in well B05, the samples in A01 and A02 (1000 and 1001 events).
        folder, lines = self.run_harness("--sim", "early-plate", "--factory", "CreateZarvoOrbanelAssayEngineTivan96",
                                         "--worklist", worklist, "--start", "Zarvo Sequencer", "--select", "2,5",
                                         "--time-scale", "500")
        self.assertIn("worklist read given 0", lines)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertEqual([l for l in lines if l.startswith("call-back ShowSlectedWell")],
                         ["call-back ShowSlectedWell 2 5", "call-back ShowSlectedWell 1 1",
                          "call-back ShowSlectedWell 1 2", "call-back ShowSlectedWell 0 14"])
        # The adjustment's 17 steps, each a status line of the worklist log, before the first sample.
        statuses = [l.split("*** STATUS: ", 1)[1] for l in lines if l.startswith("worklist log 4 *** STATUS: ")]
        first = statuses.index("Acquisition starting for well A1.")
        adjust = statuses[:statuses.index("Adjust Settings Completed") + 1]
        self.assertLess(len(adjust), first)
        self.assertEqual(adjust, ["Waste Cycle", "End of Waste Cycle", "Fast Prime", "Establishing Steady Flow",
                                  "Setting Thresholds...", "Thresholds Set", "Thresholds Set", "Adjust Settings...",
                                  "End of Settings", "End of Settings", "Waste Cycle", "End of Waste Cycle",
                                  "Setting Thresholds...", "Setting Thresholds...", "Thresholds Set",
                                  "Thresholds Set", "Adjust Settings Completed"])
        self.assertEqual(statuses.count("Current Sample Acquired"), 2)
        self.assertEqual([l for l in lines if l.startswith("sample ")],
                         ["sample 1 events 1000 dataset 0 row 0", "sample 2 events 1001 dataset 0 row 0"])
        raw, text, rows = self.read_rows(folder)
        self.assertEqual(text[3], "")
        self.assertEqual([len(r) for r in rows], [71, 71, 71])
        self.assertEqual([r[:3] for r in rows[1:]], [["1", "S1", "1000"], ["2", "S2", "1001"]])
        with open(os.path.join(folder, "o.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertEqual([ds["keywords"]["ZRV$ASSAYTYPE"] for ds in session["datasets"]], ["ORBANEL", "ORBANEL"])
        self.check_result(folder)


if __name__ == "__main__":
    unittest.main()
