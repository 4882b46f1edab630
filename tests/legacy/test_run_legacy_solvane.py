#!/usr/bin/env python3
"""The legacy single-pair expression engines through the harness.

On the simulated single-tube card: the adjustment on the control sample, then two samples into a session and a
result CSV; the bytes of the CSV, the session's data sets and the card's syringe strokes are checked, and
legacy_result_check.py recomputes every cell of every row from the session's events, region and gate keywords,
also with the gates the host shows switched to {0, 1}, {3, 4, 6}, {7, 8, 10} and none, the markers between the
negative and positive cells. On the plate instrument the worklist sequencer runs the plate engine over wells A1
and A2; on the playback instrument the single-tube engine reads the recording.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_RAWGEN the recording generator;
without them the tests are skipped (the plate run also needs ZARVO_WORKLIST_WRITER). The checker needs numpy.
"""

import csv
import io
import os
import re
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

GATES = ["PM1 Histogram Gated", "PM2 Histogram Gated", "PM1 Histogram Gated PM2 Histogram Gated",
         "FSC vs PM1 Dot Plot Gated", "FSC vs PM1 Dot Plot Gated PM1 Histogram Gated",
         "FSC vs PM1 Dot Plot Gated PM2 Histogram Gated",
         "FSC vs PM1 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "FSC vs PM2 Dot Plot Gated",
         "FSC vs PM2 Dot Plot Gated PM1 Histogram Gated", "FSC vs PM2 Dot Plot Gated PM2 Histogram Gated",
         "FSC vs PM2 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated", "PM1 vs PM2 Dot Plot Gated",
         "PM1 vs PM2 Dot Plot Gated PM1 Histogram Gated", "PM1 vs PM2 Dot Plot Gated PM2 Histogram Gated",
         "PM1 vs PM2 Dot Plot Gated PM1 Histogram Gated PM2 Histogram Gated"]
# The rectangles on the cells (log forward scatter 3 to 4), the markers between negative (25 counts) and
# positive (400) cells.
REGIONS = ["FSC vs PM1 Dot Plot Rect=3.0,4.0,4.0,0", "FSC vs PM2 Dot Plot Rect=3.0,4.0,4.0,0",
           "PM1 vs PM2 Dot Plot Rect=0.5,4.0,4.0,0", "PM1 Histogram=100,4095", "PM2 Histogram=100,4095"]
COLUMNS = 45


def read_csv(path):
    with open(path, "rb") as handle:
        raw = handle.read()
    lines = raw.split(b"\r\n")
    rows = list(csv.reader(io.StringIO("\n".join(l.decode("latin-1") for l in lines[6:-1])), skipinitialspace=True))
    return raw, lines, rows


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacySolvaneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        # The generator's own early recording: its cells come one at a time (an overlap of a negative and a
        # positive cell would be one positive event).
        cls.raw = os.path.join(cls.root.name, "s.raw")
        cls.truth = os.path.join(cls.root.name, "s.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "expression", "--out", cls.raw,
                        "--truth", cls.truth], check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, *options):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacysolvane_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        run = subprocess.run([RUN, "--lib", LIB, "--session", os.path.join(folder, "s.fcs"),
                              "--csv", os.path.join(folder, "s.csv"), *options],
                             capture_output=True, text=True, timeout=240, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return folder, run.stdout.splitlines()

    def check_result(self, folder):
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "s.fcs"), os.path.join(folder, "s.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def session(self, folder):
        with open(os.path.join(folder, "s.fcs"), "rb") as handle:
            return fcs_reader.read_fcs(handle.read())

    def test_two_samples_on_the_single_tube_card_give_the_header_block_and_two_rows(self):
        log = os.path.join(self.root.name, "card.txt")
        folder, lines = self.run_harness("--factory", "CreateZarvoSolvaneAssayEngineTivan", "--sim", "single-tube",
                                         "--recording", self.raw, "--time-scale", "200", "--adjust", "--samples",
                                         "2", "--host-version", "3.0.1.7", "--device-log", log)
        self.assertIn("protocol Adjust Settings Protocol ended, status 0", lines)
        self.assertEqual([l.split(" events ")[0] for l in lines if l.startswith("sample ")], ["sample 1", "sample 2"])
        raw, text, rows = read_csv(os.path.join(folder, "s.csv"))
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        self.assertTrue(raw.endswith(b"\r\n"))
        self.assertRegex(text[0].decode("latin-1"), r"^Date - \d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4}$")
        self.assertTrue(text[1].startswith(b" Instrument Serial Number - "), text[1])
        self.assertEqual(text[2], b" Software Name - Solvane")
        self.assertEqual(text[3], b" Version Number - 3.0.1.7")
        self.assertEqual(text[4], b"")
        self.assertEqual(text[5].count(b","), COLUMNS)
        self.assertEqual(text[5].count(b"\xb5"), 2)
        self.assertNotIn(b"\xc2", raw)
        self.assertIn(b" Sample No, sample ID,  No. of Events,", text[5])
        self.assertIn(b"PM1 Gated Events Mean,PM1 Gated Events Median,", text[5])
        self.assertEqual(len(text), 9)  # six header lines, two rows, and nothing after the last CR LF
        self.assertEqual([len(r) for r in rows], [COLUMNS + 1] * 2)
        self.assertEqual([r[1] for r in rows], ["Sample 1", "Sample 2"])
        session = self.session(folder)
        self.assertTrue(session["valid"], session.get("errors"))
        datasets = [ds["keywords"] for ds in session["datasets"]]
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in datasets], ["SOLVANE", "SOLVANE"])
        self.assertEqual([k["ZRV$SOLVANEDOTPLOTAXIS"] for k in datasets], ["0", "0"])
        self.assertEqual([k["$TOT"].strip() for k in datasets], [r[2] for r in rows])
        self.check_result(folder)
        # The pump is reset in the first adjustment and the first sampling run only: the syringe stands above
        # 100.0 before the second sample.
        with open(log) as handle:
            strokes = [l for l in handle.read().splitlines() if l.endswith(" stroke")]
        self.assertEqual(strokes.count("reset stroke"), 2, strokes)

    def run_gates(self, on, sim="playback", events=("--events", "20000")):
        gates = [a for g, name in enumerate(GATES) for a in ("--gate", "%s=%s" % (name, "on" if g in on else "off"))]
        regions = [a for r in REGIONS for a in ("--region", r)]
        folder, lines = self.run_harness("--factory", "CreateZarvoSolvaneAssayEngineTivan", "--sim", sim,
                                         "--recording", self.raw, "--time-scale", "200", "--adjust",
                                         "--samples", "2", *events, *regions, *gates)
        for g, name in enumerate(GATES):
            self.assertIn('gate "%s" %s: 0' % (name, "on" if g in on else "off"), lines)
        return folder

    def test_the_rows_follow_the_gates_the_host_shows(self):
        # PM1 parent, PM1 positive, PM2 parent, PM2 positive: all events or the gates' regions.
        for on in ((0, 1), (3, 4, 6), (7, 8, 10), ()):
            with self.subTest(on=on):
                folder = self.run_gates(on)
                self.check_result(folder)
                _raw, _text, rows = read_csv(os.path.join(folder, "s.csv"))
                self.assertEqual(len(rows), 2)
                for row in rows:
                    if not on:
                        self.assertEqual(row[3:5], ["100.0", "100.0"])
                    else:
                        # The markers split the cells: each share lies strictly between none and all.
                        self.assertTrue(0.0 < float(row[3]) < 100.0 and 0.0 < float(row[4]) < 100.0, row[:5])
                    # Every rectangle on, the last one (PM1 vs PM2) gives the cursor: 10^0.5 is written 3.
                    self.assertEqual(row[26:30], ["3", "10000", "10000", "1"])

    def test_the_positive_shares_are_those_of_the_generated_cells_within_three_percent(self):
        # Every sample plays the recording from its start: the cells it saw are the whole loops of the readings
        # processed and the pulses before the remainder.
        with open(self.truth, newline="") as f:
            pulses = [(float(r["centre_frame"]), r["population"]) for r in csv.DictReader(f)]
        frames = os.path.getsize(self.raw) // 8
        folder = self.run_gates((0, 1), events=())
        self.check_result(folder)
        _raw, _text, rows = read_csv(os.path.join(folder, "s.csv"))
        datasets = [ds["keywords"] for ds in self.session(folder)["datasets"]]
        self.assertEqual([k["$TR"] for k in datasets], ["FS,50", "FS,50"])
        for keywords, row in zip(datasets, rows):
            loops, rest = divmod(int(keywords["ZRV$TOTALNUMREADINGS"]), frames)
            cells = pm1 = pm2 = 0
            for centre, population in pulses:
                n = loops + (1 if centre < rest else 0)
                cells += n
                pm1 += n if population.startswith("PM1+") else 0
                pm2 += n if population.endswith("PM2+") else 0
            self.assertGreater(cells, 1000)
            for measured, truth in ((row[3], 100.0 * pm1 / cells), (row[4], 100.0 * pm2 / cells)):
                with self.subTest(sample=row[0]):
                    self.assertLessEqual(abs(float(measured) - truth), 0.03 * truth, (row[:5], truth))

    @unittest.skipUnless(WRITER, "ZARVO_WORKLIST_WRITER")
    def test_the_plate_sequencer_runs_the_plate_protocols_and_writes_a_row_per_well(self):
        worklist = os.path.join(self.root.name, "a1a2.zwl")
        subprocess.run([WRITER, worklist, "5", "0", "Solvane", "run", "2"], check=True, timeout=60)
        folder, lines = self.run_harness("--factory", "CreateZarvoSolvaneAssayEngineTivan96", "--sim", "plate",
                                         "--recording", self.raw, "--worklist", worklist, "--start",
                                         "Zarvo Sequencer", "--select", "2,5", "--time-scale", "500")
        self.assertIn("worklist read given 0", lines)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertEqual([l for l in lines if l.startswith("sample ")],
                         ["sample 1 events 1000 dataset 0 row 0", "sample 2 events 1001 dataset 0 row 0"])
        # Every step the plate adjustment and sampling runs enter sends its description once.
        statuses = [l.split("*** STATUS: ", 1)[1] for l in lines if l.startswith("worklist log 4 *** STATUS: ")]
        adjust = ["Waste Cycle...", "End of Waste Cycle", "Establishing Steady Flow...", "Setting Thresholds...",
                  "Thresholds Set", "Thresholds Set", "Adjust Settings...", "Settings Adjusted",
                  "Settings Adjusted", "Waste Cycle...", "Waste Cycle Complete", "Setting Thresholds...",
                  "Setting Thresholds...", "Thresholds Set", "Thresholds Set", "Adjust Settings Completed"]
        sampling = ["Loading Sample...", "Purging System...", "Establishing Steady Flow...", "Acquiring",
                    "Acquiring...", "Acquisition Complete", "Calculating...", "Waste Cycle...",
                    "Waste Cycle Complete", "Current Sample Acquired"]
        self.assertEqual(statuses[:len(adjust)], adjust)
        for well in ("A1", "A2"):
            at = statuses.index("Acquisition starting for well %s." % well)
            run = statuses[at:]
            first = run.index(sampling[0])
            self.assertEqual(run[first:first + len(sampling)], sampling, well)
        self.assertIn("Quick Clean Protocol complete.", statuses)
        raw, text, rows = read_csv(os.path.join(folder, "s.csv"))
        self.assertTrue(text[5].endswith(b",WorkList"))
        self.assertEqual([r[:3] for r in rows], [["1", "S1", "1000"], ["2", "S2", "1001"]])
        # The worklist object's file name, as the host gave it.
        self.assertEqual([r[45] for r in rows], [worklist] * 2)
        self.check_result(folder)

    def test_the_playback_instrument_runs_the_single_tube_engine(self):
        folder, lines = self.run_harness("--factory", "CreateZarvoSolvaneAssayEngineTivan", "--sim", "playback",
                                         "--recording", self.raw, "--time-scale", "200", "--adjust", "--samples",
                                         "1", "--events", "1500")
        # The sample stops at the count asked for, well before its acquisition time (some 2,000 cells).
        self.assertIn("sample 1 events 1500 dataset 0 row 0", lines)
        self.check_result(folder)


if __name__ == "__main__":
    unittest.main()
