#!/usr/bin/env python3
"""The legacy four-parameter expression engine through the harness on the plate instrument.

The worklist of wells A1 and A2 runs through the plate sequencer into a session and a result CSV, the plots set
up by solvaneplus4/plots.txt (plot 2 the PM2 histogram, plot 3 the PM1 against PM2 dot plot) and by its
reverse (plot 2 a dot plot, plot 3 a histogram), each with the gating conditions "TRUE", "R0" and "R0 AND R8";
legacy_result_check.py recomputes every cell from the data sets' events and keywords. The bytes of the CSV, the
data sets' keywords and the driver's third photomultiplier are checked, and the marker shares against the
generated cells.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library, ZARVO_RAWGEN the recording generator and
ZARVO_WORKLIST_WRITER the worklist writer; without them the tests are skipped. The checker needs numpy.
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
PLOTS = os.path.join(HERE, "solvaneplus4", "plots.txt")
COLUMNS = 231

# Plot 2 the PM1 against PM3 dot plot (rectangle on the PM1-positive cells, quadrant between negative and
# positive), plot 3 the PM3 histogram with its markers on the negative, positive and all cells.
REVERSE = """Zarvo6Param_SetPlotSettings 5
ZarvoAssayEngine_SetRegionState "Plot 1: Histogram" false
ChangeRegion_SetRect "Plot 1: Rectangular Region" 3.0 4.0 4.0 0.0
ZarvoAssayEngine_SetRegionState "Plot 2: Histogram Marker 1" false
ChangeRegion_SetRect "Plot 2: Rectangular Region" 1.9 4.0 4.0 0.0
ChangeRegion_XIntercept "Plot 2: Quadrant Marker X Axis" 1.9
ChangeRegion_XIntercept "Plot 2: Quadrant Marker Y Axis" 2.0
ChangeRegion_Rotation "Plot 2: Quadrant Marker Y Axis" -10
Zarvo13_SetGateDefinition "Plot2: Gated Stat Computation 1" "(NOT R6) AND (NOT R7)"
Zarvo13_SetGateDefinition "Plot2: Gated Stat Computation 2" "R6 AND (NOT R7)"
Zarvo13_SetGateDefinition "Plot2: Gated Stat Computation 3" "(NOT R6) AND R7"
Zarvo13_SetGateDefinition "Plot2: Gated Stat Computation 4" "R6 AND R7"
ChangeRegion_SetUpperLowerBound "Plot 3: Histogram Marker 1" 1.9 0.0
ChangeRegion_SetUpperLowerBound "Plot 3: Histogram Marker 2" 4.0 1.9
ChangeRegion_SetUpperLowerBound "Plot 3: Histogram Marker 3" 4.0 0.0
Zarvo13_SetGateDefinition "Plot3: Gated Stat Computation 1" R9
Zarvo13_SetGateDefinition "Plot3: Gated Stat Computation 2" R10
Zarvo13_SetGateDefinition "Plot3: Gated Stat Computation 3" R11
"""


def read_csv(path):
    with open(path, "rb") as handle:
        raw = handle.read()
    lines = raw.split(b"\r\n")
    rows = list(csv.reader(io.StringIO("\n".join(l.decode("latin-1") for l in lines[7:-1])), skipinitialspace=True))
    return raw, lines, rows


@unittest.skipUnless(RUN and LIB and RAWGEN and WRITER,
                     "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN, ZARVO_WORKLIST_WRITER")
class RunLegacySolvanePlus4Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "e4.raw")
        cls.truth = os.path.join(cls.root.name, "e4.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "expression4", "--out", cls.raw,
                        "--truth", cls.truth], check=True, capture_output=True, timeout=120)
        cls.worklist = os.path.join(cls.root.name, "a1a2.zwl")
        subprocess.run([WRITER, cls.worklist, "5", "0", "SolvanePlus", "run", "2"], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_plate(self, script):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacyplus4_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        # As a plate host runs it: no --start, no --select. The worklist is named as the host's folder has it (a
        # name that begins with "/" would begin the data sets' "ZRV$WORKLIST" value with the TEXT's delimiter).
        run = subprocess.run([RUN, "--lib", LIB, "--factory", "CreateZarvo4ParamSolvanePlusAssayEngine", "--sim",
                              "plate", "--recording", self.raw, "--script", script, "--time-scale", "200",
                              "--worklist", "a1a2.zwl", "--session", os.path.join(folder, "f.fcs"),
                              "--csv", os.path.join(folder, "f.csv")],
                             capture_output=True, text=True, timeout=240, env=env, cwd=self.root.name)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertEqual([l for l in lines if l.startswith("sample ")],
                         ["sample 1 events 1000 dataset 0 row 0", "sample 2 events 1001 dataset 0 row 0"])
        self.assertFalse([l for l in lines if l.startswith("call failed")], lines)
        return folder, lines

    def check_result(self, folder):
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "f.fcs"), os.path.join(folder, "f.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn("SolvanePlus: 2 rows checked, 0 failures", check.stdout)

    def test_the_worklist_run_gives_the_header_block_two_rows_and_the_data_sets_keywords(self):
        folder, lines = self.run_plate(PLOTS)
        # The plate driver keeps PM3's voltage: the third photomultiplier is among its mask 7.
        self.assertIn("call ZarvoRunDriverDriverTivan_GetPMHighVoltage 2 => = 0; value=650", lines)
        raw, text, rows = read_csv(os.path.join(folder, "f.csv"))
        self.assertTrue(raw.endswith(b"\r\n"))
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        self.assertRegex(text[0].decode("latin-1"),
                         r"^Current Date - \d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4}$")
        self.assertTrue(text[1].startswith(b"Instrument Serial Number - "), text[1])
        self.assertEqual(text[2], b"Software Name - SolvanePlus")
        self.assertTrue(text[3].startswith(b"Version Number - "), text[3])
        self.assertEqual(text[4], b"")
        groups, titles = text[5].split(b","), text[6].split(b",")
        self.assertEqual(len(groups), COLUMNS + 1)
        self.assertEqual(groups[-1], b"")
        self.assertEqual(len([g for g in groups if g]), 35)
        self.assertEqual(len(titles), COLUMNS + 1)
        self.assertEqual(titles[-1], b" WorkList")
        self.assertEqual(text[6].count(b"\xb5"), 3)
        self.assertNotIn(b"\xc2", raw)
        self.assertEqual(len(text), 10)  # seven header lines, two rows, nothing after the last CR LF
        self.assertEqual([len(r) for r in rows], [COLUMNS + 1] * 2)
        self.assertEqual([r[-1] for r in rows], ["a1a2.zwl"] * 2)
        self.assertEqual([r[218] for r in rows], ["650", "650"])
        with open(os.path.join(folder, "f.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertTrue(session["valid"], session.get("errors"))
        datasets = [ds["keywords"] for ds in session["datasets"]]
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in datasets], ["4PARAMSOLVANEPLUS"] * 2)
        self.assertEqual([k["ZRV$6PARAMPLOTSETTING"] for k in datasets], ["5", "5"])
        compensation = ["ZRV$COMPENSATIONPM%dPM%d" % (a, b) for a in (3, 2, 1) for b in (3, 2, 1) if a != b]
        for k in datasets:
            self.assertEqual(sorted(key for key in k if key.startswith("ZRV$COMPENSATION")), sorted(compensation))
        self.assertEqual([k["$TOT"].strip() for k in datasets], ["1000", "1001"])
        self.check_result(folder)

        # Plot 2 is gated on plot 3's rectangle, the PM1-positive cells: its markers split those cells as the
        # generator made them, PM2 positive or not independently of PM1.
        with open(self.truth, newline="") as f:
            populations = [r["population"] for r in csv.DictReader(f) if "PM1+" in r["population"]]
        positive = 100.0 * sum("PM2+" in p for p in populations) / len(populations)
        for row in rows:
            negative_share, positive_share = float(row[74]), float(row[83])
            self.assertLess(abs(positive_share - positive), 5.0, (row[83], positive))
            self.assertLess(abs(negative_share + positive_share - 100.0), 1.0, (row[74], row[83]))

    def test_both_plot_forms_and_the_gating_conditions_are_recomputed(self):
        with open(PLOTS) as f:
            forward = "".join(l for l in f if "Gating Condition" not in l)
        for name, script in (("forward", forward), ("reverse", REVERSE)):
            for condition in ("TRUE", "R0", "R0 AND R8"):
                with self.subTest(form=name, condition=condition):
                    path = os.path.join(self.root.name, "%s_%s.txt" % (name, re.sub(r"\W", "_", condition)))
                    with open(path, "w") as f:
                        f.write(script)
                        for plot in (2, 3):
                            f.write('Zarvo13_SetGateDefinition "Plot %d: Gating Condition" "%s"\n' % (plot, condition))
                    folder, _lines = self.run_plate(path)
                    self.check_result(folder)
                    _raw, _text, rows = read_csv(os.path.join(folder, "f.csv"))
                    histogram = (15, 112) if name == "forward" else (112, 15)
                    for row in rows:
                        self.assertEqual(row[histogram[0]], "Histogram")
                        self.assertEqual(row[histogram[1]], "DotPlot")
                        expected = {"TRUE": "All Events", "R0": "P1"}.get(condition)
                        if expected:
                            self.assertEqual(row[17], expected)
                    if condition == "R0 AND R8":
                        self.assertEqual(rows[0][17], "P1 and P3")


if __name__ == "__main__":
    unittest.main()
