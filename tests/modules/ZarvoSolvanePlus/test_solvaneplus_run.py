#!/usr/bin/env python3
"""The five-parameter program's script run (run.txt) on the simulated five-channel plate instrument with
the four quadrant populations, checked from outside: the data sets with the suite's independent FCS reader
(assay, regions, gates, the quadrant lines and the rectangle the script put), the results the runner dumped
recomputed from the last sample's events (solvaneplus_results), the exported FCS 2.0 files; the run's
pictures go to ZARVO_SOLVANEPLUS_SCREENS.

ZARVO_SOLVANEPLUS_DEMO names the program's runner and ZARVO_SOLVANEPLUS_SCRIPT the script; without them
the tests are skipped.
"""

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
from runner_dumps import dumps  # noqa: E402
import solvaneplus_results  # noqa: E402
import worklist_reader  # noqa: E402

OLD_FILES = os.path.join(HERE, "..", "..", "generations", "solvaneplus10_files.py")
DEMO = os.environ.get("ZARVO_SOLVANEPLUS_DEMO")
SCRIPT = os.environ.get("ZARVO_SOLVANEPLUS_SCRIPT")
EVENTS = 2000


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
        wells = {(0, 0): {"acquire": True, "events": EVENTS, "sampleID": "first"},
                 (0, 1): {"acquire": True, "events": EVENTS, "sampleID": "second"}}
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
            # Plot 2's quadrant lines through (100, 100) on logarithmic axes: intercepts log10(100), within the
            # pixel the marker stands on (under 0.015 decade on the window's plots), upright.
            for line in ("Plot 2: Quadrant Marker X Axis", "Plot 2: Quadrant Marker Y Axis"):
                values = [float(v) for v in kw["ZRV$R%dDEF" % regions[line]].split(",")]
                self.assertAlmostEqual(values[0], 2.0, delta=0.015, msg=(line, values))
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
        dilution, volume = float(row["Dilution Factor"]), float(row["Total Volume (\xb5L)"])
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
                self.assertEqual(line[4], solvaneplus_results.exponent_text(
                    solvaneplus_results.cells_per_ml(len(members), dilution, volume)))
                self.assertEqual(line[5].strip(), "%.2f%%" % (len(members) * 100 / len(rows)))
        self.assertEqual(table[5], ["Gated", "-", "-"])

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
        for wanted in ("Zarvo SolvanePlus", "Total Particles Count :", "Dilution Factor :", "Flowrate: ",
                       "Sample: #0002", "Instrument Serial Number: " + kw["$CYTSN"],
                       "Acquisition Date and Time: %s %s" % (kw["$DATE"], kw["$ETIM"])):
            self.assertIn(" ".join(wanted.split()), joined)
        if "ZRV$ANALYSISDATE" in kw:
            wanted = "Analysis Date and Time: %s %s" % (kw["ZRV$ANALYSISDATE"], kw["ZRV$ANALYSISTIME"])
            self.assertIn(" ".join(wanted.split()), joined)
        # The run's user has no reviewer right.
        self.assertNotIn("Reviewed by:", text)
        # Plot 2's quadrant rows as the window showed them for sample 2: heading, count, cells per mL,
        # percentage, x-mean, y-mean.
        table = dumps(self.lines, "GBResultP2")[-1]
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


if __name__ == "__main__":
    unittest.main()
