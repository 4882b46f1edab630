#!/usr/bin/env python3
"""The plate expression engines of both editions through the harness.

On the plate instrument the worklist sequencer runs each edition over wells A1 and A2 of the generator's zod
cells (live, mid apoptotic, late apoptotic and dying, dead, and debris on forward scatter; on PM1 and PM2 for
the first edition, on PM3 and PM1, the zod2 set, for the second), with the rectangles around the cells and the
markers between the populations; the bytes of the CSV and the session's data sets are checked,
legacy_result_check.py recomputes every cell of every row from the session's events and keywords, and the
gated quadrant counts are those of the generated cells within 3 % of them.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library, ZARVO_RAWGEN the recording generator and
ZARVO_WORKLIST_WRITER the worklist writer; without them the tests are skipped. The checker needs numpy.
"""

import csv
import io
import math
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

# The truth file's heights, channel by channel of the early frame (PM3, PM2, PM1, FSC).
HEIGHT = {"PM3": "h0", "PM2": "h1", "PM1": "h2", "FSC": "h3"}
EDITIONS = {
    1: {"factory": "CreateZarvoSolvanePlusAssayEngineTivan96", "cells": "zod", "green": "PM1", "red": "PM2",
        "columns": 169, "header": 6},
    2: {"factory": "CreateZarvoSolvanePlusV2AssayEngineTivan96", "cells": "zod2", "green": "PM3", "red": "PM1",
        "columns": 171, "header": 7},
}


def kind(population):
    """live, mid, late or dead by the generator's population name, None for debris."""
    name = population.lower()
    for k in ("live", "mid", "late", "dead"):
        if k in name:
            return k
    return None


def read_csv(path, header):
    with open(path, "rb") as handle:
        raw = handle.read()
    lines = raw.split(b"\r\n")
    rows = list(csv.reader(io.StringIO("\n".join(l.decode("latin-1") for l in lines[header:-1])),
                           skipinitialspace=True))
    return raw, lines, rows


def geometric_middle(a, b):
    return (math.log10(a) + math.log10(b)) / 2.0


@unittest.skipUnless(RUN and LIB and RAWGEN and WRITER, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN, ZARVO_WORKLIST_WRITER")
class RunLegacySolvaneZODTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.worklist = os.path.join(cls.root.name, "a1a2.zwl")
        subprocess.run([WRITER, cls.worklist, "5", "0", "SolvaneZOD", "run", "2"], check=True, timeout=60)
        cls.cells = {}
        for edition, e in EDITIONS.items():
            raw = os.path.join(cls.root.name, "%s.raw" % e["cells"])
            truth = os.path.join(cls.root.name, "%s.csv" % e["cells"])
            subprocess.run([RAWGEN, "--early", "--headerless", "--populations", e["cells"], "--out", raw,
                            "--truth", truth], check=True, capture_output=True, timeout=120)
            with open(truth, newline="") as f:
                pulses = sorted(csv.DictReader(f), key=lambda r: float(r["centre_frame"]))
            cls.cells[edition] = (raw, pulses)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def regions(self, edition):
        """The rectangles around the cells, the markers between negative and positive cells, the histogram
        marker above the negative green cells: from the medians of the generated heights."""
        e = EDITIONS[edition]
        pulses = self.cells[edition][1]

        def median(channel, test):
            values = sorted(float(p[HEIGHT[channel]]) for p in pulses if test(kind(p["population"])))
            return values[len(values) // 2]

        cells = median("FSC", lambda k: k is not None)
        debris = median("FSC", lambda k: k is None)
        fsc = geometric_middle(cells, debris)
        green = geometric_middle(median(e["green"], lambda k: k in ("live", "dead")),
                                 median(e["green"], lambda k: k in ("mid", "late")))
        red = geometric_middle(median(e["red"], lambda k: k in ("live", "mid")),
                               median(e["red"], lambda k: k in ("late", "dead")))
        other = "FSCvsPM1" if edition == 2 else "FSCvsPM2"
        histogram = "PM3 Histogram" if edition == 2 else "PM1 Histogram"
        return ["Events of Interest=%.3f,4.0,4.0,0" % fsc, "%s Events of Interest=%.3f,4.0,4.0,0" % (other, fsc),
                "SR-VAD-FMK=%.3f@0" % green, "7 - AAD=%.3f@0" % red,
                "%s=%.1f,4095" % (histogram, 10 ** green)]

    def run_plate(self, edition, *options):
        e = EDITIONS[edition]
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacyzod_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        regions = [a for r in self.regions(edition) for a in ("--region", r)]
        run = subprocess.run([RUN, "--lib", LIB, "--factory", e["factory"], "--sim", "plate", "--recording",
                              self.cells[edition][0], "--time-scale", "200", "--worklist", self.worklist,
                              "--start", "Zarvo Sequencer", "--select", "2,5", "--session",
                              os.path.join(folder, "z.fcs"), "--csv", os.path.join(folder, "z.csv"), *regions,
                              *options], capture_output=True, text=True, timeout=300, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        for r in self.regions(edition):
            self.assertTrue(any(l.startswith('region "%s"' % r.split("=")[0]) and l.endswith(": 0") for l in lines),
                            r)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertEqual(len([l for l in lines if l.startswith("sample ")]), 2, lines)
        return folder, lines

    def check_result(self, folder):
        check = subprocess.run(["/usr/bin/python3", CHECK, os.path.join(folder, "z.fcs"), os.path.join(folder, "z.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def check_quadrants(self, edition, folder, rows):
        """The gated live, mid, late and dead counts of each well against the generated cells it saw: the
        first pulses of the recording, as many as the data set has events."""
        pulses = self.cells[edition][1]
        with open(os.path.join(folder, "z.fcs"), "rb") as handle:
            datasets = fcs_reader.read_fcs(handle.read())["datasets"]
        for ds, row in zip(datasets, rows):
            seen = [kind(p["population"]) for p in pulses[:int(ds["keywords"]["$TOT"])]]
            truth = [seen.count(k) for k in ("live", "mid", "late", "dead")]
            gated = [int(v) for v in row[59:63]]
            # Each quadrant within 3 % of the cells: a cell near a marker can fall to either side.
            for measured, expected in zip(gated, truth):
                self.assertGreater(expected, 50, truth)
                self.assertLessEqual(abs(measured - expected), 0.03 * sum(truth), (gated, truth))

    def test_the_first_edition_writes_the_header_block_and_a_row_per_well(self):
        folder, lines = self.run_plate(1)
        raw, text, rows = read_csv(os.path.join(folder, "z.csv"), 6)
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        self.assertTrue(raw.endswith(b"\r\n"))
        self.assertTrue(text[0].startswith(b"Instrument Serial Number - "), text[0])
        self.assertEqual(text[1], b"Software Name - SolvaneZOD")
        self.assertTrue(text[2].startswith(b"Version Number - "))
        self.assertEqual(text[3], b"")
        self.assertTrue(text[4].startswith(b",,,, Total Cell Count By Region,"), text[4])
        columns = next(csv.reader([text[5].decode("latin-1")], skipinitialspace=True))
        self.assertEqual(len(columns), 170)
        self.assertEqual(columns[-1], "WorkList")
        self.assertIn(b" PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xb5L/s),", text[5])
        self.assertNotIn(b"\xc2", raw)
        self.assertEqual(len(text), 9)
        self.assertEqual([len(r) for r in rows], [170, 170])
        self.assertEqual([r[-1] for r in rows], [self.worklist] * 2)
        # Every gate on: the dot plot of FSC and PM1, the totals and the crossing are placeholders.
        self.assertEqual([r[3] for r in rows], ["FSC vs PM1 gated"] * 2)
        self.assertEqual(rows[0][4:16], ["-"] * 12)
        self.assertEqual(rows[0][150:154], ["-"] * 4)
        with open(os.path.join(folder, "z.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertTrue(session["valid"], session.get("errors"))
        keywords = [ds["keywords"] for ds in session["datasets"]]
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in keywords], ["SOLVANEAFP"] * 2)
        self.assertEqual([k["ZRV$SOLVANEDOTPLOTAXIS"] for k in keywords], ["0"] * 2)
        self.assertEqual([k["$P5S"] for k in keywords], ["PM2Max"] * 2)
        self.check_result(folder)
        self.check_quadrants(1, folder, rows)

    def test_the_second_edition_writes_its_date_line_compensation_and_placeholders(self):
        script = os.path.join(self.root.name, "compensation.txt")
        with open(script, "w") as handle:
            handle.write("ZarvoTivan96_SetCompensationPM1 12.5\nZarvoTivan96_SetCompensationPM3 0\n")
        folder, lines = self.run_plate(2, "--script", script)
        self.assertIn("call ZarvoTivan96_SetCompensationPM1 12.5 => = 0", lines)
        # Its own protocols run: version 3.0, no worklist messages of theirs.
        raw, text, rows = read_csv(os.path.join(folder, "z.csv"), 7)
        self.assertRegex(text[0].decode("latin-1"), r"^Date - \d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4}$")
        self.assertEqual(text[2], b"Software Name - SolvaneZOD")
        self.assertTrue(text[5].endswith(b" Voltages,,,,,,"), text[5])
        columns = next(csv.reader([text[6].decode("latin-1")], skipinitialspace=True))
        self.assertEqual(len(columns), 172)
        self.assertIn(b" PM1, PM3, PM1 Compensation, PM3 Compensation,", text[6])
        self.assertEqual([len(r) for r in rows], [172, 172])
        self.assertEqual([r[3] for r in rows], ["FSC vs PM3 gated"] * 2)
        self.assertEqual(rows[0][4:16], ["---"] * 12)
        self.assertEqual([r[164:166] for r in rows], [["12.5", "0.0"]] * 2)
        with open(os.path.join(folder, "z.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        keywords = [ds["keywords"] for ds in session["datasets"]]
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in keywords], ["SOLVANEAFP"] * 2)
        self.assertEqual([k["$P5S"] for k in keywords], ["PM3Max"] * 2)
        self.check_result(folder)
        self.check_quadrants(2, folder, rows)


if __name__ == "__main__":
    unittest.main()
