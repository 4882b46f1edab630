#!/usr/bin/env python3
"""Runs the dye-tracking build with the harness zarvo_run on the simulated blue-laser instrument: generated
cells of the four quadrants played on three channels (the dyes on PM1 and PM2), four and five (PM3 and
PM1), two samples each with the adjust-settings protocol first, a compensation matrix and the gating by
either dye's rectangle or none; blue_quenmor_check.py recomputes every figure of the rows from the data
sets' events and holds the quadrant counts within 3 % of the generator's cells. A four-channel data set read
on the three-channel instrument follows its own dyes until the build's reset, whose display call-back the
harness prints once.

ZARVO_RUN names the harness, ZARVO_QUENMOR_LIB the build and ZARVO_RAWGEN the recording generator; without
them the tests are skipped.
"""

import collections
import csv
import itertools
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_QUENMOR_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
RUN_NUMBERS = itertools.count()
CHECK = os.path.join(HERE, "blue_quenmor_check.py")

# The generator's quadrant cells by the dyes' detectors: YEL and RED on three channels, GRN and YEL on four and
# five.
QUADRANT_OF = {
    3: {"Dim": "LL", "YellowOnly": "LR", "YellowRed": "UR", "RedOnly": "UL"},
    4: {"RedOnly": "LL", "Dim": "LR", "YellowRed": "UR", "YellowOnly": "UL"},
}
QUADRANT_OF[5] = QUADRANT_OF[4]
# The first dye's marker above the second dye's: PM3 reads its dim cells brighter at its higher voltage.
MARKER1 = (3.4, 0.0)
MARKER2 = (3.0, 0.0)
RECT = (1.5, 0.0, 3.5, 4.5)
MATRIX = "1,0.0012,0.0034;0.0056,1,0.0078;0.0091,0.0023,1"
SECOND_GATING = ["--gate", "0=off"] + [word for g in range(13, 18) for word in ("--gate", "%d=on" % g)]
# No gating rectangle and no gated quadrants: every gated figure is dashes.
NO_GATING = [word for g in (0, 2, 4, 6, 8, 13, 14, 15, 16, 17) for word in ("--gate", "%d=off" % g)]


def harness(root, channels, *args):
    env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
               ZARVO_IPC_NAMESPACE="quenmorrun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
    return subprocess.run([RUN, "--lib", LIB, "--sim", "blue", "--channels", str(channels), "--time-scale", "100"]
                          + list(args), env=env, capture_output=True, text=True, timeout=280)


def truth(path, channels):
    with open(path) as cells:
        counts = collections.Counter(QUADRANT_OF[channels][row["population"]] for row in csv.DictReader(cells))
    return ",".join(str(counts[q]) for q in ("LL", "LR", "UR", "UL"))


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_QUENMOR_LIB and ZARVO_RAWGEN name the harness, "
                     "the build and the generator")
class QuenmorHarness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="quenmor")
        cls.runs = {}
        for channels, gating, name in ((3, [], "first"), (5, SECOND_GATING, "second"), (4, NO_GATING, "none")):
            recording = os.path.join(cls.dir, "cells%d.raw" % channels)
            cells = os.path.join(cls.dir, "cells%d.csv" % channels)
            subprocess.run([RAWGEN, "--out", recording, "--truth", cells, "--channels", str(channels), "--rate",
                            "20000", "--pulses", "600", "--event-rate", "30", "--populations", "quadrants",
                            "--seed", str(channels)], check=True, capture_output=True)
            root = os.path.join(cls.dir, "root%d" % channels)
            os.mkdir(root)
            session, rows = os.path.join(root, "q.fcs"), os.path.join(root, "q.csv")
            result = harness(root, channels, "--recording", recording, "--samples", "2", "--adjust",
                             "--session", session, "--csv", rows,
                             "--region", "R1=%g@%g" % MARKER1, "--region", "R2=%g@%g" % MARKER2,
                             "--region", "R0=%g,%g,%g,%g" % RECT, "--region", "R3=%g,%g,%g,%g" % RECT,
                             "--compensation", MATRIX, *gating)
            cls.runs[channels] = (result, session, rows, name, truth(cells, channels))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def check(self, channels):
        result, session, rows, gating, counts = self.runs[channels]
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        self.assertIn("engine CreateZarvoQuenmorTivanAssayEngine result 0", result.stdout)
        check = subprocess.run(["/usr/bin/python3", CHECK, session, rows, "--marker1", "%g,%g" % MARKER1,
                                "--marker2", "%g,%g" % MARKER2, "--rect0", "%g,%g,%g,%g" % RECT,
                                "--rect3", "%g,%g,%g,%g" % RECT, "--gating", gating, "--truth", counts],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn("2 passed, 0 failed", check.stdout)
        with open(rows, "rb") as handle:
            return handle.read().decode("latin-1").split("\r\n")

    def test_three_channels_rows_of_107_cells_gated_by_the_first_dye(self):
        lines = self.check(3)
        self.assertTrue(lines[5].endswith(" Voltages,,,,"), lines[5][-60:])
        self.assertEqual(lines[7].count(","), 107)
        self.assertEqual(lines[7].split(",")[3], "FSC vs PM1 gated")

    def test_five_channels_rows_of_109_cells_gated_by_the_second_dye_with_compensation(self):
        lines = self.check(5)
        self.assertTrue(lines[5].endswith(" Voltages,, Compensation,,"), lines[5][-60:])
        self.assertEqual(lines[7].count(","), 109)
        cells = lines[7].split(",")
        self.assertEqual(cells[3], "FSC vs PM1 gated")
        # -100 x elements (2, 0) and (0, 2) of the matrix given.
        self.assertEqual(cells[102:104], [" -0.9", " -0.3"])

    def test_four_channels_ungated_with_the_compensation_caption(self):
        lines = self.check(4)
        self.assertTrue(lines[5].endswith(" Compensation,,"), lines[5][-60:])
        self.assertEqual(lines[7].split(",")[3], "No")

    def test_a_four_channel_data_set_read_on_three_channels_until_the_reset(self):
        _, session, _, _, _ = self.runs[4]
        self.assertTrue(os.path.getsize(session) > 0)
        root = os.path.join(self.dir, "reader")
        os.mkdir(root)
        copy = os.path.join(root, "four.fcs")
        shutil.copy(session, copy)
        script = os.path.join(root, "read.calls")
        with open(script, "w") as handle:
            handle.write("after\nZarvoAssayEngine_ReadFCSDataset 0\nZarvoAssayEngine_GetInstrumentType\n"
                         "Zarvo13_FindParameterNum FL3-PL\nZarvoQuenmorAssayEngine_ResetAssayParams\n"
                         "ZarvoAssayEngine_GetInstrumentType\nZarvo13_FindParameterNum FL1-PL\n"
                         "Zarvo13_FindParameterNum FL3-PL\nZarvoQuenmorAssayEngine_ResetAssayParams\n")
        result = harness(root, 3, "--session", copy, "--session-mode", "1", "--script", script)
        out = result.stdout
        self.assertEqual(result.returncode, 0, out[-3000:] + result.stderr)
        calls = [line for line in out.splitlines() if line.startswith("call ")]
        self.assertEqual(calls, ["call ZarvoAssayEngine_ReadFCSDataset 0 => = 0",
                                 "call ZarvoAssayEngine_GetInstrumentType => = 2",
                                 "call Zarvo13_FindParameterNum FL3-PL => = 8",
                                 "call ZarvoQuenmorAssayEngine_ResetAssayParams => = 1",
                                 "call ZarvoAssayEngine_GetInstrumentType => = 1",
                                 "call Zarvo13_FindParameterNum FL1-PL => = 8",
                                 "call Zarvo13_FindParameterNum FL3-PL => = -1",
                                 "call ZarvoQuenmorAssayEngine_ResetAssayParams => = 1"], out[-3000:])
        # The read follows the data set's type, the reset the instrument's: once.
        updates = re.findall(r"call-back DisplayUpdate (\d+)", out)
        self.assertEqual(updates, ["2", "1"], out[-3000:])


if __name__ == "__main__":
    unittest.main()
