#!/usr/bin/env python3
"""The legacy CFSE cytotoxicity and screening engines through the harness.

Cytotoxicity on the simulated single-tube card: the adjustment, then two samples into a session and a result
CSV with the quadrant markers between the populations; fcs_reader.py reads the keywords, blue_cyto_check.py
recomputes both rows, and the killed targets lie within 3 % of the generated cells. On the playback
instrument the counts of each quadrant are compared with the generated cells too, and a data set of the
type-2 instrument (the orange dye on PM3) is read by a type-1 engine, which tells the host and goes back to
its own layout. Screening on the plate instrument: the worklist sequencer over wells A1 and A2 of a "Quenmor"
worklist; blue_quenmor_check.py recomputes the rows and checks the compensation keywords.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library, ZARVO_RAWGEN the recording generator and
ZARVO_WORKLIST_WRITER the worklist writer; without them the tests are skipped. The checkers need numpy.
"""

import csv
import collections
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
CYTO_CHECK = os.path.join(HERE, "..", "tools", "blue_cyto_check.py")
QUENMOR_CHECK = os.path.join(HERE, "..", "tools", "blue_quenmor_check.py")

# The rectangles on the cells (log forward scatter 3.4 to 4, above the debris), the markers between the
# negative (25 counts, 1.4 decades) and positive (400, 2.6 decades) cells.
RECT = "3.4,4.0,4.0,0"
CYTO_REGIONS = ["FSCvsPM1 Orange=" + RECT, "FSCvsPM2 Red=" + RECT, "Orange PM1=2.0@0", "Red PM2=2.0@0"]
SCREEN_REGIONS = ["FSCvsPM1 Events of Interest=" + RECT, "FSCvsPM2 Events of Interest=" + RECT,
                  "PM1 Orange=2.0@0", "PM2 Red=2.0@0"]
MARKERS = ["--marker1", "2.0,0", "--marker2", "2.0,0", "--rect0", RECT, "--rect3", RECT]


def rows_of(path):
    with open(path, "rb") as handle:
        lines = handle.read().decode("latin-1").split("\r\n")
    return [l.split(",") for l in lines[7:] if l]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyCfseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw, cls.truth = {}, {}
        for kind in ("cytotoxicity", "cytotoxicity-pm3", "quadrants"):
            cls.raw[kind] = os.path.join(cls.root.name, kind + ".raw")
            cls.truth[kind] = os.path.join(cls.root.name, kind + ".csv")
            subprocess.run([RAWGEN, "--early", "--headerless", "--populations", kind, "--out", cls.raw[kind],
                            "--truth", cls.truth[kind]], check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, folder, *options):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacycfse_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        run = subprocess.run([RUN, "--lib", LIB, *options], capture_output=True, text=True, timeout=240, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return run.stdout.splitlines()

    def folder(self, marker=False):
        folder = tempfile.mkdtemp(dir=self.root.name)
        if marker:
            open(os.path.join(folder, "Talvorin.txt"), "w").close()
        return folder

    def check(self, script, folder, *options):
        check = subprocess.run([sys.executable, script, os.path.join(folder, "s.fcs"), os.path.join(folder, "s.csv"),
                                "--legacy", *MARKERS, *options], capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def population_counts(self, kind, keywords):
        # Every sample plays the recording from its start: the whole loops of the readings processed and the
        # pulses before the remainder.
        with open(self.truth[kind], newline="") as f:
            pulses = [(float(r["centre_frame"]), r["population"]) for r in csv.DictReader(f)]
        frames = os.path.getsize(self.raw[kind]) // 8
        loops, rest = divmod(int(keywords["ZRV$TOTALNUMREADINGS"]), frames)
        counts = collections.Counter()
        for centre, population in pulses:
            counts[population] += loops + (1 if centre < rest else 0)
        return counts

    def killed_truth(self, kind):
        with open(self.truth[kind], newline="") as f:
            counts = collections.Counter(r["population"] for r in csv.DictReader(f))
        return 100.0 * counts["DeadTarget"] / (counts["DeadTarget"] + counts["LiveTarget"])

    def cytotoxicity(self, sim, kind, marker, samples="2"):
        folder = self.folder(marker)
        regions = [a for r in CYTO_REGIONS for a in ("--region", r)]
        lines = self.run_harness(folder, "--factory", "CreateZarvoVelloxAssayEngineTivan", "--sim", sim,
                                 "--recording", self.raw[kind], "--time-scale", "200", "--adjust", "--samples",
                                 samples, "--session", os.path.join(folder, "s.fcs"),
                                 "--csv", os.path.join(folder, "s.csv"), *regions)
        self.assertIn("instrument type %d" % (2 if marker else 1), lines)
        return folder, lines

    def test_two_cytotoxicity_samples_on_the_single_tube_card(self):
        folder, lines = self.cytotoxicity("single-tube", "cytotoxicity", False)
        self.assertIn("protocol Adjust Settings Protocol ended, status 0", lines)
        self.assertEqual(len([l for l in lines if l.startswith("sample ")]), 2)
        with open(os.path.join(folder, "s.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertTrue(session["valid"], session.get("errors"))
        datasets = [ds["keywords"] for ds in session["datasets"]]
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in datasets], ["FYNLORE"] * 2)
        self.assertEqual([k["ZRV$INSTRUMENTTYPE"] for k in datasets], ["1"] * 2)
        self.assertEqual([k["ZRV$SOLVANEDOTPLOTAXIS"] for k in datasets], ["0"] * 2)
        self.assertEqual([k["ZRV$DISPLAYEVENTSOPTION"] for k in datasets], ["0"] * 2)
        self.check(CYTO_CHECK, folder, "--label", "PM1", "--gating", "pm1")
        truth = self.killed_truth("cytotoxicity")
        for row in rows_of(os.path.join(folder, "s.csv")):
            self.assertLessEqual(abs(float(row[4]) - truth), 0.03 * truth, (row[:10], truth))

    def test_the_playback_counts_are_the_generated_cells_and_the_pm3_data_switch_a_type_one_engine(self):
        for kind, marker, label in (("cytotoxicity", False, "PM1"), ("cytotoxicity-pm3", True, "PM3")):
            with self.subTest(kind=kind):
                folder, _lines = self.cytotoxicity("playback", kind, marker, samples="1")
                with open(os.path.join(folder, "s.fcs"), "rb") as handle:
                    keywords = fcs_reader.read_fcs(handle.read())["datasets"][0]["keywords"]
                self.assertEqual(keywords["ZRV$INSTRUMENTTYPE"], "2" if marker else "1")
                c = self.population_counts(kind, keywords)
                truth = "%d,%d,%d,%d" % (c["LiveEffector"] + c["Debris"], c["LiveTarget"], c["DeadTarget"],
                                         c["DeadEffector"])
                self.check(CYTO_CHECK, folder, "--label", label, "--gating", "pm1", "--truth", truth,
                           "--debris", str(c["Debris"]))
        # The type-2 data set read by an engine on a type-1 instrument: the host is told of the data's
        # layout, then of the instrument's again.
        os.remove(os.path.join(folder, "Talvorin.txt"))
        lines = self.run_harness(folder, "--factory", "CreateZarvoVelloxAssayEngineTivan", "--sim", "playback",
                                 "--recording", self.raw["cytotoxicity-pm3"], "--session",
                                 os.path.join(folder, "s.fcs"), "--read-dataset", "0")
        self.assertIn("instrument type 1", lines)
        at = lines.index("dataset 0 read 0")
        self.assertEqual(lines[at - 1], "call-back DisplayUpdate 2")
        self.assertEqual(lines[lines.index("reset assay params 0") - 1], "call-back DisplayUpdate 1")

    @unittest.skipUnless(WRITER, "ZARVO_WORKLIST_WRITER")
    def test_the_plate_screening_sequencer_writes_a_row_per_well(self):
        folder = self.folder()
        worklist = os.path.join(folder, "a1a2.zwl")
        subprocess.run([WRITER, worklist, "5", "0", "Quenmor", "run", "2"], check=True, timeout=60)
        regions = [a for r in SCREEN_REGIONS for a in ("--region", r)]
        lines = self.run_harness(folder, "--factory", "CreateZarvoCFSEScreenAssayEngineTivan96", "--sim", "plate",
                                 "--recording", self.raw["quadrants"], "--worklist", worklist, "--start",
                                 "Zarvo Sequencer", "--select", "2,5", "--time-scale", "500",
                                 "--session", os.path.join(folder, "s.fcs"), "--csv", os.path.join(folder, "s.csv"),
                                 *regions)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertEqual([l for l in lines if l.startswith("sample ")],
                         ["sample 1 events 1000 dataset 0 row 0", "sample 2 events 1001 dataset 0 row 0"])
        with open(os.path.join(folder, "s.fcs"), "rb") as handle:
            datasets = [ds["keywords"] for ds in fcs_reader.read_fcs(handle.read())["datasets"]]
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in datasets], ["QUENMOR"] * 2)
        self.assertEqual([k["ZRV$INSTRUMENTTYPE"] for k in datasets], ["1"] * 2)
        self.assertFalse(any("ZRV$DISPLAYEVENTSOPTION" in k for k in datasets))
        self.check(QUENMOR_CHECK, folder, "--gating", "first")
        rows = rows_of(os.path.join(folder, "s.csv"))
        self.assertEqual([r[-1] for r in rows], [worklist] * 2)


if __name__ == "__main__":
    unittest.main()
