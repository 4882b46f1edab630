#!/usr/bin/env python3
"""Runs the five-parameter build with the harness zarvo_run on the simulated instruments: wells acquired on
the plate instrument of three, four and five channels, their result CSV read as Latin-1 against the session
read by the independent FCS reader (plots 2 and 3 as the engine sets them up, recomputed here from the
events); the plate firmware rule; and the single-tube variant's protocols with their pump resets.

ZARVO_RUN names the harness, ZARVO_SOLVANEPLUS_LIB the build and ZARVO_RAWGEN the recording generator;
without them the tests are skipped. Standard library only.
"""

import csv
import itertools
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
import merged_truth  # noqa: E402
import solvaneplus_results  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_SOLVANEPLUS_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
RUN_NUMBERS = itertools.count()
EVENTS = 1000


def harness(*args, sim="plate", channels=5):
    """The harness's result (text) with the files it wrote under its root."""
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="plusrun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
        args = [a.replace("{root}", root) for a in args]
        result = subprocess.run([RUN, "--lib", LIB, "--sim", sim, "--channels", str(channels)] + args,
                                env=env, capture_output=True, text=True, timeout=280)
        files = {}
        for name in ("s.fcs", "s.csv"):
            try:
                with open(os.path.join(root, name), "rb") as handle:
                    files[name] = handle.read()
            except OSError:
                files[name] = b""
        return result, files


def wells(channels, *more, events=EVENTS, scale=200):
    return harness("--dsp-fw", "700", "--time-scale", str(scale), "--wells", "A1,A2", "--events", str(events),
                   "--session", "{root}/s.fcs", "--csv", "{root}/s.csv", *more, channels=channels)


def close(test, measured, expected, what):
    """A CSV number printed with two decimals against the value recomputed here."""
    test.assertLessEqual(abs(measured - expected), max(0.006, 2e-5 * abs(expected)), (what, measured, expected))


stats = solvaneplus_results.stats


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_SOLVANEPLUS_LIB name the harness and the build")
class SolvanePlusPlate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = {channels: wells(channels) for channels in (5, 4, 3)}

    def files(self, channels):
        result, files = self.runs[channels]
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        return files

    def lines(self, channels):
        raw = self.files(channels)["s.csv"]
        return raw.decode("latin-1").split("\r\n")[:-1]

    def test_header_headings_and_rows_line_up(self):
        for channels in solvaneplus_results.HEADING_CELLS:
            with self.subTest(channels=channels):
                read = solvaneplus_results.read_csv(self.files(channels)["s.csv"], channels)
                titles, labels, rows = read["titles"], read["labels"], read["rows"]
                self.assertEqual(len(rows), 2)
                self.assertEqual("SSC Gain" in labels, False)
                self.assertEqual("Voltages" in titles, channels == 5)
                for number, row_cells in enumerate(rows, 1):
                    self.assertEqual(row_cells[:3], [" %d" % number, " Well A%d" % number, " %d" % EVENTS])
                    self.assertEqual(row_cells[-2], "zarvo_run wells")

    def test_session_keywords_regions_and_gates(self):
        read = fcs_reader.read_fcs(self.files(5)["s.fcs"])
        self.assertEqual(read["errors"], [])
        self.assertEqual(len(read["datasets"]), 2)
        for dataset in read["datasets"]:
            kw = dataset["keywords"]
            self.assertEqual(kw["ZRV$ASSAYTYPE"], "SOLVANEPLUS20")
            self.assertEqual(kw["$PAR"], "11")
            self.assertEqual({kw["$P%dR" % p] for p in range(1, 12)}, {"4096"})
            self.assertEqual(kw["ZRV$HIGHCONCTRIGGER"], "500")
            self.assertEqual(kw["ZRV$NREGIONS"], "17")
            self.assertEqual(kw["ZRV$NGATES"], "29")
            for key in [k for k in kw if re.fullmatch(r"ZRV\$[RG]\d+COL", k)]:
                self.assertRegex(kw[key], r"^[0-9a-f]{12}$", key)
            self.assertEqual(kw["ZRV$R7S"], "Plot 2: Quadrant Marker X Axis")
            self.assertEqual(kw["ZRV$G10DEF"], "R6 AND R7")

    def test_the_plots_statistics_are_recomputed_from_the_events(self):
        files = self.files(5)
        read = fcs_reader.read_fcs(files["s.fcs"], with_values=True)
        lines = self.lines(5)
        labels = lines[6].split(",")
        for dataset, row in zip(read["datasets"], lines[7:]):
            kw = dataset["keywords"]
            names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
            values = dataset["values"]
            cells = [c.strip() for c in row.split(",")]
            n = len(values)
            self.assertEqual(int(cells[2]), n)
            # The volume as the cells per µL give it, more exactly than its own two decimals; what is divided
            # by it is as exact as that.
            per_ul = float(cells[labels.index("Cells/\xb5L")])
            volume = n / per_ul
            by_volume = 0.0051 / per_ul + 1e-6
            self.assertLessEqual(abs(volume - float(cells[labels.index("Total Volume (\xb5L)")])), 0.005 + volume * by_volume)
            dilution = float(cells[5])
            self.assertEqual(dilution, 1.0)
            # Plots 2 and 3 start as histograms of RED-HLog and GRN-HLog on all events; their statistics
            # are those of the linear heights of the same detectors.
            for start, histogram, linear in ((20, "RED-HLog", "RED-HLin"), (122, "GRN-HLog", "GRN-HLin")):
                self.assertEqual(cells[start], "Histogram")
                self.assertIn("(%s)" % histogram, cells[start + 1])
                self.assertEqual(cells[start + 2], "All Events")
                self.assertEqual(int(cells[start + 3]), n)
                close(self, float(cells[start + 4]), 100.0, "% of all")
                expected = dilution * n / volume * 1000
                self.assertLessEqual(abs(float(cells[start + 5]) - expected), 0.006 + expected * by_volume, "cells/mL")
                mean, median, cv = stats([v[names.index(linear)] for v in values])
                close(self, float(cells[start + 6]), mean, (linear, "mean"))
                close(self, float(cells[start + 7]), median, (linear, "median"))
                close(self, float(cells[start + 8]), cv, (linear, "%CV"))
                self.assertEqual(cells[start + 9:start + 12], ["---"] * 3)


# The generator's quadrant cells by the plots' quadrants (lower left, lower right, upper left, upper right):
# plot 2 is YLW across and GRN up, plot 3 YLW across and RED up.
QUADRANTS = {"YLW-HLog GRN-HLog": {"RedOnly": 0, "YellowOnly": 1, "Dim": 2, "YellowRed": 3},
             "YLW-HLog RED-HLog": {"Dim": 0, "YellowOnly": 1, "RedOnly": 2, "YellowRed": 3}}
# Dim cells stand about 0.8 decades high, bright ones about 2.3.
SPLIT = 1.5
# The quadrant wells' time scale: the five channels' data at 40 kHz must reach the engine as fast as its
# timers run, or a well times out short of its count in part of a pass (fewer events, a larger error).
QUADRANT_SCALE = 40


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_SOLVANEPLUS_LIB and ZARVO_RAWGEN name the tools")
class SolvanePlusQuadrantCells(unittest.TestCase):
    """The five-channel instrument playing the generator's quadrant cells: each plot's quadrants hold the
    recorded cells' shares, within 3 %."""

    def test_quadrant_counts_follow_the_recorded_cells(self):
        with tempfile.TemporaryDirectory() as tmp:
            recording = os.path.join(tmp, "cells.RAW")
            truth = os.path.join(tmp, "cells.csv")
            # Few enough cells a second that hardly two share a pulse (the coincidences of a busier recording
            # fill the smallest quadrant by 3 %); each well takes several passes of the
            # looped recording, so where a well starts in it hardly matters.
            subprocess.run([RAWGEN, "--out", recording, "--truth", truth, "--channels", "5", "--pulses", "400",
                            "--event-rate", "20", "--populations", "quadrants"], check=True, capture_output=True,
                           timeout=120)
            with open(truth) as handle:
                rows = list(csv.DictReader(handle))
            # Five whole passes of the recording's 400 cells a well.
            result, files = wells(5, "--recording", recording, events=2000, scale=QUADRANT_SCALE)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        read = fcs_reader.read_fcs(files["s.fcs"], with_values=True)
        self.assertEqual(read["errors"], [])
        for plot, owner in QUADRANTS.items():
            shares = [0.0] * 4
            for row in rows:
                shares[owner[row["population"]]] += 1 / len(rows)
            for number, dataset in enumerate(read["datasets"], 1):
                with self.subTest(plot=plot, well=number):
                    kw = dataset["keywords"]
                    names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
                    x, y = (names.index(n) for n in plot.split())
                    counts = [0] * 4
                    for v in dataset["values"]:
                        counts[int(v[x] > SPLIT) + 2 * int(v[y] > SPLIT)] += 1
                    n = len(dataset["values"])
                    self.assertGreaterEqual(n, 2000)
                    for q in range(4):
                        expected = shares[q] * n
                        self.assertLessEqual(abs(counts[q] - expected), 0.03 * max(expected, 1.0),
                                             (q, counts, expected))


SCRIPT = os.path.join(HERE, "solvaneplus_quadrants.txt")


def script_values():
    """The plot-1 rectangle's corners and the plot-2 quadrant lines' positions the script sets."""
    rect, lines = None, {}
    with open(SCRIPT) as handle:
        for line in handle:
            words = next(csv.reader([line.split("#", 1)[0].strip()], delimiter=" ", quotechar='"',
                                    skipinitialspace=True), [])
            if words[:2] == ["ChangeRegion_SetRect", "Plot 1: Rectangular Region"]:
                rect = [float(v) for v in words[2:6]]
            elif words[:1] == ["ChangeRegion_XIntercept"]:
                lines[words[1]] = float(words[2])
    return rect, lines["Plot 2: Quadrant Marker X Axis"], lines["Plot 2: Quadrant Marker Y Axis"]


def rounded(value):
    """The CSV's positions: to the nearest integer, an exact half down."""
    lower = int(value // 1)
    return lower + 1 if value - lower > 0.5 else lower


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_SOLVANEPLUS_LIB and ZARVO_RAWGEN name the tools")
class SolvanePlusScriptedQuadrants(unittest.TestCase):
    """The module program's analysis set up by the script solvaneplus_quadrants.txt (plot 1's scatter
    rectangle gating plot 2, plot 2's quadrants of YLW across and GRN up) on wells playing the generator's
    quadrant cells: plot 2's cells of the CSV recomputed here from the session's events, cell by cell, and
    its quadrant counts within 3 % of the recorded cells' shares."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        recording = os.path.join(cls.tmp.name, "cells.RAW")
        truth = os.path.join(cls.tmp.name, "cells.csv")
        subprocess.run([RAWGEN, "--out", recording, "--truth", truth, "--channels", "5", "--pulses", "400",
                        "--event-rate", "20", "--populations", "quadrants"], check=True, capture_output=True,
                       timeout=120)
        with open(truth) as handle:
            cls.truth = list(csv.DictReader(handle))
        cls.result, cls.files = wells(5, "--recording", recording, "--script", SCRIPT, events=2000,
                                      scale=QUADRANT_SCALE)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_plot_2_is_recomputed_cell_by_cell(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr)
        read = fcs_reader.read_fcs(self.files["s.fcs"], with_values=True)
        self.assertEqual(read["errors"], [])
        lines = self.files["s.csv"].decode("latin-1").split("\r\n")
        rect, qx, qy = script_values()
        shares = [0.0] * 4
        for row in self.truth:
            shares[QUADRANTS["YLW-HLog GRN-HLog"][row["population"]]] += 1 / len(self.truth)
        self.assertEqual(len(read["datasets"]), 2)
        for number, (dataset, row) in enumerate(zip(read["datasets"], lines[7:]), 1):
            with self.subTest(well=number):
                kw = dataset["keywords"]
                names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
                at = {name: i for i, name in enumerate(names)}
                values = dataset["values"]
                cells = [c.strip() for c in row.split(",")]
                n = len(values)
                # The well's count reached: whole passes of the recording, not a timed-out part.
                self.assertGreaterEqual(n, 2000)
                per_ul = float(cells[224])
                volume = n / per_ul
                by_volume = 0.0051 / per_ul + 1e-6
                dilution = float(cells[5])

                def concentration(cell, count):
                    expected = dilution * count / volume * 1000
                    self.assertLessEqual(abs(float(cell) - expected), 0.006 + expected * by_volume, (cell, count))

                # Plot 1: a dot plot of the scatters with the script's rectangle.
                self.assertEqual(cells[7:9], ["DotPlot", "Forward Scatter (FSC-HLin) vs Side Scatter (SSC-HLin)"])
                x1, x2, y1, y2 = rect
                self.assertEqual(cells[9:13], [str(rounded(v)) for v in (x1, x2, y1, y2)])
                gated = solvaneplus_results.inside_rect(values, at["FSC-HLin"], at["SSC-HLin"], x1, x2, y1, y2)
                # Plot 2: gated on plot 1, its quadrants split where the script put the lines.
                self.assertEqual(cells[20:23], ["DotPlot", "Yellow Fluorescence (YLW-HLog) vs Green Fluorescence "
                                                           "(GRN-HLog)", "Plot 1"])
                np_ = len(gated)
                self.assertEqual(int(cells[23]), np_)
                close(self, float(cells[24]), np_ / n * 100, "% of all")
                concentration(cells[25], np_)
                xs, ys = at["YLW-HLin"], at["GRN-HLin"]
                for offset, column in ((26, xs), (29, ys)):
                    for k, value in enumerate(stats([v[column] for v in gated])):
                        close(self, float(cells[offset + k]), value, ("total", offset + k))
                quadrants = solvaneplus_results.quadrants(gated, at["YLW-HLog"], at["GRN-HLog"], qx, qy)
                for q, members in enumerate(quadrants):
                    block = cells[32 + 10 * q:42 + 10 * q]
                    count = len(members)
                    self.assertEqual(int(block[0]), count, q)
                    concentration(block[1], count)
                    close(self, float(block[2]), count / n * 100, (q, "% total"))
                    close(self, float(block[3]), count / np_ * 100, (q, "% gated"))
                    for k, value in enumerate(stats([v[xs] for v in members]) + stats([v[ys] for v in members])):
                        close(self, float(block[4 + k]), value, (q, k))
                    expected = shares[q] * np_
                    self.assertLessEqual(abs(count - expected), 0.03 * max(expected, 1.0), (q, expected))
                # The crossing point of two upright lines on logarithmic axes, and their angles.
                self.assertEqual(cells[72:76], [str(rounded(10 ** qx)), str(rounded(10 ** qy)), "0", "0"])
                self.assertEqual(cells[76:103], ["---"] * 27)
                # The region block: the lower-left statistics gate and the plot's rectangle where it stands.
                self.assertEqual(cells[103:113], cells[32:42])
                self.assertEqual(cells[113:117], ["1", "10", "1", "10"])
                self.assertEqual(cells[117:122], ["---"] * 5)


OLD_FILES = os.path.join(HERE, "..", "generations", "solvaneplus10_files.py")


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_SOLVANEPLUS_LIB name the harness and the build")
class SolvanePlusConversion(unittest.TestCase):
    def test_a_version_1_0_file_converts_into_one_the_strict_reader_reads(self):
        """The module program's call: a "$SYS" with the delimiter and a destination from the root come out
        whole, and the data sets carry a dilution and a volume of their own rather than 0."""
        for configuration, marker in ((4, "5PARAM"), (1, "4PARAM")):
            with self.subTest(configuration=configuration), tempfile.TemporaryDirectory() as root:
                old, new = os.path.join(root, "old.fcs"), os.path.join(root, "new.fcs")
                subprocess.run([sys.executable, OLD_FILES, old, str(configuration), "--marker", marker,
                                "--sys", "GNU/Linux"], check=True, timeout=60)
                script = os.path.join(root, "convert.txt")
                with open(script, "w", encoding="utf-8") as f:
                    f.write("Zarvo5ParamSolvanePlusAssayEngine_ConvertSolvanePlus10FCS %s %s\n" % (old, new))
                env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                           ZARVO_IPC_NAMESPACE="plusconv%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
                result = subprocess.run([RUN, "--lib", LIB, "--sim", "plate", "--channels", "5", "--script", script],
                                        env=env, capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr)
                self.assertIn("ConvertSolvanePlus10FCS %s %s => = true" % (old, new), result.stdout)
                with open(new, "rb") as f:
                    fcs = fcs_reader.read_fcs(f.read(), with_values=True)
                self.assertEqual(fcs["errors"], [])
                self.assertEqual(len(fcs["datasets"]), 2)
                for ds in fcs["datasets"]:
                    kw = ds["keywords"]
                    self.assertEqual((ds["problems"], ds["warnings"]), ([], []))
                    self.assertTrue(ds["data_length_ok"])
                    self.assertEqual(kw["$SYS"], "GNU/Linux")
                    self.assertEqual(kw["$FIL"], new)
                    self.assertEqual(kw["ZRV$DATASETNAME"], new)
                    self.assertEqual(kw["ZRV$CONVERTED"], "1")
                    self.assertEqual(kw["ZRV$DILUTIONFACTOR"], "1.000000")
                    self.assertGreater(float(kw["ZRV$ORIGINALVOLUME"]), 0.0)
                    self.assertEqual(len(ds["values"]), 5)


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_SOLVANEPLUS_LIB name the harness and the build")
class SolvanePlusProtocols(unittest.TestCase):
    def test_plate_firmware_sets_the_raw_data_rate(self):
        for firmware, rate in ((687, "20000"), (688, "40000"), (0, "40000")):
            for protocol in ("Adjust Settings Protocol", "Sampling Protocol"):
                with self.subTest(firmware=firmware, protocol=protocol):
                    result, _ = harness("--dsp-fw", str(firmware), "--time-scale", "500", "--start", protocol,
                                        "--limit-minutes", "1")
                    rates = [l.split()[-1] for l in result.stdout.splitlines() if l.startswith("raw data rate")]
                    self.assertEqual(rates[-1], rate, result.stdout[-2000:])

    def test_single_tube_has_no_sequencer(self):
        result, _ = harness("--time-scale", "500", "--start", "Zarvo Sequencer", sim="single-tube", channels=4)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('no protocol "Zarvo Sequencer"', result.stdout + result.stderr)

    def runs(self, protocol, count):
        result, _ = harness("--time-scale", "2000", "--start", protocol, "--runs", str(count), "--limit-minutes",
                            "100000", sim="single-tube", channels=4)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        self.assertIn("engine CreateZarvo5ParamSolvanePlusAssayEngineTivan result 0", result.stdout)
        return result.stdout.split('started "%s"' % protocol)[1:]

    def test_adjust_prompts_for_the_control_sample_and_resets_the_pump_on_its_first_run(self):
        runs = self.runs("Adjust Settings Protocol", 2)
        self.assertEqual(len(runs), 2)
        for run in runs:
            self.assertIn("DisplayDialog MSG::Load Control Sample to set the Thresholds.", run)
            self.assertIn("protocol ended: status 0", run)
        self.assertEqual(["Pump Reset Cycle (Waste)" in run for run in runs], [True, False])

    def test_sampling_resets_the_pump_on_runs_1_20_and_40(self):
        runs = self.runs("Sampling Protocol", 41)
        self.assertEqual(len(runs), 41)
        self.assertEqual([n for n, run in enumerate(runs, 1) if "Pump Reset Cycle" in run], [1, 20, 40])


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_SOLVANEPLUS_LIB and ZARVO_RAWGEN name the tools")
class SolvanePlusQuadrantsAtTheLimit(unittest.TestCase):
    """The scripted analysis at the limit at which the programs warn (500 particles/uL, 295 cells a second),
    a well of 8,000 events on each of three seeds: every quadrant count and share of plot 2 in the CSV
    within half a point of the coincidence-merged truth (the sample's cells, those closer than the merge window
    merged, each group classed by the heights its event reads), and the sample's events within their sampling
    spread of the Poisson share of its cells. Coincidence moves the raw truth's shares by up to a point and a
    half there (the bright-on-both quadrant gains what the others lose), so a result read from the raw cells or
    from the wrong events fails."""

    RATE = 295.0  # cells a second
    # The window over which two of these cells make one event, on the harness's settings of the build.
    TAU = 122e-6
    FRAMES = 40000  # a second at the DSP firmware 700

    def sample(self, seed):
        with tempfile.TemporaryDirectory() as tmp:
            recording, truth = os.path.join(tmp, "cells.RAW"), os.path.join(tmp, "cells.csv")
            # More cells than the adjustment and the well read together: no cell is read twice.
            subprocess.run([RAWGEN, "--out", recording, "--truth", truth, "--channels", "5", "--pulses", "26000",
                            "--event-rate", "%g" % self.RATE, "--populations", "quadrants", "--seed", str(seed)],
                           check=True, capture_output=True, timeout=120)
            result, files = harness("--dsp-fw", "700", "--time-scale", str(QUADRANT_SCALE), "--wells", "A1",
                                    "--events", "8000", "--session", "{root}/s.fcs", "--csv", "{root}/s.csv",
                                    "--recording", recording, "--script", SCRIPT)
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
            dataset = fcs_reader.read_fcs(files["s.fcs"], with_values=True)["datasets"][-1]
            kw = dataset["keywords"]
            names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
            step = float(kw["$TIMESTEP"]) * self.FRAMES
            events = dataset["values"]
            length = (os.path.getsize(recording) - 256) // 10
            start = int(re.findall(r"recording played from frame (\d+)", result.stdout)[-1]) % length
            read = events[-1][names.index("TIME")] * step
            cells = merged_truth.sample_cells(truth, start, read, length)
        row = [c.strip() for c in files["s.csv"].decode("latin-1").split("\r\n")[7].split(",")]
        # The harness shows the instrument's device log, its detector factors among it.
        return names, events, step, cells, row, (kw, merged_truth.detector_factors(result.stdout))

    def test_every_quadrant_holds_the_merged_truth_at_the_limit(self):
        poisson = math.exp(-self.RATE * self.TAU)
        for seed in (1, 2, 3):
            with self.subTest(seed=seed):
                names, events, step, cells, row, (kw, factors) = self.sample(seed)
                runs = merged_truth.groups(cells, self.TAU * self.FRAMES)
                n = len(events)
                spread = math.sqrt(poisson * (1 - poisson) / len(cells))
                self.assertAlmostEqual(n / len(cells), poisson, delta=3.5 * spread,
                                       msg="%d events of %d cells" % (n, len(cells)))
                # The heights on the yellow (h2) and green (h0) channels in the engine's linear units, as the
                # instrument and the engine scale them (the lone cells read within 2 % of that); plot 2's lines
                # stand at 1.5 decades.
                x, y = names.index("YLW-HLin"), names.index("GRN-HLin")
                kx, ky = (k * (1 - merged_truth.READS_LOW)
                          for k in merged_truth.value_slopes(kw, names, [(x, 2), (y, 0)], factors, 16))
                for value, channel, k in ((x, 2, kx), (y, 0, ky)):
                    fitted, _ = merged_truth.lone_line(events, cells, self.TAU * self.FRAMES,
                                                       lambda v: v[names.index("TIME")] * step, value, channel)
                    self.assertLessEqual(abs(fitted / k - 1), 0.02, "%s reads %.4f a count, the truth %.4f" % (
                        names[value], fitted, k))

                def quadrant(h, frame):
                    def bright(height, scale):
                        return int(math.log10(max(height * scale, 1e-9)) > SPLIT)
                    return bright(h[2], kx) + 2 * bright(h[0], ky)

                merged = merged_truth.shares(runs, quadrant)
                raw = merged_truth.shares([[c] for c in cells], quadrant)
                gated = int(row[23])
                self.assertEqual(gated, n, "plot 1's rectangle holds every event of these cells")
                for q in range(4):
                    block = row[32 + 10 * q:42 + 10 * q]
                    count, of_total, of_gated = int(block[0]), float(block[2]), float(block[3])
                    what = "quadrant %d: %d events, merged truth %.2f %%, raw %.2f %%" % (
                        q, count, 100 * merged.get(q, 0), 100 * raw.get(q, 0))
                    self.assertLessEqual(abs(count / n - merged.get(q, 0)) * 100, 0.5, what)
                    self.assertLessEqual(abs(of_total - 100 * merged.get(q, 0)), 0.5, what)
                    self.assertLessEqual(abs(of_gated - 100 * merged.get(q, 0)), 0.5, what)
                    # Against the raw cells: no share moves by more than the cells that merged.
                    self.assertLessEqual(abs(of_total - 100 * raw.get(q, 0)), 100 * (1 - poisson) + 0.5, what)
