#!/usr/bin/env python3
"""The legacy DNA-fragmentation engine through the harness: the adjustment on the control sample (ended by the
operator), then samples into a session and a result CSV on the playback instrument; legacy_result_check.py
recomputes every cell of every row from the session's events, region and gate keywords. The row is the one the
blue build writes (the shared writer), here on "FSCMax" and "PM1Max".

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
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
import legacy_plate_run  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
WRITER = os.environ.get("ZARVO_WORKLIST_WRITER")
ASSAY = "MARLO"
PLATE_FACTORY = "CreateZarvoMarloAssayEngineTivan96"
CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
# The markers on the non-apoptotic (PM1 10), apoptotic 1 (40) and apoptotic 2 (150) cells; the rectangle on the
# cells' forward scatter, leaving the debris below 2000 out.
REGIONS = ["PM1 histogram M1=5,18", "PM1 histogram M2=25,70", "PM1 histogram M3=100,300", "FSC vs PM1=100@0",
           "Events of Interest=2000,3.0,4095,0"]

PLATE_REGIONS = REGIONS


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyMarloTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "f.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "fragmentation", "--out", cls.raw],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_samples(self, samples, *options):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacymarlo_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        run = subprocess.run([RUN, "--lib", LIB, "--sim", "playback", "--recording", self.raw, "--factory",
                              "CreateZarvoMarloAssayEngineTivan", "--adjust", "--samples", str(samples),
                              "--session", os.path.join(folder, "m.fcs"), "--csv", os.path.join(folder, "m.csv"),
                              "--time-scale", "200", *[a for r in REGIONS for a in ("--region", r)], *options],
                             capture_output=True, text=True, timeout=200, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "m.fcs"), os.path.join(folder, "m.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        with open(os.path.join(folder, "m.csv"), "rb") as f:
            raw = f.read()
        lines = raw.decode("latin-1").split("\r\n")[:-1]
        with open(os.path.join(folder, "m.fcs"), "rb") as f:
            session = fcs_reader.read_fcs(f.read())
        return run.stdout.splitlines(), raw, lines, session

    def test_two_samples_after_the_adjustment_give_two_rows_the_checker_agrees_with(self):
        out, raw, lines, session = self.run_samples(2)
        self.assertIn("adjustment ended", out)
        # Each sample's concentration as a module program checks it: 20 cells a second are well inside the
        # range, so no warning is printed.
        self.assertEqual(len([l for l in out if l.startswith("concentration of sample ")]), 2, out[-30:])
        self.assertEqual([l for l in out if l.startswith("warning for sample ")], [])
        self.assertIn("step 1 MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ", out)
        self.assertEqual(lines[:4], ["Instrument Serial Number - N/A", " Software Name - MARLO",
                                     " Version Number - 3.0.0.0", ""])
        self.assertTrue(lines[4].startswith(",,,, % of Total,,,"))
        self.assertIn(b"Total volume (\xb5L)", raw)
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        rows = list(csv.reader(io.StringIO("\n".join(lines[5:])), skipinitialspace=True))
        # 65 columns, each line ending in a comma.
        self.assertEqual([len(r) for r in rows], [66, 66, 66])
        self.assertEqual([r[1] for r in rows[1:]], ["Sample 1", "Sample 2"])
        self.assertEqual([ds["keywords"]["ZRV$ASSAYTYPE"] for ds in session["datasets"]], ["MARLO", "MARLO"])
        # The three markers hold about 45, 25 and 20 % of the cells.
        for row in rows[1:]:
            self.assertEqual(row[3], "Yes")
            for share, expected in zip(row[4:7], (45.0, 25.0, 20.0)):
                self.assertLess(abs(float(share) - expected), 6.0, row[4:7])

    def test_gates_switched_off_change_the_columns_as_the_checker_expects(self):
        for gates in (["Events of Interest=off"], ["Non Apoptotic Histogram Plot M1=off"],
                      ["Apoptotic 1 Histogram Plot M2=off", "Gated Apoptotic 1 Dot Plot Gated Histogram Plot M2=off"]):
            with self.subTest(gates=gates):
                _out, _raw, lines, _session = self.run_samples(1, "--events", "2000",
                                                               *[a for g in gates for a in ("--gate", g)])
                row = next(csv.reader(io.StringIO(lines[-1]), skipinitialspace=True))
                if gates[0].startswith("Events"):
                    self.assertEqual(row[3], "No")
                    self.assertEqual(row[45:49], ["-"] * 4)
                if len(gates) == 2:
                    # M2 off: it and M3 after it are dashes.
                    self.assertEqual(row[5:7], ["-", "-"])


    @unittest.skipUnless(WRITER, "ZARVO_WORKLIST_WRITER")
    def test_the_plate_sequencer_adjusts_on_the_control_well_first_and_writes_a_row_per_well(self):
        legacy_plate_run.check_plate_run(self, RUN, LIB, WRITER, self.raw, self.root.name, ASSAY, PLATE_FACTORY,
                                         PLATE_REGIONS)


if __name__ == "__main__":
    unittest.main()
