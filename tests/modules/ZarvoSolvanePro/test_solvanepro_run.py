#!/usr/bin/env python3
"""The protein-expression program's script run (run.txt) on the simulated eight-channel plate instrument,
checked from outside: the runner's output, the FCS file and its FCS 2.0 copies with the suite's
independent reader, the result CSV, the plots of sample 2 recomputed from its events, and the PDF report.

Environment: ZARVO_SOLVANEPRO_DEMO (the demo program), ZARVO_SOLVANEPRO_SCRIPT (run.txt).
"""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import acquired_truth  # noqa: E402
import csv  # noqa: E402
import fcs_reader  # noqa: E402
import marker_stats_check  # noqa: E402
import module_run  # noqa: E402
import plot_dump_check  # noqa: E402


def read(path):
    with open(path, "rb") as handle:
        return fcs_reader.read_fcs(handle.read(), with_values=True)


class PopulationChecks:
    """The expression recording's populations against what a sample's events show."""

    # The populations from the dimmest to the brightest on green.
    POPULATIONS = ("NonExpressing", "LowExpressing", "HighExpressing")

    def check_populations(self, dataset, acquired, sample):
        # Green tells the three populations apart (12, 120 and 1,200 at unit gain, read at x 8): the
        # sample's events on either side of 70 and 700 are the cells of each population that it acquired,
        # within 3 %, coincident cells counted as the one event they make.
        # Cells that arrive together make one event, read as the brightest (the merge window within 250
        # microseconds at 40,000 frames a second).
        cells = acquired_truth.seen(acquired, dataset["tot"], self.POPULATIONS, widest=10)
        kw = dataset["keywords"]
        grn = [kw["$P%dN" % (p + 1)] for p in range(dataset["par"])].index("GRN-HLin")
        values = [v[grn] for v in dataset["values"]]
        found = {"NonExpressing": sum(v < 70 for v in values),
                 "LowExpressing": sum(70 <= v < 700 for v in values),
                 "HighExpressing": sum(v >= 700 for v in values)}
        for population, count in found.items():
            with self.subTest(sample=sample, population=population):
                self.assertLessEqual(abs(count - cells[population]), 0.03 * cells[population],
                                     (count, dict(cells)))


class SolvaneProRun(PopulationChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="solvanepro_run_")
        with open(os.environ["ZARVO_SOLVANEPRO_SCRIPT"]) as handle:
            script = handle.read().replace("@ROOT@", cls.root)
        cls.script = os.path.join(cls.root, "run.txt")
        with open(cls.script, "w") as handle:
            handle.write(script)
        # The instrument plays the prepared recording, whose truth names every cell, and its log tells the
        # recording's frames each acquisition played.
        cls.device_log = os.path.join(cls.root, "device.log")
        env = dict(os.environ, ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS="8", ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_RECORDING=os.path.join(cls.root, "Samples", "Demo.RAW"),
                   ZARVO_SIM_DEVICE_LOG=cls.device_log, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
        run = subprocess.run([os.environ["ZARVO_SOLVANEPRO_DEMO"], "--prepare", "--root", cls.root, "--script",
                              cls.script, "--time-scale", "200", "--timeout", "480"], env=env, capture_output=True, text=True,
                             timeout=540)
        cls.returncode = run.returncode
        cls.output = run.stdout
        cls.errors = run.stderr
        cls.samples = os.path.join(cls.root, "Samples")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def dumped(self, name, occurrence=-1):
        found = re.findall(r"> dump %s\n  (.*)\n" % re.escape(name), self.output)
        return found[occurrence] if found else None

    def dumped_grid(self, name):
        """The last dump of a grid: its rows, cells split at tabs."""
        found = re.findall(r"> dump %s\n((?:  .*\n)+)" % re.escape(name), self.output)
        self.assertTrue(found, name)
        return [line[2:].split("\t") for line in found[-1].rstrip("\n").split("\n")]

    def sample(self, n):
        return read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"][n - 1]

    def test_run_ends_well_and_the_window_showed_the_settings(self):
        self.assertEqual(self.returncode, 0, self.output[-2000:] + self.errors[-2000:])
        self.assertEqual(self.dumped("LbPM3Ad"), "x 8.0")
        self.assertEqual(self.dumped("LbPM2Ad"), "x 16.0")
        self.assertEqual(self.dumped("LbPM5", 0), "251", "PM5's voltage as the instrument has it")
        self.assertEqual(self.dumped("LbFSCGain"), "x 2.0")
        self.assertEqual(self.dumped("LbPM7"), self.dumped("LbPM5"), "PM7's display shows PM5's voltage")
        self.assertEqual(self.dumped("LbCompTrackVal1"), "2.5")

    def test_fcs_file_holds_three_samples_with_the_settings(self):
        result = read(os.path.join(self.samples, "run1.PRO.FCS"))
        self.assertTrue(result["valid"], result["errors"])
        self.assertEqual(len(result["datasets"]), 3)
        for dataset in result["datasets"]:
            self.assertLessEqual(abs(dataset["tot"] - 5000), 100)
            kw = dataset["keywords"]
            self.assertEqual(kw.get("ZRV$REFRESHRATE"), "3")
            compensation = {k: v for k, v in kw.items() if k.startswith("ZRV$COMPENSATION") and float(v) != 0}
            # Matrix element (3, 5): the keywords number rows and columns down from 7.
            self.assertEqual(compensation, {"ZRV$COMPENSATIONPM4PM2": "-0.0250"})
            # The detectors' gains and voltages as the window showed them, in the $PnG and $PnV of the
            # parameters each detector measures: PM2 is red, PM3 green, PM5 near IR and PM7 near IR2.
            self.assertEqual(self.detector_values(dataset, "GRN-", "G"), {"48"})
            self.assertEqual(self.detector_values(dataset, "RED-", "G"), {"64"})
            shown = self.dumped("LbPM5")
            self.assertEqual(self.detector_values(dataset, "NIR-", "V"), {shown})
            self.assertEqual(self.detector_values(dataset, "NIR2-", "V"), {shown})

    @staticmethod
    def detector_values(dataset, prefix, letter):
        kw = dataset["keywords"]
        values = set()
        for p in range(1, dataset["par"] + 1):
            value = kw.get("$P%d%s" % (p, letter))
            if kw.get("$P%dN" % p, "").startswith(prefix) and value is not None:
                values.add(value)
        return values

    def test_result_csv(self):
        check = subprocess.run([sys.executable, os.path.join(TOOLS, "csv_result_check.py"),
                                os.path.join(self.samples, "run1.PRO.CSV"), "3"], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_fcs20_copies_match_their_data_sets(self):
        source = read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"]
        for n, dataset in enumerate(source, start=1):
            copy = read(os.path.join(self.samples, "run1_%04d.FCS" % n))
            self.assertEqual(len(copy["datasets"]), 1)
            exported = copy["datasets"][0]
            self.assertEqual(exported["header"]["version"], "FCS2.0")
            self.assertEqual(exported["tot"], dataset["tot"])
            names = [dataset["keywords"].get("$P%dN" % p) for p in range(1, dataset["par"] + 1)]
            exported_names = [exported["keywords"].get("$P%dN" % p) for p in range(1, exported["par"] + 1)]
            self.assertTrue(set(exported_names) <= set(names), exported_names)

    def test_plots_of_sample_two_are_recomputed_from_its_events(self):
        with open(os.path.join(self.root, "plots-sample2.json")) as handle:
            dump = json.load(handle)
        self.assertEqual(len(dump["plots"]), 8, "the runner's work area is wide: all eight plots are shown")
        dataset = read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"][1]
        self.assertTrue(all(plot["dots"] > 0 for plot in dump["plots"]))
        # Plots 1 and 2 carry markers and plot 3 a gate: their test is the markers' own.
        dump["plots"] = [plot for plot in dump["plots"] if plot["plot"] not in (1, 2, 3)]
        self.assertEqual(plot_dump_check.check(dump, dataset), [])

    def test_markers_boxes_template_and_gates_travel_with_the_data_sets(self):
        for dataset in read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"]:
            kw = dataset["keywords"]
            self.assertEqual(int(kw["ZRV$PLOT1CSVSETTING"], 16), 0x1BF)
            self.assertEqual(int(kw["ZRV$PLOT1DOTPLOTMARKER1CSVSETTING"], 16), 0x1FF)
            self.assertEqual(int(kw["ZRV$PLOT1DOTPLOTMARKER2CSVSETTING"], 16), 0x001)
            self.assertEqual(kw["ZRV$PLOT1DOTPLOTMARKER1NAME"], "P1.M1")
            self.assertEqual(kw["ZRV$PLOT1DOTPLOTMARKER2TYPE"], "2")
            # The rectangle and the quadrant marker stand where the script typed them, not on a pixel.
            self.assertEqual(kw["ZRV$R1DEF"], "1000.00000,400.00000,4000.00000,2000.00000")
            self.assertEqual(kw["ZRV$PLOT1DOTPLOTMARKER2POS"], "2000.00000,900.00000,0.00000,0.00000")
            self.assertEqual(kw["ZRV$PLOT1SHOWSTAT"], "1")
            self.assertEqual(kw["ZRV$PLOT2SHOWSTAT"], "1")
            self.assertEqual(len(kw["ZRV$PLOT1STATWINDOWPOS"].split(",")), 4)
            self.assertEqual(kw["ZRV$PLOT1STATWINDOWPOS"].split(",")[2:], ["167", "418"])
            # Plot 2's two ranges chained: 100-1000 and 1000-6000 in decades.
            self.assertEqual(kw["ZRV$PLOT2HISTOOVERLAP"], "0")
            self.assertEqual(kw["ZRV$PLOT2HISTOMARKER1POS"], "2.00000,3.00000")
            self.assertEqual(kw["ZRV$PLOT2HISTOMARKER2POS"], "3.00000,3.77815")
            # G1 over the first global region (0-based in the file), P1.M1; plot 3 gated, plot 5 back-gated.
            self.assertEqual((kw["ZRV$NGATES"], kw["ZRV$G1S"], kw["ZRV$G1DEF"]), ("1", "G1", "R0"))
            self.assertEqual((kw["ZRV$R1S"], kw["ZRV$R1TYP"]), ("P1.M1", "RECTREGION"))
            self.assertEqual(kw["ZRV$PLOT3GATE"], "0")
            self.assertEqual(kw["ZRV$PLOT5BACKGATE"], "0")

    def test_result_csv_follows_the_template(self):
        with open(os.path.join(self.samples, "run1.PRO.CSV"), newline="", encoding="latin-1") as handle:
            rows = list(csv.reader(handle))
        heading = next(i for i, row in enumerate(rows) if row and row[0] == "Sample Number")
        self.assertEqual(len(rows[heading]), int(self.dumped("lnCSVColumnCount")))
        groups = [cell.strip() for cell in rows[heading - 1]]
        self.assertIn("P1.M1 (Plot1)", groups)
        self.assertIn("P1.M2 - LL (Plot1)", groups)
        dataset = self.sample(2)
        recomputed = dict(marker_stats_check.recompute(dataset, 1)[0])
        data = [cell.strip() for cell in rows[heading + 2]]
        # Plot 1's All Events: count, %Total, "---" %Gated, then X and Y pairs; then M1's, then M2's counts.
        start = groups.index("Plot1") + 3
        every = recomputed["All Events"]
        self.assertEqual(data[start:start + 3], [str(every[0]["count"]), "100.00", "---"])
        self.assertAlmostEqual(float(data[start + 5]), every[0]["mean"], delta=0.01)
        self.assertAlmostEqual(float(data[start + 7]), every[0]["median"], delta=0.01)
        self.assertAlmostEqual(float(data[start + 9]), every[0]["cv"], delta=0.01)
        m1 = groups.index("P1.M1 (Plot1)")
        self.assertEqual(int(data[m1]), recomputed["M1"][0]["count"])
        self.assertAlmostEqual(float(data[m1 + 3]), recomputed["M1"][0]["geo"], delta=0.01)
        ll = groups.index("P1.M2 - LL (Plot1)")
        self.assertEqual([int(v) for v in data[ll:ll + 4]], [recomputed[q][0]["count"] for q in ("LL", "LR", "UL", "UR")])

    def test_results_boxes_equal_a_recomputation_from_the_events(self):
        dataset = self.sample(2)
        self.assertEqual(marker_stats_check.check_box(dataset, 1, self.dumped_grid("listBox1")), [])
        rows = self.dumped_grid("listBox2")
        recomputed = marker_stats_check.recompute(dataset, 2)[0]
        self.assertEqual([r[0] for r in rows[1:]], ["M1", "M2", "All Events"])
        for cells, (name, stats) in zip(rows[1:], recomputed):
            self.assertEqual(cells[1:4], ["%6d" % stats[0]["count"], "%3.2f%%" % stats[0]["total"], "---"], name)

    def acquired_truth(self):
        """Each sample's cells by population, from the recording's truth: the cells of the frames the
        sample read, from where the instrument's log says its acquisition started."""
        recording = os.path.join(self.samples, "Demo.RAW")
        frames = (os.path.getsize(recording) - 256) // 16
        with open(os.path.join(self.samples, "Demo-truth.csv"), newline="") as handle:
            cells = [(float(row["centre_frame"]), row["population"]) for row in csv.DictReader(handle)]
        played, start = [], None
        with open(self.device_log) as handle:
            for line in handle:
                found = re.match(r"recording played (from|to) frame (\d+)$", line.strip())
                if found and found.group(1) == "from":
                    start = int(found.group(2))
                elif found and start is not None:
                    played.append((start, int(found.group(2))))
        datasets = read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"]
        readings = [int(d["keywords"]["ZRV$TOTALNUMREADINGS"]) for d in datasets]
        # The samples are the run's last acquisitions long enough for their readings.
        samples = [r for r in played if r[1] - r[0] >= min(readings)][-len(readings):]
        self.assertEqual(len(samples), len(readings), played)
        truth = []
        for (begin, _), count in zip(samples, readings):
            # No sample may reach the recording's end: a replayed cell would count twice.
            self.assertLessEqual(begin + count, frames, "the recording is too short for the run")
            truth.append([(c, p) for c, p in cells if begin <= c < begin + count])
        return datasets, truth

    def test_each_sample_holds_the_generators_populations(self):
        datasets, truth = self.acquired_truth()
        for n, (dataset, acquired) in enumerate(zip(datasets, truth), start=1):
            self.check_populations(dataset, acquired, n)

    def test_plot_2_markers_count_the_populations_they_stand_on(self):
        # On yellow (25, 45 and 200 at unit gain) M2 (1,000 to 6,000) holds the high expressing cells and M1
        # (100 to 1,000) the others: sample 2's box shows their counts within 3 % of what it acquired.
        datasets, truth = self.acquired_truth()
        cells = acquired_truth.seen(truth[1], datasets[1]["tot"], self.POPULATIONS, widest=10)
        rows = {r[0]: int(r[1]) for r in self.dumped_grid("listBox2")[1:]}
        expected = {"M1": cells["NonExpressing"] + cells["LowExpressing"], "M2": cells["HighExpressing"]}
        for marker, count in expected.items():
            with self.subTest(marker=marker):
                self.assertLessEqual(abs(rows[marker] - count), 0.03 * count, (rows, dict(cells)))

    def test_box_concentrations_follow_the_dilution_field_and_the_flow_volume(self):
        dilution = float(self.dumped("EDilution"))
        volume = float(self.dumped("LVolume"))
        for box, column in (("listBox1", 12), ("listBox2", 8)):
            for cells in self.dumped_grid(box)[1:]:
                shown = cells[column]
                self.assertRegex(shown, r"^\d\.\d\de-?\d{2,}$", (box, cells[0]))
                expected = int(cells[1]) * dilution / volume * 1000
                # The volume label has two decimals: the concentration agrees within its rounding.
                self.assertAlmostEqual(float(shown), expected, delta=0.01 * expected + 0.006e6, msg=(box, cells[0]))

    def test_overlay_rows_travel_with_the_saved_data_set(self):
        saved = read(os.path.join(self.samples, "analysed.PRO.FCS"))
        self.assertTrue(saved["valid"], saved["errors"])
        kw = saved["datasets"][1]["keywords"]
        # Row 1 is the current sample (index 1) in red; then samples 1 and 3 in the palette's colours of
        # rows 2 and 3, unfilled.
        rows = [(kw["ZRV$PLOT2HISTOOVERLAY%dDATASET" % k], int(kw["ZRV$PLOT2HISTOOVERLAY%dLNCOL" % k], 16),
                 int(kw["ZRV$PLOT2HISTOOVERLAY%dFLCOL" % k], 16)) for k in (1, 2, 3)]
        self.assertEqual(kw["ZRV$PLOT2NUMHISTOOVERLAY"], "3")
        self.assertEqual(rows, [("1", 0x0000FF, 0x0000FF), ("0", 0xFF00FF, 0x1FFFFFFF), ("2", 0x00FF00, 0x1FFFFFFF)])
        self.assertEqual(kw["ZRV$PLOT2SHOWOVERLAY"], "1")
        for other in (0, 2):
            self.assertEqual(saved["datasets"][other]["keywords"].get("ZRV$PLOT2NUMHISTOOVERLAY"), "0")

    def test_histogram_box_statistics_of_a_logarithmic_parameter_take_its_linear_form(self):
        # Plot 2 is a histogram of YEL-HLog: its ranges stand in decades, its statistics are of YEL-HLin.
        self.assertEqual(marker_stats_check.check_box(self.sample(2), 2, self.dumped_grid("listBox2")), [])

    def test_plots_show_the_markers_gates_and_overlays(self):
        with open(os.path.join(self.root, "plots-sample2.json")) as handle:
            plots = {p["plot"]: p for p in json.load(handle)["plots"]}
        dataset = self.sample(2)
        recomputed = dict(marker_stats_check.recompute(dataset, 1)[0])
        # Plot 3 is gated by G1 = P1.M1: as many dots as events inside the rectangle.
        self.assertEqual(plots[3]["gate"], 0)
        self.assertEqual(plots[3]["dots"], recomputed["M1"][0]["count"])
        # Plot 2's bars inside each range carry its colour.
        kw = dataset["keywords"]
        for k, count in ((1, dict(marker_stats_check.recompute(dataset, 2)[0])["M1"][0]["count"]),
                         (2, dict(marker_stats_check.recompute(dataset, 2)[0])["M2"][0]["count"])):
            colour = str(int(kw["ZRV$PLOT2HISTOMARKER%dCOLOR" % k], 16))
            self.assertGreaterEqual(plots[2]["colours"].get(colour, 0), count - 5, k)
        with open(os.path.join(self.root, "plots-overlay.json")) as handle:
            overlaid = {p["plot"]: p for p in json.load(handle)["plots"]}
        self.assertEqual([o["sample"] for o in overlaid[2]["overlays"]], [1, 3])
        for overlay in overlaid[2]["overlays"]:
            other = self.sample(overlay["sample"])
            column = plot_dump_check.columns(other)["YEL-HLog"]
            inside = sum(1 for row in other["values"] if 0 <= int(row[column] / (4 / 256)) < 256)
            self.assertEqual(sum(overlay["bins"]), inside, overlay["sample"])

    def test_report_of_sample_two(self):
        pdf = os.path.join(self.root, "sample2.pdf")
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
        for expected in ["Sample: #0002", "Instrument Serial Number: ZRV0123456", "Filename: ", "Flowrate: ",
                         "Dilution Factor : 1", "Gated by: G1", "BackGate: G1"] + ["Plot %d" % n for n in range(1, 9)]:
            self.assertIn(expected, text)
        self.assertRegex(text, r"\b\d\d-[A-Z]{3}-\d{4}\b")
        # The open boxes' grids print as text: plot 1's rectangle and quadrant rows, both plots' All Events.
        lines = [line.strip() for line in text.splitlines()]
        for row in ("M1", "M2", "LL", "LR", "UL", "UR"):
            self.assertIn(row, lines)
        self.assertEqual(lines.count("All Events"), 2)
        self.assertNotIn("Reviewed by:", text)
        # Eight plot pictures 160 high and the sample block do not fit one letter page: four plots a page,
        # none cut at a page's end, the flow block below the last.
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages:\s+2\b")
        pages = [subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"], capture_output=True,
                                text=True).stdout for n in (1, 2)]
        self.assertEqual(re.findall(r"Plot (\d)", pages[0]), ["1", "2", "3", "4"])
        self.assertEqual(re.findall(r"Plot (\d)", pages[1]), ["5", "6", "7", "8"])
        self.assertIn("Sample: #0002", pages[1])
        self.assertIn("Flowrate: ", pages[1])
        # Each page's footer numbers it.
        self.assertRegex(pages[0], r"Page 1\b")
        self.assertRegex(pages[1], r"Page 2\b")


class SolvaneProDemo(PopulationChecks, unittest.TestCase):
    """Demo mode with the playback driver on the prepared expression recording: a sample shows events in
    every plot."""

    def test_a_demo_sample_fills_every_plot(self):
        root = tempfile.mkdtemp(prefix="solvanepro_demo_")
        self.addCleanup(shutil.rmtree, root, True)
        with open(os.environ["ZARVO_SOLVANEPRO_DEMO_SCRIPT"]) as handle:
            script = handle.read().replace("@ROOT@", root)
        path = os.path.join(root, "demo.txt")
        with open(path, "w") as handle:
            handle.write(script)
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZARVO_SIM_")}
        env.update(QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
        run = subprocess.run([os.environ["ZARVO_SOLVANEPRO_DEMO"], "--prepare", "--root", root, "--script", path,
                              "--time-scale", "50", "--timeout", "280"], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stdout[-2000:] + run.stderr[-2000:])
        with open(os.path.join(root, "plots-demo.json")) as handle:
            dump = json.load(handle)
        self.assertGreater(dump["events"], 0)
        self.assertEqual([p["plot"] for p in dump["plots"]], list(range(1, 9)))
        for plot in dump["plots"]:
            self.assertGreater(plot["dots"], 0, plot["plot"])
        # The playback instrument plays each sample from the recording's first frame: the sample's cells are
        # those of the frames it read, and the recording holds more than that.
        samples = os.path.join(root, "Samples")
        dataset = read(os.path.join(samples, "demo1.PRO.FCS"))["datasets"][0]
        readings = int(dataset["keywords"]["ZRV$TOTALNUMREADINGS"])
        self.assertLess(readings, (os.path.getsize(os.path.join(samples, "Demo.RAW")) - 256) // 16)
        with open(os.path.join(samples, "Demo-truth.csv"), newline="") as handle:
            acquired = [(float(r["centre_frame"]), r["population"]) for r in csv.DictReader(handle)
                        if float(r["centre_frame"]) < readings]
        self.check_populations(dataset, acquired, 1)


class SolvaneProLoader(unittest.TestCase):
    """The loader frame's buttons clicked through the runner, which clicks only what a person can reach
    (loader.txt)."""

    def test_every_loader_button_does_what_it_says(self):
        script = os.environ.get("ZARVO_SOLVANEPRO_LOADER_SCRIPT")
        if not script:
            self.skipTest("ZARVO_SOLVANEPRO_LOADER_SCRIPT not set")
        root = tempfile.mkdtemp(prefix="solvanepro_loader_")
        self.addCleanup(shutil.rmtree, root, True)
        env = {"ZARVO_SIM_PLATE": "plate", "ZARVO_SIM_CHANNELS": "8", "ZARVO_SIM_DSP_FW": "700",
               "ZARVO_SIM_POPULATIONS": "expression", "ZARVO_IPC_NAMESPACE": "proloader%d_" % os.getpid()}
        run = module_run.run_script(os.environ["ZARVO_SOLVANEPRO_DEMO"], script, root, env=env, time_scale="200",
                                    timeout=280)
        # Backflush, then Clean & Rinse's backflush and two quick cleans, then the worklist's run.
        module_run.check_loader_run(self, run, 2,
                                    "dialog Settings | Select one of the following choices: -> Run Loaded Worklist")


class RunnerRefusals(unittest.TestCase):
    """The runner does only what a person can: an entry of a menu nobody opened is not triggered, and while
    the plot menu is open a click elsewhere is refused (a person's click would only close the menu)."""

    CASES = [
        ("a menu's entry with the menu closed", ["click Zoom"], "line 3: Zoom is an entry of a menu that is not open"),
        ("a button under the open plot menu", ["click ButtonPanelPlot2", "click BtnShowLeftPanel"],
         "line 4: BtnShowLeftPanel is under the open pop-up pmPlotActionMenu (a click would only close it)"),
    ]

    def test_what_a_person_cannot_do_ends_the_run(self):
        demo = os.environ.get("ZARVO_SOLVANEPRO_DEMO")
        if not demo:
            self.skipTest("ZARVO_SOLVANEPRO_DEMO names the runner")
        for what, steps, said in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                script = os.path.join(tmp, "refused.txt")
                with open(script, "w") as f:
                    f.write("\n".join(["answer Select a RAW Data File -> Samples/Demo.RAW", "start -demo"] + steps +
                                      ["close", ""]))
                done = subprocess.run([demo, "--prepare", "--root", os.path.join(tmp, "root"), "--script", script],
                                      capture_output=True, text=True, timeout=120,
                                      env=dict(os.environ, ZARVO_IPC_NAMESPACE="runner_refusals_%d_" % os.getpid()))
                self.assertEqual(done.returncode, 1, done.stdout[-2000:])
                self.assertIn(said, done.stderr + done.stdout)


if __name__ == "__main__":
    unittest.main()
