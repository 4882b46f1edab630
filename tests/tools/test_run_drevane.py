#!/usr/bin/env python3
"""Runs the apoptosis-enzyme build with the harness zarvo_run on the simulated plate instrument, the
analysis set up by the script drevane_rect_quad.txt (a rectangular gate region on plot 0, the gate
"Plot 1" on plot 1 and its quadrant marker), and checks the result CSV file against the data sets: the
quadrants and both positive populations are recomputed (drevane_results, the module program's check too)
from the events the independent FCS reader decodes and from the marker lines the script set, in data units
on the linear partners of the logarithmic axes.

ZARVO_RUN names the harness, ZARVO_DREVANE_LIB the build and ZARVO_RAWGEN the recording generator; without
them the tests are skipped. Standard library only, numpy for the quadrants' linear statistics.
"""

import csv
import itertools
import math
import re
import os
import statistics
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import drevane_results  # noqa: E402
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_DREVANE_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
SCRIPT = os.path.join(HERE, "drevane_rect_quad.txt")
RUN_NUMBERS = itertools.count()
PULSES = 2000
EVENTS = 2000
# Configuration 5's layout (six channels), the reagents in the long names.
LAYOUT_5 = ["FSC-HLin", "SSC-HLin", "GRN-HLog", "YLW-HLog", "RED-HLog", "NIR-HLog", "FSC-HLog", "SSC-HLog",
            "GRN-HLin", "YLW-HLin", "RED-HLin", "NIR-HLin", "TIME"]
QUADRANT_OF_POPULATION = {"Live": 0, "Apoptotic": 1, "Dead": 3}


def script_lines():
    """The script's commands as word lists, quoted names kept whole."""
    commands = []
    with open(SCRIPT) as handle:
        for line in handle:
            line = line.split("#", 1)[0].strip()
            if line:
                commands.append(next(csv.reader([line], delimiter=" ", quotechar='"', skipinitialspace=True)))
    return commands


def run(*args, channels="6", wells="A1,A2"):
    """The harness's result and the bytes of its session and CSV files."""
    with tempfile.TemporaryDirectory() as root:
        args = [a.replace("{root}", root) for a in args]
        env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="drevanerun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
        result = subprocess.run([RUN, "--lib", LIB, "--sim", "plate", "--channels", channels, "--wells", wells,
                                 "--script", SCRIPT, "--session", root + "/d.fcs", "--csv", root + "/d.csv",
                                 "--time-scale", "50", "--events", str(EVENTS)] + list(args),
                                env=env, capture_output=True, text=True, timeout=280)
        files = {}
        for name in ("d.fcs", "d.csv"):
            try:
                with open(os.path.join(root, name), "rb") as handle:
                    files[name] = handle.read()
            except OSError:
                files[name] = b""
        return result, files


def protocols_run(*args):
    """Protocols started alone on a simulated instrument of six channels: the harness's result."""
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="drevanerun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
        return subprocess.run([RUN, "--lib", LIB, "--channels", "6", "--time-scale", "200"] + list(args),
                              env=env, capture_output=True, text=True, timeout=280)


def close(test, measured, expected, what, relative=2e-5):
    """A CSV number printed with two decimals against the value recomputed here."""
    test.assertLessEqual(abs(measured - expected), max(0.006, relative * abs(expected)), (what, measured, expected))


def positive(values):
    """Count, mean, median, %CV and geometric mean of (linear, logarithmic) pairs."""
    linear = [v for v, _ in values]
    n = len(linear)
    if n == 0:
        return 0, 0.0, 0.0, 0.0, 0.0
    mean = sum(linear) / n
    cv = statistics.stdev(linear) / mean * 100 if n > 1 and mean != 0 else 0.0
    geometric = 10 ** (sum(log for _, log in values) / n)  # the record's, which the CSV does not print
    return n, mean, statistics.median(linear), cv, geometric


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_DREVANE_LIB and ZARVO_RAWGEN name the tools")
class DrevaneRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        recording = os.path.join(cls.tmp.name, "cells.RAW")
        cls.truth = os.path.join(cls.tmp.name, "cells.csv")
        # Live, apoptotic and dead cells, few enough a second that hardly two share a pulse; each well takes
        # about one pass of the looped recording, so its cells are nearly all of the recording's.
        subprocess.run([RAWGEN, "--out", recording, "--truth", cls.truth, "--channels", "6", "--pulses", str(PULSES),
                        "--event-rate", "100", "--populations", "apoptosis"], check=True, capture_output=True,
                       timeout=120)
        # The script's own cells (the generator drawing them afresh), and the recording with its truth.
        cls.runs = {"generated": run(), "recorded": run("--recording", recording)}
        cls.eight = run(channels="8", wells="A1")
        cls.firmware = {number: protocols_run("--sim", "plate", "--dsp-fw", number, "--start", "Sampling Protocol")
                        for number in ("687", "700")}
        cls.tube = protocols_run("--sim", "small-tube", "--start", "Adjust Settings Protocol", "--start",
                                 "Sampling Protocol")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def files(self, name):
        result, files = self.runs[name]
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        return files

    def table(self, name):
        """The header lines, the label row and the data rows, split as Latin-1 text."""
        raw = self.files(name)["d.csv"]
        self.assertFalse(raw.endswith(b"\r\n"))
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        self.assertIn(b"Cells/\xb5L", raw)
        lines = raw.decode("latin-1").split("\r\n")
        return lines

    def test_the_csv_has_its_header_title_labels_and_a_row_per_well(self):
        for name in self.runs:
            with self.subTest(name):
                lines = self.table(name)
                self.assertEqual(len(lines), 10)
                self.assertTrue(lines[0].startswith("Current Date - "))
                self.assertTrue(lines[1].startswith("Instrument Serial Number - "))
                self.assertEqual(lines[2], "Software Name - Drevane")
                self.assertTrue(lines[3].startswith("Version Number - "))
                self.assertEqual(lines[4:6], ["", ""])
                self.assertTrue(lines[6].startswith(",,,, Gated Cell Count By Region,"))
                labels = lines[7].split(",")
                self.assertEqual(labels[-1], "")
                labels = labels[:-1]
                self.assertEqual(len(labels), 92)
                self.assertEqual(labels[-1], "WorkList")
                self.assertEqual(labels[66:70], [" X1", " Y1", " X2", " Y2"])
                for number, row in enumerate(lines[8:], 1):
                    cells = row.split(",")
                    self.assertEqual(len(cells), len(labels), row)
                    self.assertEqual(cells[:4], [" %d" % number, " Well A%d" % number, " %d" % EVENTS, " Yes"])
                # The title cells line up with the label cells.
                titles = lines[6].split(",")
                self.assertEqual(len(titles), len(labels))
                self.assertEqual(titles.index(" Dot Plot Gate Position"), labels.index(" X1"))

    def recomputed(self, name):
        """For each data set: its keywords, CSV cells by label (in order) and what is recomputed here."""
        files = self.files(name)
        read = fcs_reader.read_fcs(files["d.fcs"], with_values=True)
        self.assertEqual(read["errors"], [])
        lines = self.table(name)
        labels = lines[7].split(",")[:-1]
        commands = script_lines()
        rect = next(c for c in commands if c[0] == "rect")
        plots = {int(c[1]): (c[2], c[3]) for c in commands if c[0] == "dotplot"}
        quad = next(c for c in commands if c[0] == "quad")
        self.assertEqual(quad[5:7], ["0", "0"])  # both lines upright: a threshold on each axis
        x1, y1, x2, y2 = (float(v) for v in rect[3:7])
        qx, qy = float(quad[3]), float(quad[4])
        out = []
        for dataset, row in zip(read["datasets"], lines[8:]):
            kw = dataset["keywords"]
            names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
            self.assertEqual(names, LAYOUT_5)
            self.assertEqual(kw["ZRV$ASSAYTYPE"], "ZARVODREVANE")
            self.assertEqual(kw["ZRV$DREVANEMODE"], "0")
            cells = row.split(",")
            column = {}
            for label, cell in zip(labels, cells):
                column.setdefault(label, []).append(cell.strip())
            gx, gy = (names.index(p) for p in plots[0])
            qxp, qyp = (names.index(p) for p in plots[1])
            lin = {p: names.index(p.replace("-HLog", "-HLin")) for p in plots[1]}
            gated = [v for v in dataset["values"] if x1 <= v[gx] <= x2 and y1 <= v[gy] <= y2]
            # The quadrant lines split the linear partners of the logarithmic axes, in data units.
            lx, ly = (names.index(drevane_results.linear_name(p)) for p in plots[1])
            members = drevane_results.split(gated, lx, ly, qx, qy, 0, 0)
            quadrants = [len(m) for m in members]
            populations = (members[1] + members[3], members[2] + members[3])
            out.append(dict(kw=kw, column=column, cells=cells, events=len(dataset["values"]), gated=len(gated),
                            quadrants=quadrants, members=members, populations=populations, lin=lin, log=(qxp, qyp),
                            plots=plots[1]))
        return out

    def test_quadrants_and_positive_populations_are_recomputed_from_the_events(self):
        for name in self.runs:
            for number, r in enumerate(self.recomputed(name), 1):
                with self.subTest(run=name, well=number):
                    column, quadrants = r["column"], r["quadrants"]
                    p0, p1 = r["populations"]
                    first_group = [int(column[label][0]) for label in
                                   (" SR-peptide OR FAM-peptide(-) 7-AAD(-)", " SR-peptide OR FAM-peptide(+) 7-AAD(-)",
                                    " SR-peptide OR FAM-peptide(-) 7-AAD(+)", " SR-peptide OR FAM-peptide(+) 7-AAD(+)",
                                    " SR-peptide OR FAM-peptide Positive", " 7-AAD Positive")]
                    self.assertEqual(first_group, quadrants + [len(p0), len(p1)])
                    self.assertEqual(int(column[" Cell Count Gated"][0]), r["gated"])
                    self.assertEqual(int(column[" Cell Count Total"][0]), r["events"])
                    self.assertEqual(int(column[" Number of Events"][0]), int(r["kw"]["$TOT"]))
                    # The volume as the cells per µL give it, a little more exactly than its own two decimals;
                    # what is divided by it is as exact as that.
                    per_ul = float(column[" Total Cells/\xb5L"][0])
                    volume = r["events"] / per_ul
                    by_volume = 0.0051 / per_ul + 1e-6
                    self.assertLessEqual(abs(volume - float(column[" Total Volume"][0])), 0.005 + volume * by_volume)
                    groups = {}
                    for label in (" SR-peptide OR FAM-peptide Positive", " 7-AAD Positive"):
                        groups[label] = [float(v) for v in column[label]]
                    # Group order: counts, concentrations, % of gated, % of total, mean X, median X, %CV X,
                    # mean Y, median Y, %CV Y.
                    for index, (label, population) in enumerate(((" SR-peptide OR FAM-peptide Positive", p0),
                                                                 (" 7-AAD Positive", p1))):
                        got = groups[label]
                        n = len(population)
                        close(self, got[1], n * 1000 / volume, (label, "cells/mL"), by_volume)
                        close(self, got[2], n / r["gated"] * 100, (label, "% gated"))
                        close(self, got[3], n / r["events"] * 100, (label, "% total"))
                        for axis, offset in ((0, 4), (1, 7)):
                            lin = r["lin"][r["plots"][axis]]
                            log = r["log"][axis]
                            count, mean, median, cv, _ = positive([(v[lin], v[log]) for v in population])
                            self.assertEqual(count, n)
                            close(self, got[offset], mean, (label, axis, "mean"))
                            close(self, got[offset + 1], median, (label, axis, "median"))
                            close(self, got[offset + 2], cv, (label, axis, "%CV"))
                    for q in range(4):
                        label = [" SR-peptide OR FAM-peptide(-) 7-AAD(-)", " SR-peptide OR FAM-peptide(+) 7-AAD(-)",
                                 " SR-peptide OR FAM-peptide(-) 7-AAD(+)", " SR-peptide OR FAM-peptide(+) 7-AAD(+)"][q]
                        close(self, float(column[label][1]), quadrants[q] * 1000 / volume, (label, "cells/mL"), by_volume)
                    close(self, float(column[" Gated Cells/\xb5L"][0]), r["gated"] / volume, "gated cells/uL", by_volume)

    def test_every_quadrant_cell_is_recomputed_in_linear_values(self):
        """Percentages, means, medians and %CVs of the four quadrants, X and Y on the linear partners of the
        plot's logarithmic axes: the means are numpy's means of the linear values."""
        import numpy
        labels = [" SR-peptide OR FAM-peptide(-) 7-AAD(-)", " SR-peptide OR FAM-peptide(+) 7-AAD(-)",
                  " SR-peptide OR FAM-peptide(-) 7-AAD(+)", " SR-peptide OR FAM-peptide(+) 7-AAD(+)"]
        for name in self.runs:
            for number, r in enumerate(self.recomputed(name), 1):
                for q, label in enumerate(labels):
                    with self.subTest(run=name, well=number, quadrant=q):
                        got = [float(v) for v in r["column"][label]]
                        # Group order: counts, concentrations, % of gated, % of total, mean X, median X,
                        # %CV X, mean Y, median Y, %CV Y.
                        self.assertEqual(len(got), 10)
                        self.assertEqual(int(got[0]), len(r["members"][q]))
                        close(self, got[2], len(r["members"][q]) / r["gated"] * 100, "% gated")
                        close(self, got[3], len(r["members"][q]) / r["events"] * 100, "% total")
                        for axis, offset in ((0, 4), (1, 7)):
                            values = numpy.array([v[r["lin"][r["plots"][axis]]] for v in r["members"][q]],
                                                 dtype=numpy.float64)
                            if len(values) == 0:
                                self.assertEqual(got[offset:offset + 3], [0.0, 0.0, 0.0])
                                continue
                            mean = float(numpy.mean(values))
                            self.assertGreater(mean, 10.0)  # linear values, not decades
                            close(self, got[offset], mean, (label, axis, "mean"))
                            close(self, got[offset + 1], float(numpy.median(values)), (label, axis, "median"))
                            cv = float(numpy.std(values, ddof=1)) / mean * 100 if len(values) > 1 else 0.0
                            close(self, got[offset + 2], cv, (label, axis, "%CV"))

    def test_an_eight_channel_instrument_is_driven_as_six(self):
        result, files = self.eight
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        self.assertIn("library libZarvoDrevane.so version 1.3.1.3", result.stdout.splitlines())
        read = fcs_reader.read_fcs(files["d.fcs"])
        self.assertEqual(read["errors"], [])
        self.assertEqual(len(read["datasets"]), 1)
        kw = read["datasets"][0]["keywords"]
        self.assertEqual(kw["ZRV$INSTRUMENTTYPE"], "5")
        self.assertEqual([kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))], LAYOUT_5)
        # Keywords are read case-blind; the bytes keep this engine's spelling.
        self.assertEqual(sorted(k for k in kw if k.startswith("ZRV$CHANNEL") and k.endswith("BASELINE")),
                         ["ZRV$CHANNEL%dBASELINE" % c for c in range(6)])
        self.assertIn(b"/ZRV$Channel5Baseline/", files["d.fcs"])

    def test_plate_firmware_below_688_samples_at_20000_hz_and_cannot_acquire(self):
        for number, can, rates in (("687", "0", ["40000", "20000"]), ("700", "1", ["40000"])):
            with self.subTest(number):
                result = self.firmware[number]
                self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
                lines = result.stdout.splitlines()
                self.assertIn("can acquire " + can, lines)
                self.assertEqual([line.split()[-1] for line in lines if line.startswith("raw data rate ")], rates)
                self.assertIn("step 7 Acquiring...", lines)

    def test_small_tube_adjusts_settings_after_the_control_sample_prompt_then_samples(self):
        result = self.tube
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        lines = result.stdout.splitlines()
        prompt = lines.index("call-back DisplayDialog MSG::Load Control Sample to set the Thresholds. "
                             "##TITLE::Ready for Control Sample ")
        starts = [i for i, line in enumerate(lines) if line.startswith("started ")]
        self.assertEqual([lines[i] for i in starts], ['started "Adjust Settings Protocol"', 'started "Sampling Protocol"'])
        self.assertLess(starts[0], prompt)
        adjust = [line for line in lines[starts[0]:starts[1]] if re.match(r"^step \d+ ", line)]
        sample = [line for line in lines[starts[1]:] if re.match(r"^step \d+ ", line)]
        self.assertEqual(adjust[6], "step 7 Adjust Settings...")
        self.assertEqual(adjust[-1], "step 13 Thresholds Set")
        self.assertEqual(sample[0], "step 1 Start of Experiment")
        self.assertEqual(sample[3], "step 4 Acquiring...")
        self.assertEqual(sample[-1], "step 8 End of Waste Cycle")
        self.assertEqual(sum(line.startswith("protocol ended: status 0") for line in lines), 2)

    def test_quadrant_counts_follow_the_recorded_cells(self):
        with open(self.truth) as handle:
            truth = list(csv.DictReader(handle))
        shares = [0.0, 0.0, 0.0, 0.0]
        for row in truth:
            shares[QUADRANT_OF_POPULATION[row["population"]]] += 1 / len(truth)
        for number, r in enumerate(self.recomputed("recorded"), 1):
            with self.subTest(well=number):
                for q in range(4):
                    expected = shares[q] * r["gated"]
                    self.assertLessEqual(abs(r["quadrants"][q] - expected), 0.03 * max(expected, 1.0),
                                         (q, r["quadrants"], expected))

    def test_the_gate_region_and_quadrant_marker_positions(self):
        commands = script_lines()
        rect = [float(v) for v in next(c for c in commands if c[0] == "rect")[3:7]]
        quad = [float(v) for v in next(c for c in commands if c[0] == "quad")[3:7]]

        def rounded(v):
            lower = math.floor(v)
            return math.ceil(v) if v - lower > 0.5 else lower

        for r in self.recomputed("generated"):
            cells = [c.strip() for c in r["cells"][66:74]]
            self.assertEqual(cells[:4], [str(rounded(10 ** v)) for v in rect])
            self.assertEqual(cells[4:], [str(rounded(v)) for v in quad])


if __name__ == "__main__":
    unittest.main()
