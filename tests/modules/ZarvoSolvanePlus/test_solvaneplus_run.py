#!/usr/bin/env python3
"""The five-parameter program's script run (run.txt) on the simulated five-channel plate instrument with
the four quadrant populations, checked from outside: the data sets with the suite's independent FCS reader
(assay, regions, gates, the quadrant lines and the rectangle the script put), the results the runner dumped
recomputed from the last sample's events (solvaneplus_results), the exported FCS 2.0 files; the run's
pictures go to ZARVO_SOLVANEPLUS_SCREENS.

ZARVO_SOLVANEPLUS_DEMO names the program's runner and ZARVO_SOLVANEPLUS_SCRIPT the script; without them
the tests are skipped.
"""

import csv
import glob
import hashlib
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, TOOLS)
import fcs_reader  # noqa: E402
import module_run  # noqa: E402
import plot_dump_check  # noqa: E402
from runner_dumps import dumps  # noqa: E402
import solvaneplus_results  # noqa: E402
import worklist_reader  # noqa: E402

OLD_FILES = os.path.join(HERE, "..", "..", "generations", "solvaneplus10_files.py")
DEMO = os.environ.get("ZARVO_SOLVANEPLUS_DEMO")
SCRIPT = os.environ.get("ZARVO_SOLVANEPLUS_SCRIPT")
EVENTS = 2000
# Each well's dilution factor as its worklist record holds it: the data set, the CSV row and the Cells/mL
# shown take it from there.
DILUTIONS = (2.5, 4.0)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def pdf_pages(path):
    """The report's pages as pdftotext lays them out."""
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
    return text.rstrip("\f").split("\f")


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_SOLVANEPLUS_DEMO and ZARVO_SOLVANEPLUS_SCRIPT not set")
class SolvanePlusRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        with open(SCRIPT, encoding="utf-8") as f:
            script = f.read().replace("@ROOT@", cls.root)
        cls.script = os.path.join(cls.root, "run.txt")
        with open(cls.script, "w", encoding="utf-8") as f:
            f.write(script)
        wells = {(0, 0): {"acquire": True, "events": EVENTS, "sampleID": "first", "dilution": DILUTIONS[0]},
                 (0, 1): {"acquire": True, "events": EVENTS, "sampleID": "second", "dilution": DILUTIONS[1]}}
        # The assay code 15: the five-parameter assay.
        worklist_reader.write_old(os.path.join(cls.root, "plus.zwl"), 4, wells, {}, assay=15)
        # A data file of the previous generation's five-parameter software, which the script converts.
        cls.old_file = os.path.join(cls.root, "old.sp5")
        subprocess.run([sys.executable, OLD_FILES, cls.old_file, "4", "--marker", "5PARAM",
                        "--plot-regions"], check=True, timeout=60)
        cls.old_sha = sha256(cls.old_file)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C", ZARVO_SIM_PLATE="plate",
                   ZARVO_SIM_CHANNELS="5", ZARVO_SIM_DSP_FW="700", ZARVO_SIM_POPULATIONS="quadrants",
                   ZARVO_IPC_NAMESPACE="plusdemo%d_" % os.getpid())
        cls.result = subprocess.run([DEMO, "--prepare", "--root", cls.root, "--script", cls.script, "--time-scale",
                                     "200", "--timeout", "500"], env=env, capture_output=True, text=True,
                                    encoding="utf-8", errors="replace", timeout=560)
        cls.lines = cls.result.stdout.splitlines()
        cls.samples = os.path.join(cls.root, "Samples")
        screens = os.environ.get("ZARVO_SOLVANEPLUS_SCREENS")
        if screens:
            os.makedirs(screens, exist_ok=True)
            shots = os.path.join(cls.root, "screenshots")
            if os.path.isdir(shots):
                for name in os.listdir(shots):
                    shutil.copy(os.path.join(shots, name), screens)
            report = os.path.join(cls.root, "sample2.pdf")
            if os.path.exists(report) and shutil.which("pdftoppm"):
                subprocess.run(["pdftoppm", "-png", "-r", "80", "-singlefile", report,
                                os.path.join(screens, "report-sample2")], check=False)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def ran(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-4000:] + self.result.stderr[-2000:])

    def session(self):
        with open(os.path.join(self.samples, "plus1.SP5.FCS"), "rb") as f:
            read = fcs_reader.read_fcs(f.read(), with_values=True)
        self.assertEqual(read["errors"], [])
        return read

    def csv_rows(self):
        """The engine's result rows: cells split at commas, stripped."""
        with open(os.path.join(self.samples, "plus1.SP5.CSV"), "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")
        labels = [c.strip() for c in lines[6].split(",")]
        return [dict(zip(labels, (c.strip() for c in line.split(",")))) for line in lines[7:] if line]

    def test_the_data_sets_hold_the_regions_the_script_put(self):
        self.ran()
        read = self.session()
        self.assertEqual(len(read["datasets"]), 2)
        for dataset in read["datasets"]:
            kw = dataset["keywords"]
            self.assertEqual(kw["ZRV$ASSAYTYPE"], "SOLVANEPLUS20")
            self.assertEqual(kw["ZRV$NREGIONS"], "17")
            self.assertEqual(kw["ZRV$NGATES"], "29")
            regions = {kw["ZRV$R%dS" % r]: r for r in range(1, 18)}
            self.assertEqual(len(regions), 17)
            # Plot 2's quadrant lines through (100, 100) on logarithmic axes, as typed: intercepts log10(100)
            # exactly, not the value of the pixel the marker is drawn on; upright.
            for line in ("Plot 2: Quadrant Marker X Axis", "Plot 2: Quadrant Marker Y Axis"):
                values = [float(v) for v in kw["ZRV$R%dDEF" % regions[line]].split(",")]
                self.assertEqual(values[0], 2.0, msg=(line, values))
                self.assertEqual(values[1], 0.0)
                self.assertEqual(kw["ZRV$R%dACT" % regions[line]], "1")
            # Plot 3's rectangle (10, 10)-(1000, 1000) in decades.
            rect = [float(v) for v in kw["ZRV$R%dDEF" % regions["Plot 3: Rectangular Region"]].split(",")]
            self.assertEqual(rect, [1.0, 1.0, 3.0, 3.0])

    def test_the_results_shown_are_recomputed_from_the_last_sample(self):
        self.ran()
        dataset = self.session()["datasets"][-1]
        at = solvaneplus_results.columns(dataset)
        rows = dataset["values"]
        x, y = at["YLW-HLog"], at["GRN-HLog"]
        xs, ys = at["YLW-HLin"], at["GRN-HLin"]
        row = self.csv_rows()[-1]
        self.assertEqual(float(row["Dilution Factor"]), DILUTIONS[-1])
        dilution, volume = DILUTIONS[-1], float(row["Total Volume (\xb5L)"])
        table = dumps(self.lines, "GBResultP2")[-1]
        self.assertEqual([r[0] for r in table[1:5]], list(solvaneplus_results.QUADRANT_LINES))
        kw = dataset["keywords"]
        regions = {kw["ZRV$R%dS" % r]: r for r in range(1, 18)}
        qx = float(kw["ZRV$R%dDEF" % regions["Plot 2: Quadrant Marker X Axis"]].split(",")[0])
        qy = float(kw["ZRV$R%dDEF" % regions["Plot 2: Quadrant Marker Y Axis"]].split(",")[0])
        for line, members in zip(table[1:5], solvaneplus_results.quadrants(rows, x, y, qx, qy)):
            with self.subTest(line=line[0]):
                self.assertEqual(int(line[1]), len(members))
                self.assertAlmostEqual(float(line[2]), solvaneplus_results.stats([v[xs] for v in members])[0],
                                       delta=0.006)
                self.assertAlmostEqual(float(line[3]), solvaneplus_results.stats([v[ys] for v in members])[0],
                                       delta=0.006)
                # "0.00e-00" of the engine's flow volume, which the CSV gives to two decimals only.
                self.assertRegex(line[4], r"^\d\.\d\de-?\d\d$")
                expected = solvaneplus_results.cells_per_ml(len(members), dilution, volume)
                self.assertLessEqual(abs(float(line[4]) - expected), 0.006 * expected, (line[4], expected))
                self.assertEqual(line[5].strip(), "%.2f%%" % (len(members) * 100 / len(rows)))
        self.assertEqual(table[5], ["Gated", "-", "-"])

    def test_the_result_rows_pass_the_reading_of_the_build(self):
        """The rows as test_run_solvaneplus reads the build's: 252 cells with the worklist's; each row's
        dilution is its well's, plot 2's quadrants and plot 3's rectangle counted from the events as the
        engine's gates count them, with their Cells/mL."""
        self.ran()
        with open(os.path.join(self.samples, "plus1.SP5.CSV"), "rb") as f:
            read = solvaneplus_results.read_csv(f.read(), 5)
        self.assertEqual(len(read["labels"]), 252)
        datasets = self.session()["datasets"]
        self.assertEqual(len(read["rows"]), len(datasets))
        for number, (row, dataset, dilution) in enumerate(zip(read["rows"], datasets, DILUTIONS), 1):
            with self.subTest(sample=number):
                cells = [c.strip() for c in row]
                self.assertEqual(float(cells[5]), dilution)
                self.assertEqual(float(dataset["keywords"]["ZRV$DILUTIONFACTOR"]), dilution)
                at = solvaneplus_results.columns(dataset)
                rows = dataset["values"]
                self.assertEqual(int(cells[2]), len(rows))
                # The flow volume as the cells per µL give it (the CSV's own has two decimals only).
                volume = len(rows) / float(cells[read["labels"].index("Cells/\xb5L")])
                kw = dataset["keywords"]
                regions = {kw["ZRV$R%dS" % r]: r for r in range(1, 18)}
                qx = float(kw["ZRV$R%dDEF" % regions["Plot 2: Quadrant Marker X Axis"]].split(",")[0])
                qy = float(kw["ZRV$R%dDEF" % regions["Plot 2: Quadrant Marker Y Axis"]].split(",")[0])
                plot2 = solvaneplus_results.plot_cells(row, 2)
                self.assertEqual(plot2["kind"], "DotPlot")
                # Plot 2 counts inside plot 1's rectangle, which gates it.
                x1, y1, x2, y2 = [float(v) for v in
                                  kw["ZRV$R%dDEF" % regions["Plot 1: Rectangular Region"]].split(",")]
                gated = solvaneplus_results.inside_rect(rows, at["FSC-HLin"], at["SSC-HLin"], x1, x2, y1, y2)
                split = solvaneplus_results.quadrants(gated, at["YLW-HLog"], at["GRN-HLog"], qx, qy)
                for block, members in zip(plot2["quadrants"], split):
                    self.assertEqual(int(block[0]), len(members))
                    expected = solvaneplus_results.cells_per_ml(len(members), dilution, volume)
                    self.assertLessEqual(abs(float(block[1]) - expected), 0.01 * expected + 1e-6, (block, expected))
                # Plot 3 was acquired as the histogram of its three markers.
                self.assertEqual(solvaneplus_results.plot_cells(row, 3)["kind"], "Histogram")

    def test_the_plots_are_drawn_by_their_regions_colours(self):
        self.ran()
        with open(os.path.join(self.root, "plots.json")) as f:
            dump = json.load(f)
        dataset = self.session()["datasets"][-1]
        at = solvaneplus_results.columns(dataset)
        rows = dataset["values"]
        self.assertEqual(dump["events"], len(rows))
        plots = {p["plot"]: p for p in dump["plots"]}
        # Plot 1 without a region: every event in red ($0000FF).
        self.assertEqual(plots[1]["colours"], {"255": len(rows)})
        # Plot 2's quadrants: teal, blue, purple, fuchsia for LL, LR, UL, UR.
        kw = dataset["keywords"]
        regions = {kw["ZRV$R%dS" % r]: r for r in range(1, 18)}
        qx = float(kw["ZRV$R%dDEF" % regions["Plot 2: Quadrant Marker X Axis"]].split(",")[0])
        qy = float(kw["ZRV$R%dDEF" % regions["Plot 2: Quadrant Marker Y Axis"]].split(",")[0])
        split = solvaneplus_results.quadrants(rows, at["YLW-HLog"], at["GRN-HLog"], qx, qy)
        wanted = {str(c): len(m) for c, m in zip((0x808000, 0xFF0000, 0x800080, 0xFF00FF), split) if m}
        self.assertEqual(plots[2]["colours"], wanted)

    def test_the_dumped_plots_follow_the_windows_drawing_rule(self):
        """plot_dump_check recomputes every plot of both dumps from the last sample's events: dots and bins,
        their colours by the regions' gates of the data set."""
        self.ran()
        # As stored: plots 2 and 3 gated on plot 1's rectangle, plot 3 the histogram of its three markers.
        with open(os.path.join(self.root, "plots-gated.json")) as f:
            self.assertEqual(plot_dump_check.check(json.load(f), self.session()["datasets"][-1]), [])
        # The script then ungated plot 3, put its rectangle back and plot 1 on "None", which the data set as
        # stored does not say: nothing gates plots 2 and 3 any more.
        dataset = self.session()["datasets"][-1]
        kw = dataset["keywords"]
        for g in range(1, 30):
            if kw["ZRV$G%dS" % g] in ("Plot 2: Gating Condition", "Plot 3: Gating Condition"):
                kw["ZRV$G%dDEF" % g] = "TRUE"
            if kw["ZRV$G%dS" % g] == "Plot 3: Rectangular Region":
                kw["ZRV$G%dACT" % g] = "1"
        for r in range(1, 18):
            if kw["ZRV$R%dS" % r] == "Plot 3: Rectangular Region":
                kw["ZRV$R%dACT" % r] = "1"
        with open(os.path.join(self.root, "plots.json")) as f:
            self.assertEqual(plot_dump_check.check(json.load(f), dataset), [])
        # The second dump shows plot 1 as a histogram, which the data set as stored does not: its marker
        # stands where the window puts it by default, 10 to 4096 on the logarithmic axis, and is active.
        kw = dataset["keywords"]
        regions = {kw["ZRV$R%dS" % r]: r for r in range(1, 18)}
        gates = {kw["ZRV$G%dS" % g]: g for g in range(1, 30)}
        marker = regions["Plot 1: Histogram"]
        kw["ZRV$R%dDEF" % marker] = "1.00000,%.5f" % math.log10(4096)
        kw["ZRV$R%dACT" % marker] = "1"
        kw["ZRV$G%dACT" % gates["Plot 1: Histogram"]] = "1"
        with open(os.path.join(self.root, "plots-histogram.json")) as f:
            dump = json.load(f)
        self.assertEqual(dump["plots"][0]["kind"], "histogram")
        self.assertEqual(plot_dump_check.check(dump, dataset), [])

    # Plot 3's rectangle gate is region R8 of the engine; the library's interface counts regions from 1, so
    # a window writing "R8" there would gate on R7, plot 2's quadrant Y line.
    def test_plot_3_counts_its_rectangle(self):
        self.ran()
        dataset = self.session()["datasets"][-1]
        at = solvaneplus_results.columns(dataset)
        rows = dataset["values"]
        inside = solvaneplus_results.inside_rect(rows, at["YLW-HLog"], at["RED-HLog"], 1.0, 3.0, 1.0, 3.0)
        rect = dumps(self.lines, "GBResultP3")[-1][1]
        self.assertEqual(rect[0], "Rect")
        self.assertEqual(int(rect[1]), len(inside))
        self.assertAlmostEqual(float(rect[2]), solvaneplus_results.stats([v[at["YLW-HLin"]] for v in inside])[0],
                               delta=0.006)
        self.assertAlmostEqual(float(rect[3]), solvaneplus_results.stats([v[at["RED-HLin"]] for v in inside])[0],
                               delta=0.006)
        with open(os.path.join(self.root, "plots.json")) as f:
            plots = {p["plot"]: p for p in json.load(f)["plots"]}
        # Red inside, green outside.
        self.assertEqual(plots[3]["colours"], {"255": len(inside), "32768": len(rows) - len(inside)})

    def test_the_data_sets_keep_the_compensation_and_threshold_set_while_adjusting(self):
        self.ran()
        for dataset in self.session()["datasets"]:
            kw = dataset["keywords"]
            # Bar position 155 is 16 tenths of a per cent: element (2, 1), YLW less RED, is -0.016.
            self.assertAlmostEqual(float(kw["ZRV$COMPENSATIONPM1PM2"]), -0.016, places=6)
            for other in ("PM1PM3", "PM2PM1", "PM2PM3", "PM3PM1", "PM3PM2"):
                self.assertEqual(float(kw["ZRV$COMPENSATION" + other]), 0.0, other)
            # Master channel 4, forward scatter, named by its linear parameter, at 100.
            self.assertEqual(kw["$TR"], "FSC-HLin,100")

    # The gating chosen before the worklist: plot 1's rectangle around the cells gates plot 2's quadrants and
    # plot 3's three chained markers; plot 3 refused "Plot 2" (quadrants gate nothing); the count on plot 2.
    def gated_csv_row(self):
        """The last results row by (group, label)."""
        with open(os.path.join(self.samples, "plus1.SP5.CSV"), "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")
        split = [[c.strip() for c in line.split(",")] for line in lines[5:] if line]
        return solvaneplus_results.grouped_cells(split[0], split[1], split[-1])

    def test_the_gating_is_stored_as_chosen(self):
        self.ran()
        for dataset in self.session()["datasets"]:
            kw = dataset["keywords"]
            gates = {kw["ZRV$G%dS" % g]: kw["ZRV$G%dDEF" % g] for g in range(1, int(kw["ZRV$NGATES"]) + 1)}
            # R0 is plot 1's rectangle in the engine's numbering.
            self.assertEqual(gates["Plot 2: Gating Condition"], "R0")
            self.assertEqual(gates["Plot 3: Gating Condition"], "R0")
            for k, quadrant in enumerate(("Lower Left", "Lower Right", "Upper Left", "Upper Right"), 1):
                self.assertEqual(gates["Plot2: Gated Stat Computation %d" % k],
                                 gates["Plot 2: Quad " + quadrant] + " AND (R0)")
            self.assertEqual(kw["ZRV$TERMINATIONCOUNT"], "Plot 2: Gating Condition,%d" % EVENTS)
        self.assertEqual(dumps(self.lines, "LabelPlot3Gated")[0], [["Gated on Plot 1"]])
        # Shown again from the data set.
        self.assertEqual(dumps(self.lines, "LabelPlot2Gated")[0], [["Gated on Plot 1"]])
        self.assertEqual(dumps(self.lines, "LabelPlot3Gated")[-1], [["Gated on Plot 1"]])
        self.assertEqual(dumps(self.lines, "CbCountGate")[0], [["Plot 2"]])

    def test_the_gated_results_are_recomputed_from_the_events(self):
        self.ran()
        dataset = self.session()["datasets"][-1]
        at = solvaneplus_results.columns(dataset)
        rows = dataset["values"]
        kw = dataset["keywords"]
        regions = {kw["ZRV$R%dS" % r]: r for r in range(1, 18)}
        def definition(name):
            return [float(v) for v in kw["ZRV$R%dDEF" % regions[name]].split(",")]
        x1, y1, x2, y2 = definition("Plot 1: Rectangular Region")
        gated = solvaneplus_results.inside_rect(rows, at["FSC-HLin"], at["SSC-HLin"], x1, x2, y1, y2)
        # Around the cells, not all of them.
        self.assertLess(len(gated), len(rows))
        self.assertGreater(len(gated), len(rows) * 0.9)
        csv = self.gated_csv_row()
        qx, qy = definition("Plot 2: Quadrant Marker X Axis")[0], definition("Plot 2: Quadrant Marker Y Axis")[0]
        split = solvaneplus_results.quadrants(gated, at["YLW-HLog"], at["GRN-HLog"], qx, qy)
        plot2 = dumps(self.lines, "GBResultP2")[0]
        self.assertEqual(plot2[0][-1], "% of Gated")
        quadrants = ("LowerLeft", "LowerRight", "UpperLeft", "UpperRight")
        for line, members, name in zip(plot2[1:5], split, quadrants):
            with self.subTest(line=line[0]):
                group = "Quad Stat - %s Region (Plot 2)" % name
                x_mean = solvaneplus_results.stats([v[at["YLW-HLin"]] for v in members])[0]
                y_mean = solvaneplus_results.stats([v[at["GRN-HLin"]] for v in members])[0]
                self.assertEqual(int(line[1]), len(members))
                self.assertEqual(int(csv[(group, "Count")]), len(members))
                self.assertAlmostEqual(float(line[2]), x_mean, delta=0.006)
                self.assertAlmostEqual(float(csv[(group, "x - Mean")]), x_mean, delta=0.006)
                self.assertAlmostEqual(float(line[3]), y_mean, delta=0.006)
                self.assertAlmostEqual(float(csv[(group, "y - Mean")]), y_mean, delta=0.006)
                self.assertEqual(line[5].strip(), "%.2f%%" % (len(members) * 100 / len(gated)))
                self.assertEqual(csv[(group, "% of Gated Cells")], "%.2f" % (len(members) * 100 / len(gated)))
        self.assertEqual([c.strip() for c in plot2[5]],
                         ["Gated", str(len(gated)), "%.2f%% (%% of All Events)" % (len(gated) * 100 / len(rows))])

        # Plot 3: three chained markers on green, their means and %CV on its linear parameter.
        with open(os.path.join(self.root, "plots-gated.json")) as f:
            plot3 = {p["plot"]: p for p in json.load(f)["plots"]}[3]
        self.assertEqual((plot3["kind"], plot3["x"]), ("histogram", "GRN-HLog"))
        bounds = [definition("Plot 3: Histogram Marker %d" % k) for k in (1, 2, 3)]
        self.assertEqual(bounds[0][1], bounds[1][0])
        self.assertEqual(bounds[1][1], bounds[2][0])
        markers = solvaneplus_results.chained_markers(gated, at["GRN-HLog"], bounds)
        table = dumps(self.lines, "GBResultP3")[0]
        self.assertEqual(table[0][3], "% CV")
        for k, (line, members) in enumerate(zip(table[1:4], markers), 1):
            with self.subTest(line=line[0]):
                group = "Histogram - Marker %d Region (Plot 3)" % k
                mean, _, cv = solvaneplus_results.stats([v[at["GRN-HLin"]] for v in members])
                self.assertEqual(line[0], "Marker %d" % k)
                self.assertTrue(members)
                self.assertEqual(int(line[1]), len(members))
                self.assertEqual(int(csv[(group, "Count")]), len(members))
                self.assertAlmostEqual(float(line[2]), mean, delta=0.006)
                self.assertAlmostEqual(float(csv[(group, "x - Mean")]), mean, delta=0.006)
                self.assertAlmostEqual(float(line[3].rstrip("%")), cv, delta=0.006)
                self.assertAlmostEqual(float(csv[(group, "x - %CV")]), cv, delta=0.006)
                self.assertEqual(line[5].strip(), "%.2f%%" % (len(members) * 100 / len(gated)))

    def test_analysis_changes_go_under_a_name_no_fcs_or_csv_file_has(self):
        self.ran()
        taken = [line.split(" | ", 1)[-1] for line in self.lines if line.startswith("dialog ") and "already exists" in line]
        self.assertEqual(taken, ["This file already exists, either as an FCS or a CSV file. You must pick a new name. "
                                 "-> Retry"])
        with open(os.path.join(self.samples, "plus1-saved.SP5.fcs"), "rb") as f:
            read = fcs_reader.read_fcs(f.read())
        self.assertEqual(read["errors"], [])
        self.assertEqual(len(read["datasets"]), 2)
        self.assertTrue(os.path.exists(os.path.join(self.samples, "plus1-saved.SP5.CSV")))
        # The results file whose name was refused still holds the run's rows.
        self.assertEqual(len(self.csv_rows()), 2)

    def test_the_fcs_2_copies_read_as_fcs2(self):
        self.ran()
        copies = sorted(glob.glob(os.path.join(self.samples, "plus1*_*.fcs")) +
                        glob.glob(os.path.join(self.samples, "plus1*_*.FCS")))
        copies = [c for c in copies if not c.upper().endswith(".SPL.FCS")]
        self.assertGreaterEqual(len(copies), 2, os.listdir(self.samples))
        for path in copies:
            with open(path, "rb") as f:
                self.assertEqual(f.read(6), b"FCS2.0", path)

    @unittest.skipUnless(shutil.which("pdftotext"), "pdftotext is not installed")
    def test_the_report_of_sample_2_prints_what_the_window_shows_and_the_data_sets_keywords(self):
        self.ran()
        pages = pdf_pages(os.path.join(self.root, "sample2.pdf"))
        self.assertEqual(len(pages), 1)
        text = pages[0]
        kw = self.session()["datasets"][1]["keywords"]
        lines = [" ".join(line.split()) for line in text.splitlines()]
        joined = "\n".join(lines)
        for wanted in ("Zarvo SolvanePlus", "Gated on Plot 1", "Marker 1", "Marker 2", "Marker 3", "% CV",
                       "Total Particles Count :", "Dilution Factor :", "Flowrate: ",
                       "Sample: #0002", "Instrument Serial Number: " + kw["$CYTSN"],
                       "Acquisition Date and Time: %s %s" % (kw["$DATE"], kw["$ETIM"])):
            self.assertIn(" ".join(wanted.split()), joined)
        if "ZRV$ANALYSISDATE" in kw:
            wanted = "Analysis Date and Time: %s %s" % (kw["ZRV$ANALYSISDATE"], kw["ZRV$ANALYSISTIME"])
            self.assertIn(" ".join(wanted.split()), joined)
        # The run's user has no reviewer right.
        self.assertNotIn("Reviewed by:", text)
        # Plot 2's quadrant rows as the window showed them for sample 2 as stored (gated on plot 1), the first
        # dump: heading, count, cells per mL, percentage, x-mean, y-mean.
        table = dumps(self.lines, "GBResultP2")[0]
        for row in table[1:5]:
            cells = [c.strip() for c in row]
            expected = " ".join([cells[0], cells[1], cells[4], cells[5], cells[2], cells[3]])
            self.assertIn(expected, lines, cells)
        self.assertEqual([r[0] for r in table[1:5]], ["LL", "LR", "UL", "UR"])

    def test_an_old_file_is_converted_beside_it_and_opened_and_stays_as_it_was(self):
        self.ran()
        self.assertTrue(any("old format file" in line and line.endswith("-> Yes") for line in self.lines))
        self.assertTrue(any("File successfully converted." in line for line in self.lines))
        converted = os.path.join(self.root, "old_SolvanePlus20.SP5.FCS")
        with open(converted, "rb") as f:
            read = fcs_reader.read_fcs(f.read(), with_values=True)
        self.assertEqual(read["errors"], [])
        self.assertEqual(len(read["datasets"]), 2)
        # Opened: its two data sets listed.
        self.assertEqual(len(dumps(self.lines, "SampleListBox")[-1]), 2)
        self.assertEqual(sha256(self.old_file), self.old_sha)


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_SOLVANEPLUS_DEMO and ZARVO_SOLVANEPLUS_SCRIPT not set")
class SolvanePlusLoader(unittest.TestCase):
    """The loader frame's buttons clicked through the runner, which clicks only what a person can reach
    (loader.txt beside run.txt)."""

    def test_every_loader_button_does_what_it_says(self):
        root = tempfile.mkdtemp(prefix="solvaneplus_loader_")
        self.addCleanup(shutil.rmtree, root, True)
        with open(os.path.join(os.path.dirname(SCRIPT), "loader.txt"), encoding="utf-8") as f:
            script = f.read().replace("@ROOT@", root)
        path = os.path.join(root, "loader.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        wells = {(0, 0): {"acquire": True, "events": 1000, "sampleID": "first", "dilution": DILUTIONS[0]},
                 (0, 1): {"acquire": True, "events": 1000, "sampleID": "second", "dilution": DILUTIONS[1]}}
        worklist_reader.write_old(os.path.join(root, "plus.zwl"), 4, wells, {}, assay=15)
        env = {"ZARVO_SIM_PLATE": "plate", "ZARVO_SIM_CHANNELS": "5", "ZARVO_SIM_DSP_FW": "700",
               "ZARVO_SIM_POPULATIONS": "quadrants", "ZARVO_IPC_NAMESPACE": "plusloader%d_" % os.getpid()}
        # The runner's own root stays: the script and the worklist file are in it.
        run = module_run.run_script(DEMO, path, root, env=env, time_scale="200", timeout=280, fresh=False)
        module_run.check_loader_run(self, run, 1, "dialog Select a Worklist")


TROVLANE_DEMO = os.environ.get("TROVLANE_DEMO")


@unittest.skipUnless(DEMO and SCRIPT and TROVLANE_DEMO, "ZARVO_SOLVANEPLUS_DEMO and TROVLANE_DEMO not set")
class SolvanePlusWorklistFromTheEditor(unittest.TestCase):
    """A worklist made in the worklist editor for this assay (whose mixer wash is ticked, its wash places reset)
    saves, and the program runs it to its end: every well marked is a sample of the data set."""

    def test_the_editors_worklist_runs_to_its_end(self):
        root = tempfile.mkdtemp(prefix="solvaneplus_trovlane_")
        self.addCleanup(shutil.rmtree, root, True)
        folder = os.path.dirname(SCRIPT)

        def script(name):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read().replace("@ROOT@", root)
            path = os.path.join(root, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return path

        editor = script("trovlane.txt")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
                   ZARVO_IPC_NAMESPACE="plustrov%d_" % os.getpid())
        env.pop("ZARVO_ROOT", None)
        made = subprocess.run([TROVLANE_DEMO, "--root", os.path.join(root, "editor"), "--script", editor],
                              capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(made.returncode, 0, made.stdout[-3000:] + made.stderr[-2000:])
        self.assertNotIn("not saved", made.stdout)
        worklist = worklist_reader.read_worklist(os.path.join(root, "trov.zwl"))
        self.assertTrue(worklist["washMixerState"])

        run = module_run.run_script(DEMO, script("trovlane-run.txt"), root,
                                    env={"ZARVO_SIM_PLATE": "plate", "ZARVO_SIM_CHANNELS": "5",
                                         "ZARVO_SIM_DSP_FW": "700", "ZARVO_SIM_POPULATIONS": "quadrants",
                                         "ZARVO_IPC_NAMESPACE": "plustrovrun%d_" % os.getpid()},
                                    time_scale="200", timeout=280, fresh=False)
        self.assertEqual(run.returncode, 0, run.stdout[-3000:] + run.stderr[-2000:])
        with open(os.path.join(root, "Samples", "trov1.SP5.CSV"), encoding="latin-1", newline="") as f:
            rows = [row for row in csv.reader(f) if len(row) > 2 and row[0].strip().isdigit()]
        self.assertEqual([(row[1].strip(), row[2].strip()) for row in rows], [("A01", "1000"), ("A02", "1000")])


if __name__ == "__main__":
    unittest.main()
